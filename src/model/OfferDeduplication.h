#pragma once

#include "model/SupplierOffer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace OfferDeduplication {

// Keeps the first offer of every id (exact text), in input order.
[[nodiscard]] QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers);

// The lists one after the other, without repeats: a supplier's answers joined in the order they finished.
[[nodiscard]] QList<SupplierOffer> joinedWithoutRepeats(QList<QList<SupplierOffer>> lists);

// Whether each offer is the first of its id: what deduplicated keeps, for a caller that keeps something
// alongside each offer.
[[nodiscard]] std::vector<bool> firstOccurrences(const QList<SupplierOffer>& offers);

// The same over a list that comes in parts: an offer is the first of its id when no earlier offer of
// this part or of any part before had it. A search deduplicates the offers it has while the last
// supplier still answers.
class Deduplicator {
public:
    [[nodiscard]] std::vector<bool> firstOccurrences(const QList<SupplierOffer>& offers);

private:
    bool insert(const SupplierOffer& offer);
    QSet<QString>& keysOf(const QString& supplierID);

    // While no supplier id holds a "|", two offers have the same id exactly when they have the same
    // supplier and the same key, and the joined id text need not be built for every offer (that was
    // most of the time of this step); the keys are then kept per supplier. Otherwise whole ids.
    std::vector<std::pair<QString, QSet<QString>>> m_keysBySupplier;
    std::optional<QSet<QString>> m_ids;
    qsizetype m_expectedPerPart = 0;
};

} // namespace OfferDeduplication
