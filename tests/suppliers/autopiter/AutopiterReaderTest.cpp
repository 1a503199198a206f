/*
 * Checks how AutopiterReader::parseCatalog and parsePrices turn answers, given here as decoded
 * text, into records. Two tests read whole fixtures; the table-driven ones vary one field or one
 * arrangement of elements at a time, with priceAnswer building a one-item answer and onlyItem
 * taking its record. Further tests require malformed XML to throw an AutopiterError and the
 * records' equality and hash to cover every field. Dates are read in the device's time zone, so
 * the tests that compare them set TZ before parsing. The global toString overloads defined here
 * also serve the documents test, which only declares them.
 */
#include "suppliers/autopiter/AutopiterReader.h"

#include "model/ReferenceTime.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>
#include <functional>
#include <limits>

// Readable records in QCOMPARE failures.
char* toString(const AutopiterCatalogItem& item)
{
    // The four strings go in through one call of arg, which fills their places in a single pass,
    // so a "%1" inside a name is not taken for a marker. A missing rating prints as a dash: {77,
    // "", "", "W914/2", -}.
    const QString text = QStringLiteral("{%1, \"%2\", \"%3\", \"%4\", %5}")
                             .arg(item.articleID)
                             .arg(item.catalogName, item.name, item.number,
                                  item.salesRating ? QString::number(*item.salesRating) : u"-"_qs);
    // QTest frees the returned text with delete[], so it has to be allocated by qstrdup and not
    // point into a temporary.
    return qstrdup(text.toUtf8().constData());
}

char* toString(const AutopiterPriceItem& item)
{
    // Formats an optional field, with a dash for an absent one. Strings get quotes, so a present
    // but empty string shows as "" and not as absent. Other numbers, whole ones too, are printed
    // as doubles with 17 digits, enough to tell any two different doubles apart. The decltype does
    // not evaluate its operand, so choosing the branch never dereferences an empty optional.
    const auto optional = [](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return value ? u'"' + *value + u'"' : u"-"_qs;
        else if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, Decimal>)
            return value ? value->toString() : u"-"_qs;
        else
            return value ? QString::number(*value, 'g', 17) : u"-"_qs;
    };
    const QStringList fields{
        item.detailUID,
        optional(item.sellerID),
        item.number,
        optional(item.shortNumber),
        item.catalogName,
        item.name,
        optional(item.availableQuantity),
        optional(item.minimumQuantity),
        item.salePrice.toString(),
        optional(item.daysSupply),
        optional(item.deliveryDate),
        optional(item.region),
        optional(item.successfulOrdersPercent),
        item.currency,
    };
    return qstrdup(('{' + fields.join(u", ") + '}').toUtf8().constData());
}

namespace {

// Decodes the file as UTF-8, because the parse functions tested here take text. A missing file
// ends the run through qFatal, since a function that returns a value cannot use the QTest macros.
QString fixture(const char* name)
{
    QFile file(QStringLiteral(KORVALA_TEST_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

// A GetPriceId answer whose one item holds the given child elements besides a valid id and price.
QString priceAnswer(const QString& children)
{
    // The id and the price are there because an item without them is skipped, and onlyItem would
    // then end the run. The children are inserted unescaped, so a row has to write > as &gt; if it
    // wants an entity, and it can add elements of its own.
    return QStringLiteral(
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<GetPriceIdResponse xmlns=\"http://www.autopiter.ru/\"><GetPriceIdResult>"
               "<PriceSearchModel><DetailUid>u1</DetailUid><SalePrice>1</SalePrice>%1"
               "</PriceSearchModel></GetPriceIdResult></GetPriceIdResponse></soap:Body>"
               "</soap:Envelope>")
        .arg(children);
}

// Takes the single record of an answer. Any other count ends the run, so a test of an optional
// field also proves that an unreadable value does not cost the whole item.
AutopiterPriceItem onlyItem(const QString& xml)
{
    const QList<AutopiterPriceItem> items = AutopiterReader::parsePrices(xml);
    if (items.size() != 1)
        qFatal("expected one price item, got %lld", qlonglong(items.size()));
    return items.first();
}

// The seconds that a wall-clock time of UTC+5 (Chelyabinsk) stands for.
double chelyabinskTime(int year, int month, int day, int hour, int minute, int second)
{
    // Uses a fixed offset of 18000 seconds and not the device's zone, so the expected value does
    // not depend on the TZ setting the parser reads. For example, 10:30 here is 05:30 UTC.
    return ReferenceTime::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(5 * 3600)));
}

// Runs the rest of a test with the device in Chelyabinsk's time zone, so that a date read in UTC
// instead of local time shows.
[[nodiscard]] auto deviceInChelyabinsk()
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether TZ was
    // set is kept separately. Both have to be read before TZ is overwritten.
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Yekaterinburg");
    // The saved values are captured by copy, as the guard outlives this function. The caller must
    // keep the guard in a named variable; a discarded one would restore TZ at once, before
    // anything is parsed.
    return qScopeGuard([saved, hadZone] {
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
    });
}

} // namespace

// QTest runs each private slot as a test of its own, and one with a _data partner once for each
// row of it.
class AutopiterReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsCatalogItemsAndSkipsThoseWithoutAnIntegerArticleId()
    {
        // Elements an item lacks read as empty strings, and a missing rating as an absent value
        // rather than zero. The third id is the smallest a qint64 holds and must still count as an
        // integer. The list comparison also fixes the order of the records.
        const QList<AutopiterCatalogItem> expected{
            {5204817, u"MANN-FILTER"_qs, u"Фильтр масляный & прокладка"_qs, u"W 914/2"_qs, 87},
            {77, QString(), QString(), u"W914/2"_qs, std::nullopt},
            {std::numeric_limits<qint64>::min(), u"BOSCH"_qs, QString(), QString(), std::nullopt},
        };
        QCOMPARE(AutopiterReader::parseCatalog(fixture("find-catalog.xml")), expected);
    }

    void readsPriceItemsAndSkipsThoseWithoutIdOrPrice()
    {
        // Has to come before the parsing, since the delivery date below is expected in UTC+5. The
        // guard puts TZ back at the end of the slot, also when QCOMPARE leaves it early.
        const auto guard = deviceInChelyabinsk();
        AutopiterPriceItem full;
        full.detailUID = u"d41d8cd9-0001"_qs;
        full.sellerID = 3021;
        full.number = u"W 914/2"_qs;
        full.shortNumber = u"W9142"_qs;
        full.catalogName = u"MANN-FILTER"_qs;
        full.name = u"Фильтр масляный"_qs;
        full.availableQuantity = 12;
        full.minimumQuantity = 2;
        // Built from text because 512.4 has no exact double; the comparison is meant to be exact.
        full.salePrice = *Decimal::fromString(u"512.4");
        full.daysSupply = 3;
        full.deliveryDate = chelyabinskTime(2024, 5, 6, 10, 30, 0);
        full.region = u"Челябинск"_qs;
        full.successfulOrdersPercent = *Decimal::fromString(u"97.5");
        full.currency = u"РУБ"_qs;

        // Price 0 is a price; the rest of this item does not convert and stays absent or default.
        AutopiterPriceItem sparse;
        sparse.detailUID = u"d41d8cd9-0002"_qs;
        sparse.salePrice = Decimal();

        const QList<AutopiterPriceItem> expected{full, sparse};
        QCOMPARE(AutopiterReader::parsePrices(fixture("get-price-id.xml")), expected);
    }

    // The expected optional is empty wherever the text must be refused as a whole. No row accepts
    // just the leading digits: "12a" is absent, not 12.
    void convertsIntegersStrictly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::addRow("plain") << "12" << std::optional<qint64>(12);
        QTest::addRow("plus sign") << "+7" << std::optional<qint64>(7);
        QTest::addRow("minus sign") << "-3" << std::optional<qint64>(-3);
        QTest::addRow("trimmed first") << " \n 40 \t" << std::optional<qint64>(40);
        // The two rows at the limit show that 2^63 - 1 is read exactly, while one more is absent
        // and neither wraps around nor stops at the maximum.
        QTest::addRow("largest") << "9223372036854775807"
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::addRow("one past largest") << "9223372036854775808" << std::optional<qint64>();
        // Reaches the conversion as ">10", because the parser has decoded the entity by then.
        QTest::addRow("greater-than sign") << "&gt;10" << std::optional<qint64>();
        QTest::addRow("space inside") << "1 000" << std::optional<qint64>();
        QTest::addRow("decimal point") << "5.0" << std::optional<qint64>();
        QTest::addRow("sign alone") << "-" << std::optional<qint64>();
        QTest::addRow("two signs") << "+-1" << std::optional<qint64>();
        QTest::addRow("letter after digits") << "12a" << std::optional<qint64>();
        // Arabic-Indic digits for 12. They count as digits in Unicode, but only 0 to 9 are
        // accepted.
        QTest::addRow("non-ASCII digits") << "١٢" << std::optional<qint64>();
    }

    void convertsIntegersStrictly()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        // Sent through one integer element in an otherwise valid item. Text that does not convert
        // leaves the field absent and the item in place.
        const AutopiterPriceItem item =
            onlyItem(priceAnswer(u"<NumberOfAvailable>"_qs + text + u"</NumberOfAvailable>"_qs));
        QCOMPARE(item.availableQuantity, expected);
    }

    // Both columns are text, so the comparison sees the decimal as printed and no rounding of a
    // double can hide a difference.
    void convertsDecimalsExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::addRow("fraction") << "97.5"
                                  << "97.5";
        // This has 17 significant digits, more than the 15 a double is sure to keep.
        QTest::addRow("many digits kept exactly") << "1234567.8912345678"
                                                  << "1234567.8912345678";
        // The value prints in its shortest form, so the zeros of the source text are not kept.
        QTest::addRow("trailing zeros") << "100.00"
                                        << "100";
        QTest::addRow("negative") << "-5"
                                  << "-5";
        // A comma is accepted neither as decimal sign nor as grouping, and the number is not read
        // up to it: "97,5" is absent, not 97.
        QTest::addRow("decimal comma") << "97,5"
                                       << "";
        QTest::addRow("grouping") << "1,000.5"
                                  << "";
        QTest::addRow("word") << "n/a"
                              << "";
    }

    void convertsDecimalsExactly()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const AutopiterPriceItem item =
            onlyItem(priceAnswer(u"<SuccessfulOrdersProcent>"_qs + text + u"</SuccessfulOrdersProcent>"_qs));
        // An absent value becomes a null QString, which compares equal to the empty text of the
        // expected column.
        QCOMPARE(item.successfulOrdersPercent ? item.successfulOrdersPercent->toString() : QString(),
                 expected);
    }

    // Exactly one shape is accepted, yyyy-MM-ddTHH:mm:ss without a zone, and anything else leaves
    // the date absent. The rows keep to 2024, when Asia/Yekaterinburg was at UTC+5 all year as
    // chelyabinskTime assumes; for a year with another offset the two would disagree.
    void readsDeliveryDateAsLocalTimeOfOneShape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addRow("local time") << "2024-05-06T10:30:15"
                                    << std::optional<double>(chelyabinskTime(2024, 5, 6, 10, 30, 15));
        // This is 18:59:59 UTC on the same day, so reading the text as UTC would be five hours
        // off.
        QTest::addRow("around midnight")
            << "2024-12-31T23:59:59" << std::optional<double>(chelyabinskTime(2024, 12, 31, 23, 59, 59));
        QTest::addRow("zone suffix Z") << "2024-05-06T10:30:15Z" << std::optional<double>();
        // Refused although +05:00 is the very offset of the device in this test: the shape
        // decides, not the moment it names.
        QTest::addRow("zone offset") << "2024-05-06T10:30:15+05:00" << std::optional<double>();
        QTest::addRow("fractional seconds") << "2024-05-06T10:30:15.250" << std::optional<double>();
        QTest::addRow("date only") << "2024-05-06" << std::optional<double>();
        QTest::addRow("no seconds") << "2024-05-06T10:30" << std::optional<double>();
        QTest::addRow("space for T") << "2024-05-06 10:30:15" << std::optional<double>();
        QTest::addRow("impossible day") << "2024-02-30T10:30:15" << std::optional<double>();
        // ISO 8601 has used 24:00:00 for the end of a day, but here it is no valid hour and does
        // not roll over into the next day.
        QTest::addRow("impossible hour") << "2024-05-06T24:00:00" << std::optional<double>();
        // Has the same 19 characters and separators as a valid date, and a plain integer
        // conversion would take "+024" for 24. Only a check of each digit refuses it.
        QTest::addRow("sign in the year") << "+024-05-06T10:30:15" << std::optional<double>();
        QTest::addRow("non-ASCII digit") << u"2024-05-0\u0666T10:30:15"_qs << std::optional<double>();
    }

    void readsDeliveryDateAsLocalTimeOfOneShape()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        // Set before parsing, because the text names no zone and is read in the device's.
        const auto guard = deviceInChelyabinsk();
        const AutopiterPriceItem item =
            onlyItem(priceAnswer(u"<DeliveryDate>"_qs + text + u"</DeliveryDate>"_qs));
        QCOMPARE(item.deliveryDate, expected);
    }

    void collectsOnlyTheChildrenOfUnprefixedItems_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QList<AutopiterCatalogItem>>("expected");
        // The second item has nothing but an id, so a name or rating carried over from the first
        // would show in its record.
        QTest::addRow("values do not leak into the next item")
            << "<r><SearchCatalogModel><ArticleId>1</ArticleId><Name>A</Name><SalesRating>5</SalesRating>"
               "</SearchCatalogModel><SearchCatalogModel><ArticleId>2</ArticleId></SearchCatalogModel></r>"
            << QList<AutopiterCatalogItem>{{1, {}, u"A"_qs, {}, 5}, {2, {}, {}, {}, std::nullopt}};
        // The number comes before the id in the second item and must still land in its record, so
        // values cannot depend on the order of the elements.
        QTest::addRow("the next item names its children in another order")
            << "<r><SearchCatalogModel><ArticleId>1</ArticleId><Name>A</Name><Number>N1</Number>"
               "</SearchCatalogModel><SearchCatalogModel><Number>N2</Number><ArticleId>2</ArticleId>"
               "</SearchCatalogModel></r>"
            << QList<AutopiterCatalogItem>{{1, {}, u"A"_qs, u"N1"_qs, std::nullopt},
                                           {2, {}, {}, u"N2"_qs, std::nullopt}};
        // "second" replaces "first", but the blank third element does not replace "second": a text
        // that is empty after trimming leaves the earlier value. The item is also the root here
        // and needs no envelope around it.
        QTest::addRow("a later element of the same name wins")
            << "<SearchCatalogModel><ArticleId>1</ArticleId><Name>first</Name><Name>second</Name>"
               "<Name>  </Name></SearchCatalogModel>"
            << QList<AutopiterCatalogItem>{{1, {}, u"second"_qs, {}, std::nullopt}};
        // With the loose text joined on, the id would be "loose 8", which is no integer, and the
        // item would be lost.
        QTest::addRow("text before a child is not part of it")
            << "<SearchCatalogModel>loose <ArticleId>8</ArticleId></SearchCatalogModel>"
            << QList<AutopiterCatalogItem>{{8, {}, {}, {}, std::nullopt}};
        QTest::addRow("text outside items is not collected")
            << "<r><Name>outside</Name><SearchCatalogModel><ArticleId>3</ArticleId></SearchCatalogModel>"
               "<Number>after</Number></r>"
            << QList<AutopiterCatalogItem>{{3, {}, {}, {}, std::nullopt}};
        QTest::addRow("text split by a comment and an entity")
            << "<SearchCatalogModel><ArticleId>4</ArticleId><Name>Фильтр<!-- c --> &quot;A&quot;</Name>"
               "</SearchCatalogModel>"
            << QList<AutopiterCatalogItem>{{4, {}, u"Фильтр \"A\""_qs, {}, std::nullopt}};
        // Elements are matched by their name as written. The prefix makes it another name, even
        // though it is bound to the service's own namespace.
        QTest::addRow("prefixed item element")
            << "<a:SearchCatalogModel xmlns:a=\"http://www.autopiter.ru/\"><ArticleId>5</ArticleId>"
               "</a:SearchCatalogModel>"
            << QList<AutopiterCatalogItem>();
        // The prefixed id is not collected, which leaves the item without one, so it is skipped.
        QTest::addRow("prefixed child element")
            << "<SearchCatalogModel xmlns:a=\"http://www.autopiter.ru/\"><a:ArticleId>6</a:ArticleId>"
               "</SearchCatalogModel>"
            << QList<AutopiterCatalogItem>();
        QTest::addRow("undeclared prefix is no error")
            << "<x:r><SearchCatalogModel><ArticleId>9</ArticleId></SearchCatalogModel></x:r>"
            << QList<AutopiterCatalogItem>{{9, {}, {}, {}, std::nullopt}};
        // A fault is well-formed XML without items, so it gives an empty list and no exception.
        // From this result alone a caller cannot tell it from an answer that found nothing.
        QTest::addRow("SOAP fault")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
               "<faultcode>soap:Server</faultcode><faultstring>Server was unable to process request."
               "</faultstring></soap:Fault></soap:Body></soap:Envelope>"
            << QList<AutopiterCatalogItem>();
    }

    void collectsOnlyTheChildrenOfUnprefixedItems()
    {
        QFETCH(QString, xml);
        QFETCH(QList<AutopiterCatalogItem>, expected);
        QCOMPARE(AutopiterReader::parseCatalog(xml), expected);
    }

    void failsOnMalformedXml_data()
    {
        // Chooses the parser for the row: true for parsePrices, false for parseCatalog.
        QTest::addColumn<bool>("prices");
        QTest::addColumn<QString>("xml");
        // The truncated row depends on the text "12 34" being in this fixture. Without it indexOf
        // gives -1, left(-1) returns the whole document, and the row fails because nothing is
        // malformed.
        const QString good = fixture("find-catalog.xml");
        // Cut inside the fourth item, after two records were built: the answer fails as a whole.
        QTest::addRow("truncated catalog") << false << good.left(good.indexOf(u"12 34"));
        QTest::addRow("tag mismatch")
            << true << u"<PriceSearchModel><DetailUid>u</Name></PriceSearchModel>"_qs;
        QTest::addRow("undeclared entity") << false << u"<r><Name>&nbsp;</Name></r>"_qs;
        QTest::addRow("empty answer") << true << QString();
        // What a proxy or a failing server may send instead of XML. The unclosed br makes </body>
        // a mismatched end tag.
        QTest::addRow("HTML page") << false << u"<html><body><p>Service unavailable<br></body></html>"_qs;
    }

    void failsOnMalformedXml()
    {
        QFETCH(bool, prices);
        QFETCH(QString, xml);
        try {
            if (prices)
                (void)AutopiterReader::parsePrices(xml);
            else
                (void)AutopiterReader::parseCatalog(xml);
            // QFAIL records the failure and returns; it does not throw, so the handler below
            // cannot swallow it.
            QFAIL("malformed XML was accepted");
        } catch (const AutopiterError& error) {
            QCOMPARE(error.kind(), AutopiterError::Kind::invalidSOAPResponse);
            QVERIFY(!error.soapText().isEmpty());
            // The description wraps soapText in a fixed prefix and a full stop. The text itself
            // must therefore not end in a full stop, which the check for ".." below makes sure of.
            QCOMPARE(error.description(), u"Некорректный SOAP-ответ Autopiter: "_qs + error.soapText() + u'.');
            QVERIFY2(!error.description().endsWith(u".."), qPrintable(error.description()));
        }
    }

    void recordsAreEqualAndHashedOverEveryField()
    {
        AutopiterPriceItem base;
        base.detailUID = u"u"_qs;
        base.salePrice = Decimal::fromInteger(10);
        // Each entry changes a single field of the base, so a field left out of the comparison or
        // the hash fails under its own name. Several set an absent optional to zero or to an empty
        // string, which must count as different from absent. A field added to the record needs an
        // entry here, or nothing checks it.
        const QList<std::pair<const char*, std::function<void(AutopiterPriceItem&)>>> changes{
            {"detailUID", [](auto& i) { i.detailUID = u"v"_qs; }},
            {"sellerID", [](auto& i) { i.sellerID = 0; }},
            {"number", [](auto& i) { i.number = u"n"_qs; }},
            {"shortNumber", [](auto& i) { i.shortNumber = QString(); }},
            {"catalogName", [](auto& i) { i.catalogName = u"c"_qs; }},
            {"name", [](auto& i) { i.name = u"n"_qs; }},
            {"availableQuantity", [](auto& i) { i.availableQuantity = 0; }},
            {"minimumQuantity", [](auto& i) { i.minimumQuantity = 0; }},
            {"salePrice", [](auto& i) { i.salePrice = Decimal::fromInteger(11); }},
            {"daysSupply", [](auto& i) { i.daysSupply = 0; }},
            {"deliveryDate", [](auto& i) { i.deliveryDate = 0.0; }},
            {"region", [](auto& i) { i.region = QString(); }},
            {"successfulOrdersPercent", [](auto& i) { i.successfulOrdersPercent = Decimal(); }},
            {"currency", [](auto& i) { i.currency = u"РУБ"_qs; }},
        };
        for (const auto& [field, change] : changes) {
            AutopiterPriceItem changed = base;
            change(changed);
            QVERIFY2(changed != base, field);
            // Both hashes use the same seed, since hashes under different seeds say nothing about
            // each other. Unequal records may share a hash in general; for these fixed values it
            // shows that the field takes part.
            QVERIFY2(qHash(changed, 7) != qHash(base, 7), field);
        }
        // 10.00 and 10 are the same value in different spellings. Equal records must also hash
        // alike, or a QSet or QHash would treat them as two keys.
        AutopiterPriceItem sameValue = base;
        sameValue.salePrice = *Decimal::fromString(u"10.00");
        QCOMPARE(sameValue, base);
        QCOMPARE(qHash(sameValue, 7), qHash(base, 7));

        const AutopiterCatalogItem catalog{1, u"c"_qs, u"n"_qs, u"w"_qs, std::nullopt};
        // Each record differs from the one above in one field, in the order of the fields. Names
        // and numbers differ only in case, so the comparison has to be case-sensitive, and the
        // last sets a rating of 0 against an absent one.
        for (const AutopiterCatalogItem& changed : {AutopiterCatalogItem{2, u"c"_qs, u"n"_qs, u"w"_qs, {}},
                                                    AutopiterCatalogItem{1, u"C"_qs, u"n"_qs, u"w"_qs, {}},
                                                    AutopiterCatalogItem{1, u"c"_qs, u"N"_qs, u"w"_qs, {}},
                                                    AutopiterCatalogItem{1, u"c"_qs, u"n"_qs, u"W"_qs, {}},
                                                    AutopiterCatalogItem{1, u"c"_qs, u"n"_qs, u"w"_qs, 0}}) {
            QVERIFY(changed != catalog);
            QVERIFY(qHash(changed, 7) != qHash(catalog, 7));
        }
    }
};

KORVALA_TEST(AutopiterReaderTest)
#include "AutopiterReaderTest.moc"
