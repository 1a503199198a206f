#include "model/PartOffer.h"

#include "model/SupplierTable.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>

namespace {

std::optional<qint64> wholeDeliveryDays(double days)
{
    // The estimate's "no delivery time" value is the largest double, far beyond the limit.
    if (!(days >= 0) || !std::isfinite(days) || days >= PartOffer::deliveryDaysLimit)
        return std::nullopt;
    return qint64(std::round(days));
}

// The delivery days of a search's dated offers. Placing a date in a time zone takes microseconds, which at
// thousands of rows is a stall the user sees, while a search's offers share a few dates: each is placed
// once, and today once.
class DeliveryDays {
public:
    DeliveryDays(const QDateTime& now, const QTimeZone& zone)
        : m_zone(zone)
        , m_today(now.isValid() ? now.toTimeZone(zone).date() : QDate())
    {}

    [[nodiscard]] double of(const SupplierOffer& offer, std::optional<double> described)
    {
        if (described)
            return *described;
        if (!offer.deliveryDate)
            return SupplierOffer::unknownDeliveryDays;
        const double date = *offer.deliveryDate;
        if (const auto known = m_placed.constFind(date); known != m_placed.cend())
            return *known;
        const double days = SupplierOffer::daysUntil(date, m_today, m_zone);
        m_placed.insert(date, days);
        return days;
    }

private:
    const QTimeZone& m_zone;
    QDate m_today;
    QHash<double, double> m_placed;
};

PartOffer rowOf(const SupplierOffer& offer, DeliveryDays& deliveryDays)
{
    PartOffer row;
    row.id = offer.id();
    row.manufacturer = offer.brand;
    row.article = offer.article;
    row.name = offer.name;
    row.price = offer.price.toDouble();
    row.quantity = offer.availableQuantity.value_or(offer.minimumQuantity.value_or(0));
    // The description is read once: most offers state days, and this runs for every row of a search.
    const std::optional<double> described = offer.describedDeliveryDays();
    row.deliveryDays = wholeDeliveryDays(deliveryDays.of(offer, described));
    // A dated delivery is shown as the offer words its date rather than as a count of days; a
    // description without a date is no delivery time and is not shown.
    if (!described && offer.deliveryDate && offer.deliveryDescription &&
        !QStringView(*offer.deliveryDescription).trimmed().isEmpty())
        row.deliveryMoment = *offer.deliveryDescription;
    if (offer.rejectRate)
        row.riskPercent = offer.rejectRate->toDouble();
    row.supplier = offer.supplierName;
    row.colorGroup = PartOffer::colorGroupOf(offer);
    return row;
}

} // namespace

PartOffer PartOffer::fromSupplierOffer(const SupplierOffer& offer, const QDateTime& now,
                                       const QTimeZone& zone)
{
    DeliveryDays deliveryDays(now, zone);
    return rowOf(offer, deliveryDays);
}

QList<PartOffer> PartOffer::fromSupplierOffers(const QList<SupplierOffer>& offers, const QDateTime& now,
                                               const QTimeZone& zone)
{
    // A row takes a few hundred nanoseconds, most of it fetching the offer's texts from memory: at 50,000
    // offers, 38 ms on one thread. Past a few thousand the rows are made in slices, this thread taking
    // its share while it waits; each slice reads its own offers and writes its own rows only.
    constexpr qsizetype slice = 2048;
    QList<PartOffer> rows(offers.size());
    PartOffer* const out = rows.data();
    const auto convert = [&offers, &now, &zone, out](qsizetype first) {
        const qsizetype end = std::min(first + slice, offers.size());
        DeliveryDays deliveryDays(now, zone);
        for (qsizetype i = first; i < end; ++i)
            out[i] = rowOf(offers.at(i), deliveryDays);
    };
    if (offers.size() <= slice) {
        convert(0);
        return rows;
    }
    QList<qsizetype> starts;
    for (qsizetype first = 0; first < offers.size(); first += slice)
        starts.append(first);
    QtConcurrent::blockingMap(starts, [&convert](qsizetype first) { convert(first); });
    return rows;
}

PartOffer PartOffer::fromSupplierOffer(const SupplierOffer& offer)
{
    return fromSupplierOffer(offer, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

PartOffer::ColorGroup PartOffer::colorGroupOf(const SupplierOffer& offer)
{
    // Only a supplier whose table row says so colours its rows; the colour is compared as sent.
    const std::optional<SupplierKind> kind = SupplierTable::kindForId(offer.supplierID);
    if (!offer.rowHighlightColor || !kind || !SupplierTable::entry(*kind).highlightsRows)
        return ColorGroup::none;
    const QString color = offer.rowHighlightColor->toUpper();
    if (color == QLatin1String("#F1DD18"))
        return ColorGroup::yellow;
    if (color == QLatin1String("#CCFF99"))
        return ColorGroup::green;
    if (color == QLatin1String("#CCFFFF"))
        return ColorGroup::cyan;
    return ColorGroup::none;
}

std::optional<QString> PartOffer::deliveryText() const
{
    if (!deliveryMoment.isEmpty())
        return deliveryMoment;
    if (deliveryDays)
        return QString::number(*deliveryDays) + QStringLiteral(" дн.");
    return std::nullopt;
}

// Qt hashes -0.0 as 0.0, as equality requires of equal rows.
size_t qHash(const PartOffer& row, size_t seed) noexcept
{
    seed = qHashMulti(seed, row.id, row.manufacturer, row.article, row.name, row.price, row.quantity);
    seed = row.deliveryDays ? qHashMulti(seed, true, *row.deliveryDays) : qHash(false, seed);
    seed = qHash(row.deliveryMoment, seed);
    seed = row.riskPercent ? qHashMulti(seed, true, *row.riskPercent) : qHash(false, seed);
    return qHashMulti(seed, row.supplier, int(row.colorGroup));
}
