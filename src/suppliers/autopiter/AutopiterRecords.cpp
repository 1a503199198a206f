/*
 * Hashes both record types by passing each result on as the next seed, over the same fields their
 * defaulted operator== compares; hashing anything that operator== ignores could make equal records
 * miss each other in a QHash.
 */
#include "suppliers/autopiter/AutopiterRecords.h"

#include <QHash>

namespace {

// Presence is hashed too, so an absent value and a present zero or empty text hash apart.
template<typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    // The dereference is reached only when a value is present.
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

size_t qHash(const AutopiterCatalogItem& item, size_t seed) noexcept
{
    seed = qHashMulti(seed, item.articleID, item.catalogName, item.name, item.number);
    return hashOptional(item.salesRating, seed);
}

size_t qHash(const AutopiterPriceItem& item, size_t seed) noexcept
{
    seed = qHash(item.detailUID, seed);
    seed = hashOptional(item.sellerID, seed);
    seed = qHash(item.number, seed);
    seed = hashOptional(item.shortNumber, seed);
    seed = qHashMulti(seed, item.catalogName, item.name);
    seed = hashOptional(item.availableQuantity, seed);
    seed = hashOptional(item.minimumQuantity, seed);
    // Required, so it is hashed directly, without a presence flag.
    seed = qHash(item.salePrice, seed);
    seed = hashOptional(item.daysSupply, seed);
    seed = hashOptional(item.deliveryDate, seed);
    seed = hashOptional(item.region, seed);
    seed = hashOptional(item.successfulOrdersPercent, seed);
    // An offer read without "CurrencyName" holds "RUB" and hashes like one that states RUB.
    return qHash(item.currency, seed);
}
