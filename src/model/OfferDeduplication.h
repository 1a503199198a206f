#pragma once

#include "model/SupplierOffer.h"

#include <QList>

namespace OfferDeduplication {

// Keeps the first offer of every id (exact text), in input order.
[[nodiscard]] QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers);

} // namespace OfferDeduplication
