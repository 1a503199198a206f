#pragma once

#include "suppliers/autopiter/AutopiterRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reads the two Autopiter SOAP answers the search uses into records: values in, values out, so that it
// may run on any thread. Only the repeated item elements
// and their direct text children count; the envelope, namespaces and every other element are ignored.
// Element names are compared as written, prefix included, so a prefixed item element does not match.
//
// An item that lacks a required value, or whose required value does not convert, is skipped; any other
// value that is missing or does not convert leaves its field absent or at its default. A document that
// is not well-formed fails the whole answer with AutopiterError::invalidSOAPResponse; a well-formed one
// without items (a SOAP fault sent with status 200, too) gives an empty list.
//
// What counts as well-formed, and the error text, are Qt's XML stream parser's (AutopiterStreamReader).
// An answer as the service writes it is read with pugixml instead, several times faster; a document with
// anything that parser would judge otherwise or that the fast reading does not cover (a DOCTYPE, a
// comment, an undeclared entity, a character XML forbids, text outside the root, a byte-order mark...)
// is read by the stream parser, and so is every document pugixml refuses. The result is the same either
// way.
namespace AutopiterReader {

// The answers as they arrive: bytes that must be UTF-8, else invalidSOAPResponse naming the action
// ("FindCatalog", "GetPriceId").
[[nodiscard]] QList<AutopiterCatalogItem> readCatalog(const QByteArray& answer);
[[nodiscard]] QList<AutopiterPriceItem> readPrices(const QByteArray& answer);

// The "SearchCatalogModel" items of a FindCatalog answer, in document order.
[[nodiscard]] QList<AutopiterCatalogItem> parseCatalog(const QString& xml);

// The "PriceSearchModel" items of a GetPriceId answer, in document order.
[[nodiscard]] QList<AutopiterPriceItem> parsePrices(const QString& xml);

// The fast reading alone, over UTF-8 as the stream parser would be given it: the items, or nothing when
// the document is one to leave to the stream parser. Apart so that the two can be compared.
[[nodiscard]] std::optional<QList<AutopiterCatalogItem>> quickCatalog(const QByteArray& utf8);
[[nodiscard]] std::optional<QList<AutopiterPriceItem>> quickPrices(const QByteArray& utf8);

} // namespace AutopiterReader
