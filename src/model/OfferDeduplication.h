#pragma once

#include "model/SupplierOffer.h"

#include <QList>
#include <vector>

namespace OfferDeduplication {

// Keeps the first offer of every id (exact text), in input order.
[[nodiscard]] QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers);

// Whether each offer is the first of its id: what deduplicated keeps, for a caller that keeps something
// alongside each offer.
[[nodiscard]] std::vector<bool> firstOccurrences(const QList<SupplierOffer>& offers);

} // namespace OfferDeduplication
