#include "model/OfferDeduplication.h"

#include <QSet>
#include <algorithm>

namespace OfferDeduplication {

QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers)
{
    QSet<QString> seen;
    seen.reserve(offers.size());
    // Kept offers move forward in place: an offer is a few dozen strings, and copying 5,000 of them
    // was a visible share of a search's time.
    const auto firstDuplicate =
        std::remove_if(offers.begin(), offers.end(), [&seen](const SupplierOffer& offer) {
            const auto sizeBefore = seen.size();
            seen.insert(offer.id());
            return seen.size() == sizeBefore;
        });
    offers.erase(firstDuplicate, offers.end());
    return offers;
}

} // namespace OfferDeduplication
