#include "model/OfferDeduplication.h"

#include <QSet>

namespace OfferDeduplication {

QList<SupplierOffer> deduplicated(const QList<SupplierOffer>& offers)
{
    QList<SupplierOffer> kept;
    if (offers.isEmpty())
        return kept;
    kept.reserve(offers.size());
    QSet<QString> seen;
    seen.reserve(offers.size());
    for (const SupplierOffer& offer : offers) {
        const auto sizeBefore = seen.size();
        seen.insert(offer.id());
        if (seen.size() != sizeBefore)
            kept.append(offer);
    }
    return kept;
}

} // namespace OfferDeduplication
