/*
 * Turns JSON objects of the service's answers into typed records and derives the values other code
 * identifies them by. A read function pulls its values by key through the object reader, which
 * yields nothing for a value it cannot read. Delivery points and brands then refuse to exist
 * without their two required texts, while meta and offers read even when nothing is present. Ids
 * and the brand hash are computed from the fields on demand, so they follow later changes to a
 * record.
 */
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include "model/DeliveryDate.h"
#include "suppliers/autoeuro/AutoEuroReader.h"

#include <QHash>

std::optional<AutoEuroMeta> AutoEuroMeta::read(const AutoEuroObjectReader& object)
{
    AutoEuroMeta meta;
    meta.result = object.text(QLatin1StringView("result"));
    meta.resultsCount = object.lenient<FlexibleInt>(QLatin1StringView("results_count"));
    meta.clientState = object.text(QLatin1StringView("client_state"));
    return meta;
}

std::optional<int> AutoEuroDelivery::hoursFromMoscow() const
{
    return timeShiftMsk ? DeliveryDate::hoursFromMoscow(timeShiftMsk->value) : std::nullopt;
}

std::optional<AutoEuroDelivery> AutoEuroDelivery::read(const AutoEuroObjectReader& object)
{
    std::optional<QString> key = object.text(QLatin1StringView("delivery_key"));
    std::optional<QString> name = object.text(QLatin1StringView("delivery_name"));
    // Both texts are tested before either is moved from, so the dereferences below cannot meet an
    // empty optional.
    if (!key || !name)
        return std::nullopt;
    return AutoEuroDelivery{std::move(*key), std::move(*name),
                            object.lenient<FlexibleString>(QLatin1StringView("time_shift_msk"))};
}

QString AutoEuroBrand::id() const
{
    // The name takes no part, so two brands that differ only in name compare unequal yet share one
    // id.
    return brand + u'|' + code;
}

std::optional<AutoEuroBrand> AutoEuroBrand::read(const AutoEuroObjectReader& object)
{
    std::optional<QString> brand = object.text(QLatin1StringView("brand"));
    std::optional<QString> code = object.text(QLatin1StringView("code"));
    if (!brand || !code)
        return std::nullopt;
    return AutoEuroBrand{std::move(*brand), std::move(*code), object.text(QLatin1StringView("name"))};
}

size_t qHash(const AutoEuroBrand& brand, size_t seed) noexcept
{
    // Covers the same three fields as the defaulted equality, so equal brands hash alike. Hashing
    // has_value() as well tells a missing name from an empty one, which value_or alone would
    // merge.
    return qHashMulti(seed, brand.brand, brand.code, brand.name.has_value(), brand.name.value_or(QString()));
}

QString AutoEuroOffer::id() const
{
    if (offerKey && !offerKey->isEmpty())
        return *offerKey;
    // Brand "X", code "12", price 12.5 and no delivery time give "X|12|12.5|". Keyless offers that
    // agree in these four parts share an id, even from different warehouses.
    return QStringList{
        brand.value_or(QString()),
        code.value_or(QString()),
        price ? price->decimalText() : QString(),
        deliveryTime ? deliveryTime->value : QString(),
    }
        .join(u'|');
}

std::optional<AutoEuroOffer> AutoEuroOffer::read(const AutoEuroObjectReader& object)
{
    AutoEuroOffer offer;
    offer.offerKey = object.text(QLatin1StringView("offer_key"));
    offer.stock = object.lenient<FlexibleInt>(QLatin1StringView("stock"));
    offer.cross = object.lenient<FlexibleInt>(QLatin1StringView("cross"));
    offer.brand = object.text(QLatin1StringView("brand"));
    offer.code = object.text(QLatin1StringView("code"));
    offer.name = object.text(QLatin1StringView("name"));
    offer.packing = object.lenient<FlexibleInt>(QLatin1StringView("packing"));
    offer.price = object.lenient<FlexibleDouble>(QLatin1StringView("price"));
    offer.currency = object.text(QLatin1StringView("currency"));
    offer.amount = object.lenient<FlexibleInt>(QLatin1StringView("amount"));
    offer.unit = object.text(QLatin1StringView("unit"));
    // The member cannot carry the key's own name, since return is a C++ keyword.
    offer.returnFlag = object.lenient<FlexibleInt>(QLatin1StringView("return"));
    offer.orderBefore = object.lenient<FlexibleString>(QLatin1StringView("order_before"));
    offer.deliveryTime = object.lenient<FlexibleString>(QLatin1StringView("delivery_time"));
    offer.deliveryTimeMax = object.lenient<FlexibleString>(QLatin1StringView("delivery_time_max"));
    offer.rejects = object.lenient<FlexibleDouble>(QLatin1StringView("rejects"));
    offer.dealer = object.lenient<FlexibleInt>(QLatin1StringView("dealer"));
    offer.warehouseName = object.text(QLatin1StringView("warehouse_name"));
    // Kept as text, so a key sent as the number 17 and one sent as "17" compare equal.
    offer.warehouseKey = object.lenient<FlexibleString>(QLatin1StringView("warehouse_key"));
    offer.productId = object.lenient<FlexibleInt>(QLatin1StringView("product_id"));
    offer.ttl = object.lenient<FlexibleInt>(QLatin1StringView("ttl"));
    return offer;
}

AutoEuroOffer AutoEuroOffer::fromJson(const QJsonObject& object)
{
    // The reader needs counts to report into; these end with this call, so the caller learns
    // nothing of what was left out.
    AutoEuroReadCounts ignored;
    // An offer has no required value: it always reads.
    return *read(AutoEuroObjectReader(object, ignored));
}
