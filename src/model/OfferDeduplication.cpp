#include "model/OfferDeduplication.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace OfferDeduplication {

namespace {

// The offer keys seen so far, one set per supplier. When no supplier id holds a "|", two offers have
// the same identity exactly when they have the same supplier and the same key, so the joined identity
// text need not be built for every offer (that was most of this step's time).
class SeenKeys {
public:
    explicit SeenKeys(qsizetype expected)
        : m_expected(expected)
    {}

    // True when the offer's identity is new.
    bool insert(const SupplierOffer& offer)
    {
        QSet<QString>& keys = keysOf(offer.supplierID);
        const auto sizeBefore = keys.size();
        keys.insert(offer.supplierOfferKey);
        return keys.size() != sizeBefore;
    }

private:
    QSet<QString>& keysOf(const QString& supplierID)
    {
        for (auto& [id, keys] : m_bySupplier) {
            if (id == supplierID)
                return keys;
        }
        m_bySupplier.emplace_back(supplierID, QSet<QString>());
        m_bySupplier.back().second.reserve(m_expected);
        return m_bySupplier.back().second;
    }

    qsizetype m_expected;
    std::vector<std::pair<QString, QSet<QString>>> m_bySupplier;
};

template<typename IsNew> QList<SupplierOffer> keepFirst(QList<SupplierOffer> offers, IsNew isNew)
{
    // Kept offers move forward in place: an offer is a few dozen strings, and copying 5,000 of them
    // was a visible share of a search's time.
    const auto firstDuplicate = std::remove_if(offers.begin(), offers.end(),
                                               [&isNew](const SupplierOffer& offer) { return !isNew(offer); });
    offers.erase(firstDuplicate, offers.end());
    return offers;
}

} // namespace

QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers)
{
    const bool idsAreJoinedPairs = std::none_of(offers.cbegin(), offers.cend(), [](const SupplierOffer& offer) {
        return offer.supplierID.contains(u'|');
    });
    if (idsAreJoinedPairs) {
        SeenKeys seen(offers.size());
        return keepFirst(std::move(offers), [&seen](const SupplierOffer& offer) { return seen.insert(offer); });
    }
    QSet<QString> seen;
    seen.reserve(offers.size());
    return keepFirst(std::move(offers), [&seen](const SupplierOffer& offer) {
        const auto sizeBefore = seen.size();
        seen.insert(offer.id());
        return seen.size() != sizeBefore;
    });
}

} // namespace OfferDeduplication
