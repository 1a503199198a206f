#pragma once

#include "model/ReferenceTime.h"
#include "model/SupplierOffer.h"

#include <QDateTime>
#include <QTimeZone>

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

// An AutoEuro offer as versions before the live service's answers stored it: the rouble spelled as the
// service spells it, and the Chelyabinsk point's local date-time as the description, without a date.
inline SupplierOffer earlierAutoEuroOffer()
{
    SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("ae-7"));
    offer.supplierName = QStringLiteral("AutoEuro");
    offer.price = *Decimal::fromString(u"2037.38");
    offer.currency = QStringLiteral("руб.");
    offer.deliveryDescription = QStringLiteral("2026-01-05 09:00");
    return offer;
}

// The same offer as it is read today: 09:00 at UTC+5 is 04:00 UTC.
inline SupplierOffer currentAutoEuroOffer()
{
    SupplierOffer offer = earlierAutoEuroOffer();
    offer.currency = QStringLiteral("RUB");
    offer.deliveryDate =
        ReferenceTime::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(4, 0), QTimeZone::utc()));
    offer.deliveryDescription = QStringLiteral("5 янв., 09:00");
    return offer;
}
