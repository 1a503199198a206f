/*
 * Turns the JSON objects of the AutoEuro answers into plain value records. Each decode() wraps its
 * JSON value and coding path in an AutoEuroObjectReader, then pulls the fields out by key: plain
 * strings strictly, values of varying type through the Flexible types. The id() functions derive a
 * text key from fields already decoded, and qHash agrees with the brand's equality so that brands
 * can be kept in hashed containers. Nothing is shared between calls.
 */
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include "suppliers/autoeuro/AutoEuroReader.h"

#include <QHash>

AutoEuroMeta AutoEuroMeta::decode(const QJsonValue& json, const QStringList& codingPath)
{
    const AutoEuroObjectReader read(json, codingPath);
    AutoEuroMeta meta;
    meta.result = read.optionalString(QLatin1StringView("result"));
    meta.resultsCount = read.optional<FlexibleInt>(QLatin1StringView("results_count"));
    meta.clientState = read.optionalString(QLatin1StringView("client_state"));
    return meta;
}

AutoEuroDelivery AutoEuroDelivery::decode(const QJsonValue& json, const QStringList& codingPath)
{
    const AutoEuroObjectReader read(json, codingPath);
    AutoEuroDelivery delivery;
    delivery.deliveryKey = read.requiredString(QLatin1StringView("delivery_key"));
    delivery.deliveryName = read.requiredString(QLatin1StringView("delivery_name"));
    delivery.timeShiftMsk = read.optional<FlexibleString>(QLatin1StringView("time_shift_msk"));
    return delivery;
}

QString AutoEuroBrand::id() const
{
    // The name takes no part: two brands that differ only in name have the same id yet compare
    // unequal. Brand "ABC" with code "123" gives "ABC|123".
    return brand + u'|' + code;
}

AutoEuroBrand AutoEuroBrand::decode(const QJsonValue& json, const QStringList& codingPath)
{
    const AutoEuroObjectReader read(json, codingPath);
    AutoEuroBrand result;
    result.brand = read.requiredString(QLatin1StringView("brand"));
    result.code = read.requiredString(QLatin1StringView("code"));
    result.name = read.optionalString(QLatin1StringView("name"));
    return result;
}

size_t qHash(const AutoEuroBrand& brand, size_t seed) noexcept
{
    // Covers the same three fields as operator==, so equal brands hash alike. has_value() is mixed
    // in because value_or() turns a missing name into the same text as an empty one, while ==
    // tells them apart.
    return qHashMulti(seed, brand.brand, brand.code, brand.name.has_value(), brand.name.value_or(QString()));
}

QString AutoEuroOffer::id() const
{
    // An empty key counts as missing; otherwise all offers sent with an empty key would share one
    // id.
    if (offerKey && !offerKey->isEmpty())
        return *offerKey;
    // Missing parts keep their separators, so a part never moves into its neighbour's place:
    // "ABC", "123", price 12.50 and no delivery time give "ABC|123|12.5|". The price goes through
    // decimalText(), so "12,50" and 12.5 yield the same id.
    return QStringList{
        brand.value_or(QString()),
        code.value_or(QString()),
        price ? price->decimalText() : QString(),
        deliveryTime ? deliveryTime->value : QString(),
    }
        .join(u'|');
}

AutoEuroOffer AutoEuroOffer::decode(const QJsonValue& json, const QStringList& codingPath)
{
    const AutoEuroObjectReader read(json, codingPath);
    AutoEuroOffer offer;
    offer.offerKey = read.optionalString(QLatin1StringView("offer_key"));
    offer.stock = read.optional<FlexibleInt>(QLatin1StringView("stock"));
    offer.cross = read.optional<FlexibleInt>(QLatin1StringView("cross"));
    offer.brand = read.optionalString(QLatin1StringView("brand"));
    offer.code = read.optionalString(QLatin1StringView("code"));
    offer.name = read.optionalString(QLatin1StringView("name"));
    offer.packing = read.optional<FlexibleInt>(QLatin1StringView("packing"));
    offer.price = read.optional<FlexibleDouble>(QLatin1StringView("price"));
    offer.currency = read.optionalString(QLatin1StringView("currency"));
    offer.amount = read.optional<FlexibleInt>(QLatin1StringView("amount"));
    offer.unit = read.optionalString(QLatin1StringView("unit"));
    offer.returnFlag = read.optional<FlexibleInt>(QLatin1StringView("return"));
    offer.orderBefore = read.optional<FlexibleString>(QLatin1StringView("order_before"));
    offer.deliveryTime = read.optional<FlexibleString>(QLatin1StringView("delivery_time"));
    offer.deliveryTimeMax = read.optional<FlexibleString>(QLatin1StringView("delivery_time_max"));
    offer.rejects = read.optional<FlexibleDouble>(QLatin1StringView("rejects"));
    offer.dealer = read.optional<FlexibleInt>(QLatin1StringView("dealer"));
    offer.warehouseName = read.optionalString(QLatin1StringView("warehouse_name"));
    // Kept as text, so a key sent as "007" stays distinct from "7".
    offer.warehouseKey = read.optional<FlexibleString>(QLatin1StringView("warehouse_key"));
    offer.productId = read.optional<FlexibleInt>(QLatin1StringView("product_id"));
    offer.ttl = read.optional<FlexibleInt>(QLatin1StringView("ttl"));
    return offer;
}
