#pragma once

#include "suppliers/autopiter/AutopiterRecords.h"

#include <QByteArray>
#include <QList>

// The Autopiter answers read with Qt's XML stream parser. Its result is the one that counts for every
// document, malformed ones included (their error texts are the stream parser's own): AutopiterReader
// reads the ordinary answers faster to the same result and hands everything else to this one. The rules
// both follow are in AutopiterReader.h.
namespace AutopiterStreamReader {

// The "SearchCatalogModel" items of a FindCatalog answer given as UTF-8, in document order.
[[nodiscard]] QList<AutopiterCatalogItem> parseCatalog(const QByteArray& utf8);

// The "PriceSearchModel" items of a GetPriceId answer given as UTF-8, in document order.
[[nodiscard]] QList<AutopiterPriceItem> parsePrices(const QByteArray& utf8);

} // namespace AutopiterStreamReader
