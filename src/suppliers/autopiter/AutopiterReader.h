#pragma once

#include "suppliers/autopiter/AutopiterRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the two Autopiter SOAP answers the search uses into records, with pugixml: values in, values
// out, so that it may run on any thread. Only the repeated item elements and their direct text children
// count; the envelope, namespaces and every other element are ignored. Element names are compared as
// written, prefix included, so a prefixed item element does not match.
//
// An item that lacks a required value, or whose required value does not convert, is skipped; any other
// value that is missing or does not convert leaves its field absent or at its default. A well-formed
// document without items (a SOAP fault sent with status 200, too) gives an empty list.
//
// The whole answer fails with AutopiterError::invalidSOAPResponse, its text saying why, when it is not
// well-formed XML 1.0 (pugixml alone is more lenient; what it lets through is checked here), when it
// declares an encoding other than UTF-8, and when it has a DOCTYPE, which SOAP forbids. Comments,
// processing instructions, CDATA sections, character references and a byte-order mark are read as XML
// has them.
namespace AutopiterReader {

// The answers as they arrive: bytes that must be UTF-8, else invalidSOAPResponse naming the action
// ("FindCatalog", "GetPriceId").
[[nodiscard]] QList<AutopiterCatalogItem> readCatalog(const QByteArray& answer);
[[nodiscard]] QList<AutopiterPriceItem> readPrices(const QByteArray& answer);

// The "SearchCatalogModel" items of a FindCatalog answer, in document order.
[[nodiscard]] QList<AutopiterCatalogItem> parseCatalog(const QString& xml);

// The "PriceSearchModel" items of a GetPriceId answer, in document order.
[[nodiscard]] QList<AutopiterPriceItem> parsePrices(const QString& xml);

} // namespace AutopiterReader
