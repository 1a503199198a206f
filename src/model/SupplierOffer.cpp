/*
 * Turns an offer into JSON and back, estimates its delivery time in days and hashes it. Reading
 * goes through a FieldReader that remembers a failure, so one bad field refuses the whole offer.
 * inCurrentForm takes a stored offer and, where the supplier table gives a shift, turns its raw
 * delivery text into a date. The estimate prefers the days written in the description and falls
 * back to that date. Nothing is kept between calls.
 */
#include "model/SupplierOffer.h"

#include "model/Currency.h"
#include "model/DeliveryDate.h"
#include "model/ReferenceTime.h"
#include "model/SupplierTable.h"
#include "model/TextNormalization.h"

#include <QHash>
#include <QJsonValue>
#include <cmath>

namespace {

// Presence is hashed along with the value, so that a present 0 or empty text is told from an
// absent one. An absent value still changes the seed, which keeps neighbouring fields of the same
// type from standing in for each other.
template<typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

QJsonValue decimalToJson(const Decimal& value)
{
    // Decimals come from supplier numbers of at most 17 digits, which a JSON number holds exactly and
    // which the writer prints in their shortest form (12.5, not 12.4999…).
    return value.toDouble();
}

// Reads one field; false means the value is there but of the wrong type.
class FieldReader {
public:
    explicit FieldReader(const QJsonObject& object)
        : m_object(object)
    {}

    // Meaningful only after the last read: a failure never resets, and the readers go on with
    // placeholder values after one.
    [[nodiscard]] bool ok() const { return m_ok; }

    QString requiredText(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        // A missing key reads as undefined and an explicit null as null; neither is a string, so
        // both fail here.
        if (!value.isString())
            m_ok = false;
        return value.toString();
    }

    std::optional<QString> optionalText(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        // Missing and null both mean "no value" and are no failure; only a value of another type
        // is.
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            m_ok = false;
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<double> optionalNumber(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isDouble()) {
            m_ok = false;
            return std::nullopt;
        }
        return value.toDouble();
    }

    double requiredNumber(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isDouble())
            m_ok = false;
        return value.toDouble();
    }

    std::optional<qint64> optionalInteger(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        // Qt keeps 64-bit integers exact; a number with a fraction is not an integer.
        const QVariant variant = value.toVariant();
        // Taken first because a large integer would lose its last digits on the way through
        // double: 9007199254740993 would come back as 9007199254740992.
        if (variant.typeId() == QMetaType::LongLong)
            return variant.toLongLong();
        const double number = value.toDouble();
        // 3.5 fails, as trunc gives 3. The bound lies just under 2^63 (about 9.22e18), beyond
        // which the cast to qint64 would be undefined. A string or bool has arrived here too, with
        // number 0, and is refused by the isDouble test.
        if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.2e18) {
            m_ok = false;
            return std::nullopt;
        }
        return qint64(number);
    }

    std::optional<bool> optionalBool(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isBool()) {
            m_ok = false;
            return std::nullopt;
        }
        return value.toBool();
    }

    bool requiredBool(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isBool())
            m_ok = false;
        return value.toBool();
    }

    Decimal requiredDecimal(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isDouble()) {
            m_ok = false;
            return {};
        }
        return decimalFrom(value.toDouble());
    }

    std::optional<Decimal> optionalDecimal(QLatin1StringView key)
    {
        // Nothing comes back both for an absent number and for one of the wrong type;
        // optionalNumber has already marked the second as a failure.
        if (const auto number = optionalNumber(key))
            return decimalFrom(*number);
        return std::nullopt;
    }

private:
    Decimal decimalFrom(double number)
    {
        // A number that Decimal can't take counts as a wrong field, so the zero-argument Decimal
        // returned below never reaches an offer that fromJson hands out.
        if (const auto decimal = Decimal::fromDouble(number))
            return *decimal;
        m_ok = false;
        return {};
    }

    // A reference, not a copy: the object must outlive the reader.
    const QJsonObject& m_object;
    bool m_ok = true;
};

} // namespace

QString SupplierOffer::id() const
{
    // One allocation: every row of every search asks for it.
    QString id;
    // The 1 is for the separator: a supplier ID of 3 characters and a key of 5 make 9.
    id.reserve(supplierID.size() + 1 + supplierOfferKey.size());
    id.append(supplierID).append(u'|').append(supplierOfferKey);
    return id;
}

QJsonObject SupplierOffer::toJson() const
{
    // These fields are written even when empty or zero, because fromJson refuses an object that
    // lacks one of them.
    QJsonObject object{
        {QLatin1String("supplierID"), supplierID},
        {QLatin1String("supplierName"), supplierName},
        {QLatin1String("supplierOfferKey"), supplierOfferKey},
        {QLatin1String("brand"), brand},
        {QLatin1String("article"), article},
        {QLatin1String("name"), name},
        {QLatin1String("price"), decimalToJson(price)},
        {QLatin1String("currency"), currency},
        {QLatin1String("updatedAt"), updatedAt},
        {QLatin1String("portalIdentityUniqueInResponse"), portalIdentityUniqueInResponse},
    };
    // An absent value leaves its key out instead of writing null; fromJson reads that back as
    // absent.
    const auto put = [&object](const char* key, const auto& optional) {
        if (optional)
            object.insert(QLatin1String(key), QJsonValue(*optional));
    };
    put("availableQuantity", availableQuantity);
    put("minimumQuantity", minimumQuantity);
    put("packageQuantity", packageQuantity);
    put("warehouse", warehouse);
    put("deliveryDescription", deliveryDescription);
    put("deliveryDate", deliveryDate);
    // Not passed to put, since a Decimal has to become a JSON number through decimalToJson first.
    if (rejectRate)
        object.insert(QLatin1String("rejectRate"), decimalToJson(*rejectRate));
    put("isReturnable", isReturnable);
    put("rowHighlightColor", rowHighlightColor);
    put("portalIdentityKey", portalIdentityKey);
    put("portalIdentityMetadata", portalIdentityMetadata);
    put("portalQueryArticle", portalQueryArticle);
    put("portalQueryBrand", portalQueryBrand);
    return object;
}

std::optional<SupplierOffer> SupplierOffer::fromJson(const QJsonObject& object)
{
    FieldReader read(object);
    SupplierOffer offer;
    // The keys must match those in toJson. A mismatch in a required one refuses the offer, while
    // in an optional one it silently loses the value.
    offer.supplierID = read.requiredText(QLatin1String("supplierID"));
    offer.supplierName = read.requiredText(QLatin1String("supplierName"));
    offer.supplierOfferKey = read.requiredText(QLatin1String("supplierOfferKey"));
    offer.brand = read.requiredText(QLatin1String("brand"));
    offer.article = read.requiredText(QLatin1String("article"));
    offer.name = read.requiredText(QLatin1String("name"));
    offer.price = read.requiredDecimal(QLatin1String("price"));
    offer.currency = read.requiredText(QLatin1String("currency"));
    offer.availableQuantity = read.optionalInteger(QLatin1String("availableQuantity"));
    offer.minimumQuantity = read.optionalInteger(QLatin1String("minimumQuantity"));
    offer.packageQuantity = read.optionalInteger(QLatin1String("packageQuantity"));
    offer.warehouse = read.optionalText(QLatin1String("warehouse"));
    offer.deliveryDescription = read.optionalText(QLatin1String("deliveryDescription"));
    offer.deliveryDate = read.optionalNumber(QLatin1String("deliveryDate"));
    offer.rejectRate = read.optionalDecimal(QLatin1String("rejectRate"));
    offer.isReturnable = read.optionalBool(QLatin1String("isReturnable"));
    offer.updatedAt = read.requiredNumber(QLatin1String("updatedAt"));
    offer.rowHighlightColor = read.optionalText(QLatin1String("rowHighlightColor"));
    offer.portalIdentityKey = read.optionalText(QLatin1String("portalIdentityKey"));
    offer.portalIdentityMetadata = read.optionalText(QLatin1String("portalIdentityMetadata"));
    offer.portalIdentityUniqueInResponse = read.requiredBool(QLatin1String("portalIdentityUniqueInResponse"));
    offer.portalQueryArticle = read.optionalText(QLatin1String("portalQueryArticle"));
    offer.portalQueryBrand = read.optionalText(QLatin1String("portalQueryBrand"));
    // Checked once for all the reads above, so a partly filled offer is never returned.
    if (!read.ok())
        return std::nullopt;
    return offer;
}

std::optional<double> SupplierOffer::describedDeliveryDays() const
{
    if (!deliveryDescription)
        return std::nullopt;
    // "N дн…": the first two pieces between runs of white space (any Unicode white space, the no-break
    // space that suppliers put in "3\u00A0дн." included). Read in place, without splitting the text:
    // this runs for every row of every search.
    const QStringView text = *deliveryDescription;
    // Shared by the calls of nextPiece: each starts where the one before stopped, so the number
    // must be taken before the unit. At the end of the text a call gives an empty piece.
    qsizetype position = 0;
    const auto nextPiece = [&text, &position] {
        while (position < text.size() && text[position].isSpace())
            ++position;
        const qsizetype start = position;
        while (position < text.size() && !text[position].isSpace())
            ++position;
        return text.sliced(start, position - start);
    };
    const QStringView number = nextPiece();
    const QStringView unit = nextPiece();
    // The size test comes first, as the unit may be empty. "3 дн." and "3 ДНЯ" both pass with the
    // number "3"; "до 3 дн." doesn't, because its second piece is "3".
    if (unit.size() >= 2 && unit[0].toLower() == u'д' && unit[1].toLower() == u'н')
        return TextNormalization::parseCDouble(number.toString().toLower());
    return std::nullopt;
}

double SupplierOffer::estimatedDeliveryDays(const QDateTime& now, const QTimeZone& zone) const
{
    // The supplier's own count of days wins over the date, even when both are there.
    if (const std::optional<double> days = describedDeliveryDays())
        return *days;
    if (!deliveryDate)
        return unknownDeliveryDays;
    // An invalid now becomes a null date, for which daysUntil returns 0.
    return daysUntil(*deliveryDate, now.isValid() ? now.toTimeZone(zone).date() : QDate(), zone);
}

double SupplierOffer::daysUntil(double deliveryDate, const QDate& today, const QTimeZone& zone)
{
    const QDateTime delivery = ReferenceTime::toDateTime(deliveryDate);
    if (!delivery.isValid() || !today.isValid())
        return 0;
    // Calendar days in the given zone, not spans of 24 hours: from 23:00 today to 01:00 tomorrow
    // is 1. A date already past counts as 0.
    const qint64 days = today.daysTo(delivery.toTimeZone(zone).date());
    return days < 0 ? 0 : double(days);
}

double SupplierOffer::estimatedDeliveryDays() const
{
    // Reads the clock and the system zone on every call; the form with arguments lets a caller
    // count many offers from one moment.
    return estimatedDeliveryDays(QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

SupplierOffer SupplierOffer::inCurrentForm(SupplierOffer stored)
{
    // Done before the early returns below, so the currency is normalized for an unknown supplier
    // too.
    stored.currency = Currency::normalized(stored.currency);
    // A supplier that stored its delivery point's raw date-time says in the table at which shift it was.
    const std::optional<SupplierKind> kind = SupplierTable::kindForId(stored.supplierID);
    // An offer that has a date is left alone, so one converted below isn't converted again on a
    // second pass.
    if (!kind || stored.deliveryDate || !stored.deliveryDescription)
        return stored;
    const std::optional<int> shift = SupplierTable::entry(*kind).storedDeliveryHoursFromMoscow;
    if (!shift)
        return stored;
    const int hoursFromMoscow = *shift;
    // A text that yields no instant stays as it was, without a date. The same shift is used to
    // read the text and to write the new description, so the two agree on the local time meant.
    if (const std::optional<double> instant = DeliveryDate::instant(*stored.deliveryDescription, hoursFromMoscow)) {
        stored.deliveryDate = *instant;
        stored.deliveryDescription = DeliveryDate::description(*instant, hoursFromMoscow);
    }
    return stored;
}

// Equal offers must get equal hashes, so a field may be mixed in here only if operator== compares
// it as well. Each step takes the seed left by the one before, which makes the order of fields
// part of the result.
size_t qHash(const SupplierOffer& offer, size_t seed) noexcept
{
    seed = qHashMulti(seed, offer.supplierID, offer.supplierName, offer.supplierOfferKey, offer.brand,
                      offer.article, offer.name, offer.price, offer.currency);
    seed = hashOptional(offer.availableQuantity, seed);
    seed = hashOptional(offer.minimumQuantity, seed);
    seed = hashOptional(offer.packageQuantity, seed);
    seed = hashOptional(offer.warehouse, seed);
    seed = hashOptional(offer.deliveryDescription, seed);
    seed = hashOptional(offer.deliveryDate, seed);
    seed = hashOptional(offer.rejectRate, seed);
    seed = hashOptional(offer.isReturnable, seed);
    seed = qHash(offer.updatedAt, seed);
    seed = hashOptional(offer.rowHighlightColor, seed);
    seed = hashOptional(offer.portalIdentityKey, seed);
    seed = hashOptional(offer.portalIdentityMetadata, seed);
    seed = qHash(offer.portalIdentityUniqueInResponse, seed);
    seed = hashOptional(offer.portalQueryArticle, seed);
    return hashOptional(offer.portalQueryBrand, seed);
}
