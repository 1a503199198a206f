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

} // namespace

std::vector<bool> firstOccurrences(const QList<SupplierOffer>& offers)
{
    std::vector<bool> first(std::size_t(offers.size()));
    const bool idsAreJoinedPairs = std::none_of(offers.cbegin(), offers.cend(), [](const SupplierOffer& offer) {
        return offer.supplierID.contains(u'|');
    });
    if (idsAreJoinedPairs) {
        SeenKeys seen(offers.size());
        for (qsizetype i = 0; i < offers.size(); ++i)
            first[std::size_t(i)] = seen.insert(offers[i]);
        return first;
    }
    QSet<QString> seen;
    seen.reserve(offers.size());
    for (qsizetype i = 0; i < offers.size(); ++i) {
        const auto sizeBefore = seen.size();
        seen.insert(offers[i].id());
        first[std::size_t(i)] = seen.size() != sizeBefore;
    }
    return first;
}

QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers)
{
    const std::vector<bool> first = firstOccurrences(offers);
    // Kept offers move forward in place: an offer is a few dozen strings, and copying 5,000 of them
    // was a visible share of a search's time.
    qsizetype next = 0;
    for (qsizetype i = 0; i < offers.size(); ++i) {
        if (!first[std::size_t(i)])
            continue;
        if (next != i)
            offers[next] = std::move(offers[i]);
        ++next;
    }
    offers.resize(next);
    return offers;
}

} // namespace OfferDeduplication
