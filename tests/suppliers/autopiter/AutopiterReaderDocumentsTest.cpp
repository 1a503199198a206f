/*
 * Reads hand-written and fixture XML answers through AutopiterReader::readCatalog and readPrices,
 * which take raw bytes, and compares the records or the error text with what is expected. One test
 * holds a table of documents, each with its two expected lists or its reason for failing. The
 * other rewrites the fixture answers without changing their XML meaning and requires equal records
 * from both forms. Because a bad document makes a reader throw, outcomeOf turns both endings into
 * one comparable value. The expected records are built to match the two item constants below, so a
 * change to one needs a change to the other.
 */
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterReader.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

// From AutopiterReaderTest.cpp: readable records in QCOMPARE failures.
char* toString(const AutopiterCatalogItem& item);
char* toString(const AutopiterPriceItem& item);

namespace {

// Gives the bytes undecoded, since the rows below add a byte-order mark and change line ends at
// byte level. A missing file ends the whole run through qFatal, because the QTest macros return
// without a value and so cannot be used in a function that returns one.
QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(KORVALA_TEST_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// What a reading gives: the items, or the error's text.
template<typename Record> struct Outcome {
    QList<Record> items;
    QString error;
};

// Runs one reading and takes the record type from the list it returns. One of the two fields stays
// empty: the error after a success, the items after a failure. Only AutopiterError is caught, and
// one of another kind than invalidSOAPResponse ends the run instead of being compared by its text.
template<typename Read> auto outcomeOf(Read read) -> Outcome<typename decltype(read())::value_type>
{
    try {
        return {read(), {}};
    } catch (const AutopiterError& error) {
        if (error.kind() != AutopiterError::Kind::invalidSOAPResponse)
            qFatal("unexpected error kind");
        return {{}, error.description()};
    }
}

// The expected values in plainPrices and plainCatalog repeat what stands here: 7, u, 1.5 and n.
// withNames looks for the exact text "<Name>n" in both constants, so that spelling has to stay.
const QByteArray catalogItem =
    "<SearchCatalogModel><ArticleId>7</ArticleId><Name>n</Name></SearchCatalogModel>";
const QByteArray priceItem = "<PriceSearchModel><DetailUid>u</DetailUid><SalePrice>1.5</SalePrice>"
                             "<Name>n</Name></PriceSearchModel>";

// Both items with their name element holding the given text, in a root.
QByteArray withNames(const QByteArray& text)
{
    // QByteArray::replace changes its object in place, hence the copies of the constants. Only the
    // opening tag and the n are replaced and the closing tag stays, so "a & b" gives <Name>a &
    // b</Name>. The text goes in unescaped, which lets a row insert markup or broken XML.
    return "<r>" + QByteArray(priceItem).replace("<Name>n", "<Name>" + text) +
           QByteArray(catalogItem).replace("<Name>n", "<Name>" + text) + "</r>";
}

// Fields not set here keep the defaults of the record, which is also what the reader must leave
// for elements an item lacks. salePrice has to be a valid decimal, because the parsed optional is
// dereferenced unchecked.
AutopiterPriceItem price(const QString& detailUID, const char* salePrice, const QString& name = {})
{
    AutopiterPriceItem item;
    item.detailUID = detailUID;
    item.salePrice = *Decimal::fromString(QString::fromLatin1(salePrice));
    item.name = name;
    return item;
}

// The values go by position: article id, catalog name, name, number, sales rating.
AutopiterCatalogItem catalog(qint64 articleID, const QString& name = {})
{
    return {articleID, {}, name, {}, std::nullopt};
}

using Prices = QList<AutopiterPriceItem>;
using Catalog = QList<AutopiterCatalogItem>;

} // namespace

// Documents out of the ordinary: those XML says mean something are read as it says, those that are not
// well-formed (or carry a DOCTYPE, which SOAP forbids) fail as a whole with the reason in the error. Each
// answer is read both as a catalog and as a price list.
class AutopiterReaderDocumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is tried with both readers. A failing row therefore expects both to refuse the
    // document, even where only one kind of item is in it or the flaw lies outside the items.
    void readsWhatXmlAllowsAndRefusesTheRest_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Prices>("prices");
        QTest::addColumn<Catalog>("catalog");
        QTest::addColumn<QString>("error"); // the reason, empty when the answer reads; ACTION the action

        const Prices plainPrices{price(u"u"_qs, "1.5", u"n"_qs)};
        const Catalog plainCatalog{catalog(7, u"n"_qs)};
        // For documents made by withNames, which puts the same text into both items, so one name
        // serves both expected lists.
        const auto names = [](const QString& name) {
            return std::pair(Prices{price(u"u"_qs, "1.5", name)}, Catalog{catalog(7, name)});
        };
        const auto reads = [](const char* row, const QByteArray& answer,
                              const std::pair<Prices, Catalog>& items) {
            QTest::addRow("%s", row) << answer << items.first << items.second << QString();
        };
        // The reason is only the middle of the message; the test adds the prefix and the closing
        // full stop.
        const auto fails = [](const char* row, const QByteArray& answer, const char* reason) {
            QTest::addRow("%s", row) << answer << Prices() << Catalog() << QString::fromUtf8(reason);
        };
        const std::pair plain(plainPrices, plainCatalog);

        // A carriage return written as &#13; survives, since only literal line ends are
        // normalized, while the plain spaces around the id are trimmed. References inside CDATA
        // stay as written, hence "a &amp; b" in the catalog name. The Number with a nested element
        // leaves number at its default.
        AutopiterPriceItem referenced = price(u"u\rA&<>\"'"_qs, "2", u"a < b tail"_qs);
        referenced.catalogName = u"ab"_qs;
        reads("entities, character references, CDATA and nesting",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"s\"><soap:Body>"
              "<PriceSearchModel><DetailUid> u&#13;&#x41;&amp;&lt;&gt;&quot;&apos; </DetailUid>"
              "<SalePrice>2</SalePrice><Name><![CDATA[a < b]]> tail</Name><Number>x<i>in</i></Number>"
              "<CatalogName>ab</CatalogName></PriceSearchModel>"
              "<SearchCatalogModel><ArticleId>1</ArticleId><Name>a <![CDATA[&amp;]]> b</Name>"
              "</SearchCatalogModel></soap:Body></soap:Envelope>",
              {{referenced}, {catalog(1, u"a &amp; b"_qs)}});
        reads("Unicode space trimmed, line ends normalized",
              "<r>\r\n<PriceSearchModel>\r\n <DetailUid>\u00a0\u3000u\r\nv\u2029</DetailUid>"
              "<SalePrice>\t3\r</SalePrice><Name>\U0001F600</Name></PriceSearchModel>"
              "<SearchCatalogModel><ArticleId>\u20037\u00a0</ArticleId></SearchCatalogModel></r>",
              {{price(u"u\nv"_qs, "3", u"\U0001F600"_qs)}, {catalog(7)}});
        // The inner item becomes a record of its own without taking the name "outer". The outer
        // one has no id or price of its own and gives no record.
        reads("item inside an item, text between items",
              "<r>loose<PriceSearchModel><Name>outer</Name><x><PriceSearchModel><DetailUid>i</DetailUid>"
              "<SalePrice>1</SalePrice></PriceSearchModel>after</x></PriceSearchModel>" +
                  catalogItem + "</r>",
              {{price(u"i"_qs, "1")}, plainCatalog});
        reads("declaration, standalone, prefixes",
              "<?xml version=\"1.0\" standalone=\"yes\" ?><a:r b:c=\"1\">" + priceItem + catalogItem +
                  "</a:r>",
              plain);
        reads("declaration in single quotes, encoding in capitals",
              "<?xml version='1.0' encoding='UTF-8'?>" + withNames("n"), plain);
        reads("byte-order mark", "\xEF\xBB\xBF<r>" + priceItem + catalogItem + "</r>", plain);
        reads("comment inside a text", withNames("a<!-- c -->b"), names(u"ab"_qs));
        // The space must survive although it stands alone between two comments: pieces of a text
        // are joined first and trimmed only as a whole.
        reads("white space between two comments inside a text", withNames("a<!--c--> <!--d-->b"),
              names(u"a b"_qs));
        reads("two CDATA sections with space between", withNames("<![CDATA[a]]> <![CDATA[b]]>"),
              names(u"a b"_qs));
        reads("processing instruction", "<r><?pi x?>" + priceItem + catalogItem + "</r>", plain);
        reads("comments and processing instructions around the root",
              "<!-- before --><?pi x?>\n<r>" + priceItem + catalogItem + "</r>\n<!-- after -->\n", plain);
        // A parser that applies the namespace rules would refuse both declarations. Here prefixes
        // are just part of the names.
        reads("empty namespace declaration",
              "<r xmlns:p=\"\" xmlns:xml=\"x\">" + priceItem + catalogItem + "</r>", plain);
        // Decimal 65 is A and hexadecimal 42 is B, however many zeros lead.
        reads("character reference with leading zeros", withNames("&#0000065;&#x0042;"), names(u"AB"_qs));
        // These are the same three bytes as the byte-order mark, which is dropped only at the very
        // start. Here they are neither dropped nor trimmed.
        reads("U+FEFF inside a text is a character like any other", withNames("a\xEF\xBB\xBF"),
              names(u"a\uFEFF"_qs));
        reads("non-ASCII element name", "<r><Имя>x</Имя>" + priceItem + catalogItem + "</r>", plain);

        // Expanding the entity would give complete items with the id 5, so an accepted document
        // would show up as records.
        fails("DOCTYPE with an entity",
              "<!DOCTYPE r [<!ENTITY id \"5\">]><r><SearchCatalogModel><ArticleId>&id;</ArticleId>"
              "</SearchCatalogModel><PriceSearchModel><DetailUid>&id;</DetailUid><SalePrice>&id;"
              "</SalePrice></PriceSearchModel></r>",
              "A SOAP message has no DOCTYPE");
        fails("two dashes inside a comment", "<r><!-- a -- b -->" + priceItem + catalogItem + "</r>",
              "Invalid comment");
        fails("attribute twice", "<r a=\"1\" a=\"2\">" + priceItem + catalogItem + "</r>",
              "Attribute 'a' redefined");
        fails("< in an attribute value", "<r a=\"<\">" + priceItem + catalogItem + "</r>", "Unexpected '<'");
        fails("bare ampersand", withNames("a & b"), "Invalid entity reference");
        fails("undeclared entity", withNames("&nbsp;"), "Entity 'nbsp' not declared");
        fails("reference to a character XML forbids", withNames("&#1;"), "Invalid character reference");
        // The last code point of Unicode is U+10FFFF, one below this.
        fails("reference beyond Unicode", withNames("&#x110000;"), "Invalid character reference");
        fails("control character", withNames("\x01"), "Invalid XML character");
        // The bytes are valid UTF-8, so it is the check of characters, not the decoding, that must
        // refuse them.
        fails("noncharacter U+FFFF", withNames("\xEF\xBF\xBF"), "Invalid XML character");
        fails("]]> in text", withNames("]]>"), "Sequence ']]>' not allowed in content");
        fails("name character XML does not allow", "<r><a\xC3\x97/>" + priceItem + "</r>",
              "Invalid XML name");
        fails("text after the root", "<r>" + priceItem + catalogItem + "</r>tail",
              "Extra content at end of document");
        fails("text before the root", "x<r>" + priceItem + catalogItem + "</r>", "Start tag expected");
        // The NUL is appended as a QByteArray of one byte, since in a string literal it would end
        // the text unnoticed.
        fails("NUL byte after the root", "<r>" + priceItem + catalogItem + "</r>" + QByteArray(1, '\0'),
              "Invalid XML character");
        fails("second root", "<r>" + priceItem + catalogItem + "</r><r/>",
              "Extra content at end of document");
        // The price item is itself the root here, which makes the catalog item extra content.
        fails("items without a root", priceItem + catalogItem, "Extra content at end of document");
        fails("declared in another encoding",
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + withNames("x"),
              "Encoding windows-1251 is unsupported");
        fails("another XML version", "<?xml version=\"1.1\"?>" + withNames("x"), "Unsupported XML version");
        fails("declaration without a version", "<?xml encoding=\"utf-8\"?>" + withNames("x"),
              "Invalid XML declaration");
        fails("declaration after white space",
              "\n<?xml version=\"1.0\"?><r>" + priceItem + catalogItem + "</r>",
              "XML declaration not at start of document");
        fails("unclosed element", "<r>" + priceItem + catalogItem, "Premature end of document");
        // The price item is complete before the cut, yet the price reading must fail too and not
        // return what it has so far.
        fails("answer cut inside a tag", "<r>" + priceItem + "<SearchCatalogMod",
              "Premature end of document");
        fails("tag mismatch", "<r>" + priceItem + "</x>", "Opening and ending tag mismatch");
        fails("empty answer", QByteArray(), "Premature end of document");
        fails("only white space", "\n  \n", "Premature end of document");
        // C0 AF is an overlong form that UTF-8 forbids. The reason expected here is just the name
        // of the action, so it differs between the two readers.
        fails("not UTF-8", "<r>\xC0\xAF" + priceItem + catalogItem + "</r>", "ACTION");
    }

    void readsWhatXmlAllowsAndRefusesTheRest()
    {
        QFETCH(QByteArray, answer);
        QFETCH(Prices, prices);
        QFETCH(Catalog, catalog);
        QFETCH(QString, error);

        // Builds the full message, or an empty string for a row that must read. With the reason
        // "ACTION" and the action "FindCatalog" the message ends in "FindCatalog."; reasons
        // without that word pass through unchanged.
        const auto expectedError = [&](const char* action) {
            return error.isEmpty() ? QString()
                                   : u"Некорректный SOAP-ответ Autopiter: "_qs +
                                         QString(error).replace(u"ACTION"_qs, QLatin1String(action)) + u'.';
        };
        const auto readCatalog = outcomeOf([&] { return AutopiterReader::readCatalog(answer); });
        // The error is compared before the items, so an unexpected failure shows its reason and
        // not just a missing record.
        QCOMPARE(readCatalog.error, expectedError("FindCatalog"));
        QCOMPARE(readCatalog.items, catalog);
        const auto readPrices = outcomeOf([&] { return AutopiterReader::readPrices(answer); });
        QCOMPARE(readPrices.error, expectedError("GetPriceId"));
        QCOMPARE(readPrices.items, prices);
    }

    // The service's own answers written another way XML allows read to the very same records.
    void readsTheSameDocumentWrittenOtherwise_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("rewritten");
        for (const char* name : {"get-price-id.xml", "find-catalog.xml"}) {
            const QByteArray answer = fixtureBytes(name);
            // Splits the answer into what precedes the root, such as the declaration, and the root
            // with all that follows. The fixtures must spell the root's start tag exactly this
            // way.
            const qsizetype rootAt = answer.indexOf("<soap:Envelope");
            QTest::addRow("%s with a byte-order mark", name) << answer << "\xEF\xBB\xBF" + answer;
            QTest::addRow("%s with CRLF line ends", name)
                << answer << QByteArray(answer).replace("\n", "\r\n");
            // The additions go between the declaration and the root, because a declaration that is
            // not at the very start makes the document fail.
            QTest::addRow("%s with comments and white space around the root", name)
                << answer
                << answer.left(rootAt) + "<!-- cached -->\n<?trace id=\"1\"?>" + answer.mid(rootAt) +
                       "\n<!-- end -->\n";
            QTest::addRow("%s without its declaration", name) << answer << answer.mid(rootAt);
            // The catalog fixture has a CDATA section of its own there already.
            if (QByteArrayView(name) == "get-price-id.xml")
                QTest::addRow("%s with its numbers in CDATA, a comment before its brands", name)
                    << answer
                    << QByteArray(answer)
                           .replace("<Number>", "<Number><![CDATA[")
                           .replace("</Number>", "]]></Number>")
                           .replace("<CatalogName>", "<CatalogName><!-- c -->");
        }
    }

    void readsTheSameDocumentWrittenOtherwise()
    {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, rewritten);
        const QList<AutopiterPriceItem> prices = AutopiterReader::readPrices(original);
        const QList<AutopiterCatalogItem> catalog = AutopiterReader::readCatalog(original);
        // Guards against an empty pass: if neither reader found a record in the original, the
        // comparisons below would hold between empty lists.
        QVERIFY(!prices.isEmpty() || !catalog.isEmpty());
        QCOMPARE(AutopiterReader::readPrices(rewritten), prices);
        QCOMPARE(AutopiterReader::readCatalog(rewritten), catalog);
    }
};

KORVALA_TEST(AutopiterReaderDocumentsTest)
#include "AutopiterReaderDocumentsTest.moc"
