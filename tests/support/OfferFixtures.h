/*
 * Builds a SupplierOffer from fixed values plus the caller's arguments, with no clock or random
 * input, so that equal arguments give equal offers; the supplier's ID also serves as its name.
 */
#pragma once

#include "model/SupplierOffer.h"

// A small valid offer for tests; callers change the fields their case is about.
inline SupplierOffer makeTestOffer(const QString& supplierID, const QString& key,
                                   const QString& brand = QStringLiteral("MANN"),
                                   const QString& article = QStringLiteral("OC90"),
                                   const QString& name = QStringLiteral("Фильтр масляный"))
{
    SupplierOffer offer;
    offer.supplierID = supplierID;
    offer.supplierName = supplierID;
    offer.supplierOfferKey = key;
    offer.brand = brand;
    offer.article = article;
    offer.name = name;
    offer.price = Decimal::fromInteger(100);
    offer.currency = QStringLiteral("RUB");
    // A quarter has an exact binary form, so a double holds this value without rounding.
    offer.updatedAt = 800000000.25;
    return offer;
}
