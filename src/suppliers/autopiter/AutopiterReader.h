#pragma once

#include "suppliers/autopiter/AutopiterRecords.h"

#include <QList>
#include <QString>

// Reads the two Autopiter SOAP answers the search uses into records: values in, values out, so that it
// may run on any thread. Only the repeated item elements
// and their direct text children count; the envelope, namespaces and every other element are ignored.
// Element names are compared as written, prefix included, so a prefixed item element does not match.
//
// An item that lacks a required value, or whose required value does not convert, is skipped; any other
// value that is missing or does not convert leaves its field absent or at its default. A document that
// is not well-formed fails the whole answer with AutopiterError::invalidSOAPResponse; a well-formed one
// without items (a SOAP fault sent with status 200, too) gives an empty list.
namespace AutopiterReader {

// The "SearchCatalogModel" items of a FindCatalog answer, in document order.
[[nodiscard]] QList<AutopiterCatalogItem> parseCatalog(const QString& xml);

// The "PriceSearchModel" items of a GetPriceId answer, in document order.
[[nodiscard]] QList<AutopiterPriceItem> parsePrices(const QString& xml);

} // namespace AutopiterReader
