#include "model/PartOffer.h"

#include "model/SupplierTable.h"

#include <QHash>
#include <cmath>

namespace {

std::optional<qint64> wholeDeliveryDays(double days)
{
    // The estimate's "no delivery time" value is the largest double, far beyond the limit.
    if (!(days >= 0) || !std::isfinite(days) || days >= PartOffer::deliveryDaysLimit)
        return std::nullopt;
    return qint64(std::round(days));
}

} // namespace

PartOffer PartOffer::fromSupplierOffer(const SupplierOffer& offer, const QDateTime& now,
                                       const QTimeZone& zone)
{
    PartOffer row;
    row.id = offer.id();
    row.manufacturer = offer.brand;
    row.article = offer.article;
    row.name = offer.name;
    row.price = offer.price.toDouble();
    row.quantity = offer.availableQuantity.value_or(offer.minimumQuantity.value_or(0));
    row.deliveryDays = wholeDeliveryDays(offer.estimatedDeliveryDays(now, zone));
    if (offer.rejectRate)
        row.riskPercent = offer.rejectRate->toDouble();
    row.supplier = offer.supplierName;
    row.colorGroup = colorGroupOf(offer);
    return row;
}

PartOffer PartOffer::fromSupplierOffer(const SupplierOffer& offer)
{
    return fromSupplierOffer(offer, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

PartOffer::ColorGroup PartOffer::colorGroupOf(const SupplierOffer& offer)
{
    // Only the portal colours its rows; the colour is compared as sent, without trimming.
    if (!offer.rowHighlightColor || SupplierTable::kindForId(offer.supplierID) != SupplierKind::autoliga)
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

// Qt hashes -0.0 as 0.0, as equality requires of equal rows.
size_t qHash(const PartOffer& row, size_t seed) noexcept
{
    seed = qHashMulti(seed, row.id, row.manufacturer, row.article, row.name, row.price, row.quantity);
    seed = row.deliveryDays ? qHashMulti(seed, true, *row.deliveryDays) : qHash(false, seed);
    seed = row.riskPercent ? qHashMulti(seed, true, *row.riskPercent) : qHash(false, seed);
    return qHashMulti(seed, row.supplier, int(row.colorGroup));
}
