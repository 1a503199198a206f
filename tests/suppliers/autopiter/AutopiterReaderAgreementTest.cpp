/*
 * Runs a table of XML answers through two readings of the same bytes, AutopiterReader and a strict
 * UTF-8 decode followed by AutopiterStreamReader, and demands equal items and equal error texts.
 * Every reading goes through outcomeOf, which turns a thrown AutopiterError into a value, so that
 * a failure is compared like any other result. A row also states whether the quick path has to
 * take the answer, and quickCatalog and quickPrices must both confirm it.
 */
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterReader.h"
#include "suppliers/autopiter/AutopiterStreamReader.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>
#include <optional>

// From AutopiterReaderTest.cpp: readable records in QCOMPARE failures.
char* toString(const AutopiterCatalogItem& item);
// QCOMPARE finds this overload by the argument's type, so it has to be declared at global scope
// before the comparisons. The definition is in the other test file, so both files must be linked
// into one program.
char* toString(const AutopiterPriceItem& item);

namespace {

// The bytes stay undecoded, because the encoding is part of what the two readings have to agree
// on.
QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(KORVALA_TEST_FIXTURES "/") + QLatin1String(name));
    // qFatal ends the program, so a missing fixture cannot pass on as an empty answer.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// What a reading gives: the items, or the error's text.
template<typename Record> struct Outcome {
    QList<Record> items;
    // Stays empty when the reading returned, which tells a failed reading from one that found no
    // items.
    QString error;
};

// The record type comes from the list that the callable returns. Exceptions other than
// AutopiterError pass through and are not turned into an outcome.
template<typename Read> auto outcomeOf(Read read) -> Outcome<typename decltype(read())::value_type>
{
    try {
        return {read(), {}};
    } catch (const AutopiterError& error) {
        return {{}, error.description()};
    }
}

// The answer as the stream parser was always given it: decoded strictly, then as UTF-8 again.
QByteArray reencoded(const QByteArray& answer)
{
    // Stateless makes a sequence cut off at the end of the input an error; otherwise the decoder
    // would hold it back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion to QString does the work. With auto here,
    // hasError() would be asked before anything was decoded.
    const QString text = decoder.decode(answer);
    return decoder.hasError() ? QByteArray() : text.toUtf8();
}

// "<Name>n" has to occur in both items, since withNames replaces exactly that text.
const QByteArray catalogItem =
    "<SearchCatalogModel><ArticleId>7</ArticleId><Name>n</Name></SearchCatalogModel>";
const QByteArray priceItem = "<PriceSearchModel><DetailUid>u</DetailUid><SalePrice>1.5</SalePrice>"
                             "<Name>n</Name></PriceSearchModel>";

// Both items with their name element holding the given text, in a root.
QByteArray withNames(const QByteArray& text)
{
    // replace() changes its array in place, so it works on copies and leaves the shared items as
    // they are. For "a & b" the element becomes <Name>a & b</Name>.
    return "<r>" + QByteArray(priceItem).replace("<Name>n", "<Name>" + text) +
           QByteArray(catalogItem).replace("<Name>n", "<Name>" + text) + "</r>";
}

} // namespace

// The fast reader gives what the stream parser gives, items or error, for every answer: it reads the
// ordinary ones itself and leaves the rest, above all what pugixml is more lenient about, to the stream
// parser. Each answer is read both as a catalog and as a price list; ITEM stands for the item element.
class AutopiterReaderAgreementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agreesWithTheStreamParser_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("readQuickly");

        QTest::addRow("catalog fixture") << fixtureBytes("find-catalog.xml") << true;
        QTest::addRow("price fixture") << fixtureBytes("get-price-id.xml") << true;
        // A carriage return written as &#13; survives, while a literal one would be normalized.
        // Inside CDATA, &amp; stays five plain characters.
        QTest::addRow("entities, character references, CDATA and nesting")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"s\"><soap:Body>"
                   "<PriceSearchModel><DetailUid> u&#13;&#x41;&amp;&lt;&gt;&quot;&apos; </DetailUid>"
                   "<SalePrice>2</SalePrice><Name><![CDATA[a < b]]> tail</Name><Number>x<i>in</i></Number>"
                   "<CatalogName>ab</CatalogName></PriceSearchModel>"
                   "<SearchCatalogModel><ArticleId>1</ArticleId><Name>a <![CDATA[&amp;]]> b</Name>"
                   "</SearchCatalogModel></soap:Body></soap:Envelope>")
            << true;
        QTest::addRow("Unicode space trimmed, line ends normalized")
            << QByteArray("<r>\r\n<PriceSearchModel>\r\n <DetailUid>\u00a0\u3000u\r\nv\u2029</DetailUid>"
                          "<SalePrice>\t3\r</SalePrice><Name>\U0001F600</Name></PriceSearchModel>"
                          "<SearchCatalogModel><ArticleId>\u20037\u00a0</ArticleId></SearchCatalogModel></r>")
            << true;
        // The outer price item has neither id nor price of its own; the inner one has both.
        QTest::addRow("item inside an item, text between items")
            << "<r>loose<PriceSearchModel><Name>outer</Name><x><PriceSearchModel><DetailUid>i</DetailUid>"
               "<SalePrice>1</SalePrice></PriceSearchModel>after</x></PriceSearchModel>" +
                   catalogItem + "</r>"
            << true;
        // Neither a: nor b: is declared, which breaks the namespace rules but not XML's own
        // syntax.
        QTest::addRow("declaration, standalone, prefixes")
            << "<?xml version=\"1.0\" standalone=\"yes\" ?><a:r b:c=\"1\">" + priceItem + catalogItem +
                   "</a:r>"
            << true;

        // The rows from here on must be left to the stream parser, apart from the empty namespace
        // declaration below. Here &id; stands for 5 in the id and the price alike.
        QTest::addRow("DOCTYPE with an entity the stream parser expands")
            << QByteArray(
                   "<!DOCTYPE r [<!ENTITY id \"5\">]><r><SearchCatalogModel><ArticleId>&id;</ArticleId>"
                   "</SearchCatalogModel><PriceSearchModel><DetailUid>&id;</DetailUid><SalePrice>&id;"
                   "</SalePrice></PriceSearchModel></r>")
            << false;
        QTest::addRow("comment inside a text") << withNames("a<!-- c -->b") << false;
        QTest::addRow("two dashes inside a comment")
            << "<r><!-- a -- b -->" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("processing instruction") << "<r><?pi x?>" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("attribute twice") << "<r a=\"1\" a=\"2\">" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("< in an attribute value") << "<r a=\"<\">" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("empty namespace declaration")
            << "<r xmlns:p=\"\" xmlns:xml=\"x\">" + priceItem + catalogItem + "</r>" << true;
        QTest::addRow("bare ampersand") << withNames("a & b") << false;
        QTest::addRow("undeclared entity") << withNames("&nbsp;") << false;
        QTest::addRow("reference to a character XML forbids") << withNames("&#1;") << false;
        QTest::addRow("control character") << withNames("\x01") << false;
        QTest::addRow("noncharacter U+FFFF") << withNames("\xEF\xBF\xBF") << false;
        QTest::addRow("U+FEFF inside a text") << withNames("a\xEF\xBB\xBF") << false;
        QTest::addRow("]]> in text") << withNames("]]>") << false;
        QTest::addRow("text after the root") << "<r>" + priceItem + catalogItem + "</r>tail" << false;
        // The zero byte is appended as an array of its own, because one inside a literal would end
        // the text there.
        QTest::addRow("NUL byte after the root")
            << "<r>" + priceItem + catalogItem + "</r>" + QByteArray(1, '\0') << false;
        QTest::addRow("second root") << "<r>" + priceItem + catalogItem + "</r><r/>" << false;
        QTest::addRow("items without a root") << priceItem + catalogItem << false;
        // The bytes are UTF-8 in spite of the declaration, so a reading that obeyed it would
        // garble the name.
        QTest::addRow("declared in another encoding")
            << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + withNames("Фильтр") << false;
        QTest::addRow("declaration after white space")
            << "\n<?xml version=\"1.0\"?><r>" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("byte-order mark") << "\xEF\xBB\xBF<r>" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("two CDATA sections with space between")
            << QByteArray(
                   "<r><PriceSearchModel><DetailUid><![CDATA[a]]> <![CDATA[b]]></DetailUid><SalePrice>1"
                   "</SalePrice></PriceSearchModel><SearchCatalogModel><ArticleId>1</ArticleId><Name>"
                   "<![CDATA[a]]> <![CDATA[b]]></Name></SearchCatalogModel></r>")
            << false;
        QTest::addRow("non-ASCII element name")
            << "<r><Имя>x</Имя>" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("unclosed element") << "<r>" + priceItem + catalogItem << false;
        // C0 AF is an overlong form, which strict UTF-8 forbids, so reencoded() gives a null
        // array.
        QTest::addRow("not UTF-8") << "<r>\xC0\xAF" + priceItem + catalogItem + "</r>" << false;
        QTest::addRow("empty answer") << QByteArray() << false;
    }

    void agreesWithTheStreamParser()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, readQuickly);

        const auto catalog = outcomeOf([&] { return AutopiterReader::readCatalog(answer); });
        // A null array for a nonempty answer means that decoding failed, and the error is thrown
        // here, before the stream parser. An empty answer goes on to the parser, whose own error
        // then counts.
        const auto catalogByStream = outcomeOf([&] {
            const QByteArray utf8 = reencoded(answer);
            if (utf8.isNull() && !answer.isEmpty())
                throw AutopiterError::invalidSOAPResponse(QStringLiteral("FindCatalog"));
            return AutopiterStreamReader::parseCatalog(utf8);
        });
        // Errors are compared first, so that a failure on one side shows its text and not just
        // missing items.
        QCOMPARE(catalog.error, catalogByStream.error);
        QCOMPARE(catalog.items, catalogByStream.items);

        const auto prices = outcomeOf([&] { return AutopiterReader::readPrices(answer); });
        // Same path as for the catalog, but the error names the other operation, and its text must
        // match that of readPrices.
        const auto pricesByStream = outcomeOf([&] {
            const QByteArray utf8 = reencoded(answer);
            if (utf8.isNull() && !answer.isEmpty())
                throw AutopiterError::invalidSOAPResponse(QStringLiteral("GetPriceId"));
            return AutopiterStreamReader::parsePrices(utf8);
        });
        QCOMPARE(prices.error, pricesByStream.error);
        QCOMPARE(prices.items, pricesByStream.items);

        // The ordinary answers must not all end up with the stream parser, where agreeing is no feat.
        QCOMPARE(AutopiterReader::quickCatalog(answer).has_value(), readQuickly);
        QCOMPARE(AutopiterReader::quickPrices(answer).has_value(), readQuickly);
        // One kind of item is enough, since an answer may hold just one; with none at all, two
        // empty lists would agree about nothing.
        if (readQuickly)
            QVERIFY(!catalog.items.isEmpty() || !prices.items.isEmpty());
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
KORVALA_TEST(AutopiterReaderAgreementTest)
#include "AutopiterReaderAgreementTest.moc"
