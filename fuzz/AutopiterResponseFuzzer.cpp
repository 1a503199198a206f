/*
 * Turns the fuzzer's bytes into text and gives that same text to the catalog parser and the price
 * parser in turn. When one yields records, the matching writer builds a minimal SOAP answer from
 * them, which goes through the same parser again and must compare equal. A refusal ends only that
 * parser's half of the check, and its error is itself checked. The process time zone is set once
 * before the first input, because delivery dates pass through local time.
 */
#include "FuzzSupport.h"
#include "model/ReferenceTime.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterReader.h"

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <optional>

// Any answer reads as a list of records or fails with invalidSOAPResponse; the records written back as
// a plain answer read again to the same records, so nothing the parser keeps depends on how the service
// happened to lay out its XML.

namespace {

// Works character by character, so the ampersand of an entity just written is not escaped again:
// R&D becomes R&amp;D. Quotes stay as they are, which is enough for element content but not for
// attribute values.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        // A raw carriage return would come back as a line feed.
        case u'\r':
            out += QStringLiteral("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only the text is escaped; the name goes in as given and must be a valid tag name.
void element(QString& xml, const char* name, const QString& text)
{
    const QString tag = QString::fromLatin1(name);
    xml += u'<' + tag + u'>' + escaped(text) + QStringLiteral("</") + tag + u'>';
}

// An absent value writes no element, while a present but empty text writes an empty one, so the
// two stay distinct in the XML.
void element(QString& xml, const char* name, const std::optional<QString>& text)
{
    if (text)
        element(xml, name, *text);
}

void element(QString& xml, const char* name, const std::optional<qint64>& value)
{
    if (value)
        element(xml, name, QString::number(*value));
}

void element(QString& xml, const char* name, const std::optional<Decimal>& value)
{
    if (value)
        element(xml, name, value->toString());
}

// The body is inserted unescaped, so it must already be well-formed XML. An empty record list
// gives an empty Body, which must then read as an empty list again.
QString envelope(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>") +
           body + QStringLiteral("</soap:Body></soap:Envelope>");
}

QString catalogAnswer(const QList<AutopiterCatalogItem>& items)
{
    QString xml;
    for (const AutopiterCatalogItem& item : items) {
        xml += QStringLiteral("<SearchCatalogModel>");
        element(xml, "ArticleId", std::optional<qint64>(item.articleID));
        element(xml, "CatalogName", item.catalogName);
        element(xml, "Name", item.name);
        element(xml, "Number", item.number);
        element(xml, "SalesRating", item.salesRating);
        xml += QStringLiteral("</SearchCatalogModel>");
    }
    return envelope(xml);
}

// The element names must be the ones parsePrices looks up, ShotNumber included; a field written
// under another name would be lost and the comparison would fail.
QString priceAnswer(const QList<AutopiterPriceItem>& items)
{
    QString xml;
    for (const AutopiterPriceItem& item : items) {
        xml += QStringLiteral("<PriceSearchModel>");
        element(xml, "DetailUid", item.detailUID);
        element(xml, "SellerId", item.sellerID);
        element(xml, "Number", item.number);
        element(xml, "ShotNumber", item.shortNumber);
        element(xml, "CatalogName", item.catalogName);
        element(xml, "Name", item.name);
        element(xml, "NumberOfAvailable", item.availableQuantity);
        element(xml, "MinNumberOfSales", item.minimumQuantity);
        element(xml, "SalePrice", std::optional<Decimal>(item.salePrice));
        element(xml, "NumberOfDaysSupply", item.daysSupply);
        // The date is written as local wall-clock time in whole seconds with no zone offset, so
        // reading it back depends on the process zone staying the same.
        if (item.deliveryDate) {
            element(xml, "DeliveryDate",
                    ReferenceTime::toDateTime(*item.deliveryDate)
                        .toLocalTime()
                        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
        }
        element(xml, "Region", item.region);
        element(xml, "SuccessfulOrdersProcent", item.successfulOrdersPercent);
        element(xml, "CurrencyName", item.currency);
        xml += QStringLiteral("</PriceSearchModel>");
    }
    return envelope(xml);
}

// Gives the parsed list, or nothing if the parser refused the text. Only AutopiterError is caught;
// an exception of another type escapes and stops the fuzz run.
template<typename Parse>
auto parsedOrNothing(Parse parse, const QString& xml) -> std::optional<decltype(parse(xml))>
{
    try {
        return parse(xml);
    } catch (const AutopiterError& error) {
        Fuzz::require(error.kind() == AutopiterError::Kind::invalidSOAPResponse,
                      "a parse fails as a SOAP error");
        Fuzz::require(!error.description().isEmpty(), "a parse failure says why");
        return std::nullopt;
    }
}

} // namespace

// Local times are written back in the process's zone; one without daylight saving keeps every wall-clock
// time unambiguous, so the round trip is exact.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The last argument replaces a TZ inherited from the environment, and tzset makes the C
    // library take it up.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Invalid UTF-8 becomes replacement characters here, so the parsers get text whatever the
    // bytes are.
    const QString xml = QString::fromUtf8(Fuzz::bytes(data, size));

    if (const auto catalog = parsedOrNothing(AutopiterReader::parseCatalog, xml)) {
        const auto again = parsedOrNothing(AutopiterReader::parseCatalog, catalogAnswer(*catalog));
        // A rebuilt answer that is refused leaves again empty, which fails the check just as
        // differing records do.
        Fuzz::require(again && *again == *catalog, "catalog items written back read the same");
    }
    if (const auto prices = parsedOrNothing(AutopiterReader::parsePrices, xml)) {
        for (const AutopiterPriceItem& item : *prices)
            Fuzz::require(!item.detailUID.isEmpty() && !item.currency.isEmpty(),
                          "a price item has its uid and currency");
        const auto again = parsedOrNothing(AutopiterReader::parsePrices, priceAnswer(*prices));
        Fuzz::require(again && *again == *prices, "price items written back read the same");
    }
    return 0;
}
