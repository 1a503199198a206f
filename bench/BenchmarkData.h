#pragma once

#include "model/PartOffer.h"
#include "model/SupplierOffer.h"

#include <QList>
#include <QString>

// Search results shaped like real ones, made from a fixed seed so every run measures the same data.
namespace BenchmarkData {

// Rows in groups of 1 to 12 per supplier, brand and article, suppliers one after the other; spellings of
// brands and articles vary between rows of a group, some portal rows are highlighted, half carry a risk.
[[nodiscard]] QList<PartOffer> resultRows(int count);

// The searched article for offers().
[[nodiscard]] QString searchedArticle();

// Offers for searchedArticle(): a few exact rows per brand that agree on an oil filter, and many
// cross-references with all kinds of descriptions.
[[nodiscard]] QList<SupplierOffer> offers(int count);

} // namespace BenchmarkData
