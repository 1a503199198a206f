#include "suppliers/autoliga/AutoligaOfferConverter.h"

#include "model/Currency.h"
#include "model/SupplierTable.h"

std::optional<SupplierOffer> AutoligaOfferConverter::makeOffer(const AutoligaPortalRow& row, double updatedAt)
{
    if (row.article.isEmpty() || row.brand.isEmpty())
        return std::nullopt;
    if (!row.price || row.price->isZero() || row.price->isNegative())
        return std::nullopt;
    // The cart stores a price as a JSON number. One that a double does not hold exactly would come back
    // as another price; one beyond a double's range would not come back at all, and the cart holding it
    // could no longer be saved. Neither is a price anyone quotes.
    if (!row.price->survivesDouble())
        return std::nullopt;
    if (!row.term || *row.term < 0)
        return std::nullopt;

    static const SupplierTableEntry& supplier = SupplierTable::entry(SupplierKind::autoliga);
    SupplierOffer offer;
    offer.supplierID = supplier.id;
    offer.supplierName = supplier.displayName;
    offer.supplierOfferKey = QStringLiteral("portal-selection:") + row.selectionID;
    offer.brand = row.brand;
    offer.article = row.article;
    offer.name = !row.name.isEmpty() ? row.name : !row.description.isEmpty() ? row.description : row.article;
    offer.price = *row.price;
    // The portal prices in roubles only and never names a currency.
    offer.currency = QString(Currency::rouble);
    offer.availableQuantity = row.available;
    offer.minimumQuantity = row.minimumQuantity;
    offer.deliveryDescription = QString::number(*row.term) + QStringLiteral(" дн.");
    offer.updatedAt = updatedAt;
    offer.rowHighlightColor = row.colour;
    if (row.identityKey) {
        offer.portalIdentityUniqueInResponse = row.identityUnique;
        offer.portalIdentityKey = row.identityKey;
        offer.portalIdentityMetadata = row.identityDetails;
    }
    return offer;
}

QList<SupplierOffer> AutoligaOfferConverter::makeOffers(const QList<AutoligaPortalRow>& rows,
                                                        double updatedAt)
{
    QList<SupplierOffer> offers;
    offers.reserve(rows.size());
    for (const AutoligaPortalRow& row : rows) {
        if (std::optional<SupplierOffer> offer = makeOffer(row, updatedAt))
            offers.append(std::move(*offer));
    }
    return offers;
}
