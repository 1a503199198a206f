#include "ui/cart/StoredCart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <cmath>

namespace {

const QLatin1String offersKey("offers");
const QLatin1String quantitiesKey("quantities");

// A JSON number without fraction that fits 64 bits; 5.0 counts, 2.5 and "5" do not.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps integers it read as 64-bit exact; only the others went through a double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 is exact as a double; everything below it in magnitude converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(number) != number || number >= limit || number < -limit)
        return std::nullopt;
    return qint64(number);
}

} // namespace

std::optional<QByteArray> StoredCart::encode() const
{
    QJsonArray offerArray;
    for (const SupplierOffer& offer : offers)
        offerArray.append(offer.toJson());
    QJsonObject quantityObject;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        quantityObject.insert(it.key(), it.value());
    QByteArray bytes = QJsonDocument(QJsonObject{{offersKey, offerArray}, {quantitiesKey, quantityObject}})
                           .toJson(QJsonDocument::Compact);
    // Reading it back is the one reliable test that nothing was written as null.
    if (!decode(bytes))
        return std::nullopt;
    return bytes;
}

std::optional<StoredCart> StoredCart::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue offerValues = root.value(offersKey);
    const QJsonValue quantityValues = root.value(quantitiesKey);
    if (!offerValues.isArray() || !quantityValues.isObject())
        return std::nullopt;

    StoredCart cart;
    const QJsonArray offerArray = offerValues.toArray();
    cart.offers.reserve(offerArray.size());
    for (const QJsonValue& value : offerArray) {
        if (!value.isObject())
            return std::nullopt;
        std::optional<SupplierOffer> offer = SupplierOffer::fromJson(value.toObject());
        if (!offer)
            return std::nullopt;
        cart.offers.append(std::move(*offer));
    }
    const QJsonObject quantityObject = quantityValues.toObject();
    for (auto it = quantityObject.constBegin(); it != quantityObject.constEnd(); ++it) {
        const std::optional<qint64> quantity = wholeNumber(it.value());
        if (!quantity)
            return std::nullopt;
        cart.quantities.insert(it.key(), *quantity);
    }
    return cart;
}
