#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/autoliga/AutoligaRecords.h"

#include <QList>
#include <optional>

// The portal's rows as offers: values in, values out, so that it may run on the worker that read them.
namespace AutoligaOfferConverter {

// Nothing for a row without article or brand, without a positive price that a double holds exactly, or
// without a delivery term of whole days. The name falls back to the description, then to the article.
// updatedAt is the offer's time stamp in seconds since the reference date (see ReferenceTime).
[[nodiscard]] std::optional<SupplierOffer> makeOffer(const AutoligaPortalRow& row, double updatedAt);
// The offers of the rows that make one, in the rows' order.
[[nodiscard]] QList<SupplierOffer> makeOffers(const QList<AutoligaPortalRow>& rows, double updatedAt);

} // namespace AutoligaOfferConverter
