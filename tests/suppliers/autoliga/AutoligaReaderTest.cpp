/*
 * Runs byte answers through AutoligaReader::readAnswer, and mostly on through
 * AutoligaOfferConverter::makeOffers, and compares the rows, offers, exceptions and log lines that
 * come out. The small helpers build JSON bodies and flatten offers into text, so that data-driven
 * cases can be short tables of input and expected string. Each slot builds its own input and
 * shares nothing with the others except the constant time stamp. Where log lines are checked, a
 * PortalLogCapture has to exist before the answer is parsed.
 */
#include "suppliers/autoliga/AutoligaReader.h"

#include "PortalLogCapture.h"
#include "suppliers/autoliga/AutoligaOfferConverter.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/PortalJsonError.h"
#include "suppliers/autoliga/PortalRow.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The fraction .5 is exact in binary, so the value can pass through a double and be compared for
// equality without rounding.
constexpr double stamp = 1000.5;

// The offers the converter makes of the rows the reader read, as a search does.
QList<SupplierOffer> parseOffers(const QByteArray& body, double updatedAt)
{
    // Only the rows go on to the converter; the identities in the same answer are dropped here.
    // Exceptions from the reader pass through to the calling test.
    return AutoligaOfferConverter::makeOffers(AutoligaReader::readAnswer(body).rows, updatedAt);
}

QByteArray answerWithRows(const QByteArray& rows)
{
    // The rows are spliced in as raw text and not parsed first, so a caller can also pass a list
    // or null to test the shape checks.
    return R"({"data": {"rows": )" + rows + "}}";
}

// One row that makes an offer, with the members of the patch replacing or adding to its own; a null in
// the patch removes the member (a missing member and a null read the same).
QByteArray answerWithRow(const QByteArray& patch)
{
    // The base row has no stock, minimum, style or hash, so those values appear in an offer only
    // when a patch adds them.
    QJsonObject row{{"id", "1"},        {"article", "OC90"}, {"brand", "MAHLE"},
                    {"name", "Фильтр"}, {"price", "100"},    {"term", 2}};
    // A patch that is not a JSON object parses to an empty one, and the case would then silently
    // test the unpatched row.
    const QJsonObject overrides = QJsonDocument::fromJson(patch).object();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().isNull())
            row.remove(it.key());
        else
            row.insert(it.key(), it.value());
    }
    return answerWithRows("{\"g\": [" + QJsonDocument(row).toJson(QJsonDocument::Compact) + "]}");
}

// A patch setting the row's style text. (Built, not written as a raw literal: moc misreads a "#" inside
// raw string literals.)
QByteArray styled(const char* cssRule)
{
    // Passing the rule through QJsonDocument also escapes any character that JSON needs escaped.
    return QJsonDocument(QJsonObject{{"cssRule", cssRule}}).toJson(QJsonDocument::Compact);
}

QString describeOptional(const std::optional<QString>& value)
{
    // The marker keeps an absent value apart from a present but empty string.
    return value.value_or(QStringLiteral("<none>"));
}

QString describeOptional(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("<none>");
}

// Turns one field into text so that a table column can name it. A misspelt field gives a text that
// matches no expected value, so the case fails and shows the name.
QString offerField(const SupplierOffer& offer, const QString& field)
{
    if (field == u"price")
        return offer.price.toString();
    if (field == u"delivery")
        return describeOptional(offer.deliveryDescription);
    if (field == u"available")
        return describeOptional(offer.availableQuantity);
    if (field == u"minimum")
        return describeOptional(offer.minimumQuantity);
    if (field == u"name")
        return offer.name;
    if (field == u"article")
        return offer.article;
    if (field == u"colour")
        return describeOptional(offer.rowHighlightColor);
    return QStringLiteral("unknown field ") + field;
}

QStringList offerKeys(const QList<SupplierOffer>& offers)
{
    QStringList keys;
    for (const SupplierOffer& offer : offers)
        keys.append(offer.supplierOfferKey);
    return keys;
}

// Comparing JSON text makes a failed QCOMPARE print both offers; the offers themselves are
// compared with == afterwards.
QByteArray compact(const SupplierOffer& offer)
{
    return QJsonDocument(offer.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

// QtTest runs each private slot as a test and takes the cases for a slot from the slot of the same
// name ending in _data. The column names there must match the QFETCH variable names here, because
// they are looked up by name at run time.
class AutoligaReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsOffersInGroupOrder()
    {
        QFile file(QStringLiteral(KORVALA_TEST_FIXTURES "/search-answer.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<SupplierOffer> offers = parseOffers(file.readAll(), stamp);

        // The three expected offers build on each other: own starts as a copy of analog, and
        // ownWithoutID as a copy of own. A value changed in an earlier one therefore reaches the
        // later ones unless they set it again.
        SupplierOffer analog;
        analog.supplierID = QStringLiteral("autoliga");
        analog.supplierName = QStringLiteral("Автолига");
        analog.supplierOfferKey = QStringLiteral("portal-selection:A-7");
        analog.brand = QStringLiteral("MANN");
        analog.article = QStringLiteral("W 712/73");
        analog.name = QStringLiteral("Масляный фильтр");
        analog.price = *Decimal::fromString(u"450.5");
        analog.currency = QStringLiteral("RUB");
        analog.deliveryDescription = QStringLiteral("0 дн.");
        analog.updatedAt = stamp;
        analog.rowHighlightColor = QStringLiteral("#FFEEAA77");
        // Each part is preceded by its length in UTF-8 bytes: 2:m7, 10:Склад (five letters of two
        // bytes), 1:0, 8:W 712/73, 4:MANN.
        analog.portalIdentityKey = QStringLiteral("2:m710:Склад1:08:W 712/734:MANN");
        // Four details are absent, and each is written as the nine-byte text <missing> so that the
        // number of parts stays the same.
        analog.portalIdentityMetadata = QStringLiteral("9:<missing>9:<missing>9:<missing>9:<missing>");
        analog.portalIdentityUniqueInResponse = true;

        SupplierOffer own = analog;
        own.supplierOfferKey = QStringLiteral("portal-selection:501");
        own.brand = QStringLiteral("MAHLE");
        own.article = QStringLiteral("OC90");
        own.name = QStringLiteral("Фильтр масляный");
        own.price = *Decimal::fromString(u"512.4");
        own.availableQuantity = 14;
        own.minimumQuantity = 1;
        own.deliveryDescription = QStringLiteral("2 дн.");
        own.rowHighlightColor = QStringLiteral("#FFEEAA");
        // Splits into 5:h-501, 16:Автолига, 1:1, 4:OC90 and 5:MAHLE.
        own.portalIdentityKey = QStringLiteral("5:h-50116:Автолига1:14:OC905:MAHLE");
        // The name takes 29 bytes: 12 for the first word, 1 for the space and 16 for the second.
        // The parts 1:1, 1:3 and 1:0 follow.
        own.portalIdentityMetadata = QStringLiteral("29:Фильтр масляный1:11:31:0");

        SupplierOffer ownWithoutID = own;
        // A row without an id is keyed by its group and its position counted from zero, so this is
        // the second row of the group own.
        ownWithoutID.supplierOfferKey = QStringLiteral("portal-selection:own:1");
        ownWithoutID.name = QStringLiteral("Фильтр");
        ownWithoutID.price = Decimal::fromInteger(498);
        ownWithoutID.availableQuantity.reset();
        ownWithoutID.minimumQuantity.reset();
        ownWithoutID.deliveryDescription = QStringLiteral("5 дн.");
        ownWithoutID.rowHighlightColor.reset();
        // Without an identity key there are no details either, and the offer is not marked unique.
        ownWithoutID.portalIdentityKey.reset();
        ownWithoutID.portalIdentityMetadata.reset();
        ownWithoutID.portalIdentityUniqueInResponse = false;

        const QList<SupplierOffer> expected{analog, own, ownWithoutID};
        // QCOMPARE leaves the slot on failure, so the loop below cannot index past the end of a
        // shorter list.
        QCOMPARE(offers.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(compact(offers[i]), compact(expected[i]));
        QVERIFY(offers == expected);
    }

    // The first row of a selection is a record even when it makes no offer; its repeat is none, and what
    // the tracker compares counts every row.
    void readsTheFirstRowOfEachSelection()
    {
        // The number 9 and the text "9" name the same selection, so the second row is a repeat
        // although its price and term are valid. The third row has no id and falls back to its
        // position.
        const QByteArray body = answerWithRows(
            R"({"g": [{"id": 9, "article": "OC90", "brand": "MAHLE", "price": "0", "term": "x",)"
            R"( "amountNum": 3, "minimumQuantity": "-2", "cssRule": "background:#abc",)"
            R"( "hash": "h", "providerName": "P", "isWarehouse": false},)"
            R"( {"id": "9", "article": "OC90", "brand": "MAHLE", "price": 5, "term": 1,)"
            R"( "hash": "h", "providerName": "P", "isWarehouse": false},)"
            R"( {"name": ["n"], "description": 7, "price": "12.50 руб."}]})");
        const AutoligaReader::Answer answer = AutoligaReader::readAnswer(body);

        AutoligaPortalRow first;
        first.selectionID = QStringLiteral("9");
        first.article = QStringLiteral("OC90");
        first.brand = QStringLiteral("MAHLE");
        // A zero price is still read into the row; it is the converter that makes no offer of it.
        // The term "x" is not a number, so no term is expected in the record.
        first.price = Decimal::fromString(u"0");
        first.available = 3;
        // The reader keeps a negative minimum as sent.
        first.minimumQuantity = -2;
        first.colour = QStringLiteral("#ABC");
        // The parts are 1:h, 1:P, 1:0, 4:OC90 and 5:MAHLE; the JSON false of isWarehouse is
        // written as 0.
        first.identityKey = QStringLiteral("1:h1:P1:04:OC905:MAHLE");
        first.identityDetails = QStringLiteral("9:<missing>9:<missing>9:<missing>9:<missing>");
        AutoligaPortalRow positional;
        // The position counts the repeated row too, which is why the third row is g:2 and not g:1.
        // Its name is a list and is ignored, while the number 7 in its description becomes text.
        positional.selectionID = QStringLiteral("g:2");
        positional.description = QStringLiteral("7");
        positional.price = Decimal::fromString(u"12.50");
        QCOMPARE(answer.rows.size(), 2);
        QVERIFY(answer.rows[0] == first);
        QVERIFY(answer.rows[1] == positional);

        // All three rows are counted, two of them have an identity, and those two fall into one
        // group because their identity parts are equal.
        QCOMPARE(answer.identities.snapshot.rowCount, 3);
        QCOMPARE(answer.identities.usable, 2);
        QCOMPARE(answer.identities.snapshot.groups.value(*first.identityKey).size(), 2);
        // The first row has a zero price, and the positional one has no article, brand or term, so
        // neither becomes an offer.
        QVERIFY(AutoligaOfferConverter::makeOffers(answer.rows, stamp).isEmpty());
    }

    // Each body is valid JSON with the wrong structure: the top level, data and rows must all be
    // objects. An empty list is refused as rows, whereas an empty object is accepted, as
    // writesTheSchemaLine shows.
    void failsWithoutTheAnswerShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("rows an empty list") << answerWithRows("[]");
        QTest::addRow("rows a list of a group") << answerWithRows(R"([{"id": 1}])");
        QTest::addRow("rows missing") << QByteArray(R"({"data": {}})");
        QTest::addRow("rows null") << answerWithRows("null");
        QTest::addRow("data a list") << QByteArray(R"({"data": [{"rows": {}}]})");
        QTest::addRow("top a list") << QByteArray(R"([{"data": {"rows": {}}}])");
    }

    void failsWithoutTheAnswerShape()
    {
        QFETCH(QByteArray, body);
        const PortalLogCapture log;
        try {
            (void)parseOffers(body, stamp);
            // Reached only when nothing was thrown; an exception of an unrelated type is not
            // caught below and fails the test as well.
            QFAIL("the answer was accepted");
        } catch (const AutoligaPortalError& error) {
            QCOMPARE(error.kind(), AutoligaPortalError::Kind::invalidResponse);
            QCOMPARE(error.description(),
                     QStringLiteral("Портал Автолиги вернул ответ неизвестного формата."));
        }
        // A refused answer must leave no schema line in the log.
        QCOMPARE(log.lines(), QStringList());
    }

    // These bodies raise PortalJsonError instead of the shape error. The bare number 42 belongs
    // here too, although the JSON standard allows a number at the top level.
    void passesTheReadersErrorForNonJson_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("html") << QByteArray("<html>Вход</html>");
        QTest::addRow("bare number") << QByteArray("42");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("cut short") << QByteArray(R"({"data": {"rows": {)");
    }

    void passesTheReadersErrorForNonJson()
    {
        QFETCH(QByteArray, body);
        const PortalLogCapture log;
        QVERIFY_THROWS_EXCEPTION(PortalJsonError, (void)parseOffers(body, stamp));
        QCOMPARE(log.lines(), QStringList());
    }

    void assignsSelectionKeys_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("offers"); // offer key, "/", name
        // Has neither id nor name, so the key falls back to the position, and the name to the
        // article "A", unless a case adds them.
        const QByteArray valid = R"("article": "A", "brand": "B", "price": 1, "term": 1)";
        // A missing id and an empty one are treated alike.
        QTest::addRow("positions without id")
            << "{\"own\": [{" + valid + "}, {" + valid + R"(, "id": ""}]})"
            << QStringList{"portal-selection:own:0/A", "portal-selection:own:1/A"};
        // UTF-16 order would put the emoji (surrogates) before U+FFFD.
        QTest::addRow("groups in code-point order")
            << R"({"\ud83d\ude00": [{)" + valid + R"(}], "\ufffd": [{)" + valid + "}]}"
            << QStringList{QStringLiteral("portal-selection:\uFFFD:0/A"),
                           QStringLiteral("portal-selection:\U0001F600:0/A")};
        // Group a is read before b although b comes first in the text, so the row named first
        // wins. The number 77 and the text "77" are the same id.
        QTest::addRow("first of a repeated id, across groups")
            << "{\"b\": [{" + valid + R"(, "id": 77, "name": "second"}], "a": [{)" + valid +
                   R"(, "id": "77", "name": "first"}]})"
            << QStringList{"portal-selection:77/first"};
        // The zero price stops the first row from making an offer, but it has already taken id 77,
        // so the valid second row is dropped as a repeat.
        QTest::addRow("an invalid first row keeps its id")
            << "{\"a\": [{" + valid + R"(, "id": 77, "price": 0}, {)" + valid + R"(, "id": 77}]})"
            << QStringList();
        // The second row has no id and stands at position 1, which gives it the key g:1. The first
        // row already holds that as its real id, so the second counts as a repeat.
        QTest::addRow("position ids may meet real ids")
            << "{\"g\": [{" + valid + R"(, "id": "g:1", "name": "real"}, {)" + valid + "}]}"
            << QStringList{"portal-selection:g:1/real"};
        // The 7 is not an object, so group a is skipped as a whole. Its id 5 stays free for group
        // b; had it been taken, the list would be empty.
        QTest::addRow("skipped groups hold no ids")
            << "{\"a\": [{" + valid + R"(, "id": 5}, 7], "b": [{)" + valid + R"(, "id": 5}]})"
            << QStringList{"portal-selection:5/A"};
    }

    void assignsSelectionKeys()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, offers);
        QStringList produced;
        for (const SupplierOffer& offer : parseOffers(answerWithRows(rows), stamp))
            produced.append(offer.supplierOfferKey + u'/' + offer.name);
        QCOMPARE(produced, offers);
    }

    void readsRowValues_data()
    {
        // The patch goes over the base row of answerWithRow, and field is a name that offerField
        // knows.
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // "<skipped>" when the row makes no offer

        QTest::addRow("price number") << QByteArray(R"({"price": 250.5})") << "price"
                                      << "250.5";
        QTest::addRow("price text with zero") << QByteArray(R"({"price": "250.50"})") << "price"
                                              << "250.5";
        // Leading spaces are passed over and the number ends at the next space, so the digits
        // after it are not joined on.
        QTest::addRow("price digit group and comma") << QByteArray(R"({"price": " 1 250,50"})") << "price"
                                                     << "1";
        QTest::addRow("price with currency") << QByteArray(R"({"price": "99.9 руб."})") << "price"
                                             << "99.9";
        QTest::addRow("price exponent") << QByteArray(R"({"price": "1.5e2"})") << "price"
                                        << "150";
        QTest::addRow("price a word") << QByteArray(R"({"price": "договорная"})") << "price"
                                      << "<skipped>";
        QTest::addRow("price zero") << QByteArray(R"({"price": "0.00"})") << "price"
                                    << "<skipped>";
        QTest::addRow("price negative") << QByteArray(R"({"price": -5})") << "price"
                                        << "<skipped>";
        QTest::addRow("price missing") << QByteArray(R"({"price": null})") << "price"
                                       << "<skipped>";
        // Ten digits before the point and five after it, all of which must survive unchanged.
        QTest::addRow("price of fifteen digits") << QByteArray(R"({"price": "1234567890.12345"})") << "price"
                                                 << "1234567890.12345";
        QTest::addRow("price of more digits than a stored offer keeps")
            << QByteArray(R"({"price": "22222222222222222"})") << "price"
            << "<skipped>";
        // The largest double is about 1.8e308, so this value is out of range and the row makes no
        // offer.
        QTest::addRow("price beyond a double") << QByteArray(R"({"price": "1e309"})") << "price"
                                               << "<skipped>";
        // Unlike the price, the term must be a whole non-negative integer with nothing after it. A
        // leading plus is accepted, but a single trailing space costs the row its offer.
        QTest::addRow("term with plus") << QByteArray(R"({"term": "+3"})") << "delivery"
                                        << "3 дн.";
        QTest::addRow("term zero") << QByteArray(R"({"term": 0})") << "delivery"
                                   << "0 дн.";
        QTest::addRow("term trailing space") << QByteArray(R"({"term": "3 "})") << "delivery"
                                             << "<skipped>";
        QTest::addRow("term fraction") << QByteArray(R"({"term": 3.5})") << "delivery"
                                       << "<skipped>";
        QTest::addRow("term negative") << QByteArray(R"({"term": "-1"})") << "delivery"
                                       << "<skipped>";
        QTest::addRow("term empty") << QByteArray(R"({"term": ""})") << "delivery"
                                    << "<skipped>";
        QTest::addRow("term missing") << QByteArray(R"({"term": null})") << "delivery"
                                      << "<skipped>";
        // Stock must also be a number as a whole, but bad stock only leaves the quantity empty and
        // the offer remains.
        QTest::addRow("stock with unit") << QByteArray(R"({"amountNum": "12шт"})") << "available"
                                         << "<none>";
        QTest::addRow("stock number") << QByteArray(R"({"amountNum": 12})") << "available"
                                      << "12";
        // This is 2 to the power 63, one more than a qint64 can hold.
        QTest::addRow("stock beyond 64 bits")
            << QByteArray(R"({"amountNum": "9223372036854775808"})") << "available"
            << "<none>";
        // minQuantity is present with another value to show that it is not read in place of
        // minimumQuantity.
        QTest::addRow("minimum from its own member")
            << QByteArray(R"({"minimumQuantity": "-2", "minQuantity": 5})") << "minimum"
            << "-2";
        // The name falls back to the description and then to the article, and an empty text counts
        // as missing at each step.
        QTest::addRow("name from description")
            << QByteArray(R"({"name": "", "description": "Фильтр масляный"})") << "name"
            << "Фильтр масляный";
        QTest::addRow("name from article") << QByteArray(R"({"name": null, "description": ""})") << "name"
                                           << "OC90";
        QTest::addRow("name not trimmed") << QByteArray(R"({"name": " x "})") << "name"
                                          << " x ";
        QTest::addRow("article a number") << QByteArray(R"({"article": 90})") << "article"
                                          << "90";
        QTest::addRow("article empty") << QByteArray(R"({"article": ""})") << "article"
                                       << "<skipped>";
        // A list is not turned into text, so the brand counts as missing and the row is skipped;
        // the field column plays no part then.
        QTest::addRow("brand a list") << QByteArray(R"({"brand": ["MAHLE"]})") << "article"
                                      << "<skipped>";
        // The color declaration is passed over, !important after the value is allowed, and the
        // digits come out in upper case.
        QTest::addRow("colour after other declarations")
            << styled("color:#fff; background-color: #ffeeaa !important;") << "colour"
            << "#FFEEAA";
        QTest::addRow("colour of eight digits") << styled("background:#ffeeaa77") << "colour"
                                                << "#FFEEAA77";
        // Three digits stay three and are not expanded to six.
        QTest::addRow("colour of three digits, upper-case property")
            << styled("BACKGROUND : #a1b") << "colour"
            << "#A1B";
        QTest::addRow("colour by name") << styled("background: red") << "colour"
                                        << "<none>";
        // The property name must match from its start, not just end in background.
        QTest::addRow("colour of a longer property") << styled("xbackground:#fff") << "colour"
                                                     << "<none>";
        QTest::addRow("colour of four digits") << styled("background:#ffff") << "colour"
                                               << "<none>";
        // The first background has more after its colour, so it does not count and the search goes
        // on to the next declaration.
        QTest::addRow("colour followed by more value")
            << styled("background:#fff url(a.png); background-color:#010203") << "colour"
            << "#010203";
    }

    void readsRowValues()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QList<SupplierOffer> offers = parseOffers(answerWithRow(patch), stamp);
        if (expected == u"<skipped>") {
            QCOMPARE(offers.size(), 0);
            return;
        }
        // Must come before offers.first(), which requires a list that is not empty.
        QCOMPARE(offers.size(), 1);
        QCOMPARE(offerField(offers.first(), field), expected);
    }

    void marksIdentityUniqueness()
    {
        // A null hash leaves the member out altogether, which is a different input from the blank
        // hash of row 6.
        const auto row = [](int id, const char* hash, const char* name, int price) {
            QJsonObject object{
                {"id", id},       {"article", " OC90"}, {"brand", "MAHLE"},    {"name", name},
                {"price", price}, {"term", 1},          {"providerName", "P"}, {"isWarehouse", 0}};
            if (hash)
                object.insert(QStringLiteral("hash"), QString::fromUtf8(hash));
            return object;
        };
        // Rows 1 and 2 share a hash and differ in name, rows 3 and 4 share one but 4 has a zero
        // price, row 5 has no hash, row 6 a blank one, and row 7 has its own.
        const QJsonArray rows{row(1, "h", "n1", 10), row(2, "h", "n2", 10),    row(3, "h2", "n", 10),
                              row(4, "h2", "n", 0),  row(5, nullptr, "n", 10), row(6, "  ", "n", 10),
                              row(7, "h3", "n", 10)};
        const QList<SupplierOffer> offers = parseOffers(
            answerWithRows(QJsonDocument(QJsonObject{{"g", rows}}).toJson(QJsonDocument::Compact)), stamp);
        // Row 4 makes no offer, so from there on the indexes shift: offers[3] is row 5, offers[4]
        // is row 6 and offers[5] is row 7.
        QCOMPARE(offerKeys(offers),
                 (QStringList{"portal-selection:1", "portal-selection:2", "portal-selection:3",
                              "portal-selection:5", "portal-selection:6", "portal-selection:7"}));

        // The identity trims its parts; the offer keeps the article as sent.
        QCOMPARE(offers[0].portalIdentityKey, QStringLiteral("1:h1:P1:04:OC905:MAHLE"));
        QCOMPARE(offers[0].article, QStringLiteral(" OC90"));
        QCOMPARE(offers[1].portalIdentityKey, offers[0].portalIdentityKey);
        // The name is a detail and not part of the key, so offers 1 and 2 have equal keys but
        // different metadata.
        QCOMPARE(offers[0].portalIdentityMetadata, QStringLiteral("2:n19:<missing>9:<missing>9:<missing>"));
        QCOMPARE(offers[1].portalIdentityMetadata, QStringLiteral("2:n29:<missing>9:<missing>9:<missing>"));
        QVERIFY(!offers[0].portalIdentityUniqueInResponse);
        QVERIFY(!offers[1].portalIdentityUniqueInResponse);
        // Row 4 makes no offer but still shares the identity of row 3.
        QCOMPARE(offers[2].portalIdentityKey, QStringLiteral("2:h21:P1:04:OC905:MAHLE"));
        QVERIFY(!offers[2].portalIdentityUniqueInResponse);
        // A hash of spaces only counts as no hash once trimmed, so both rows get no identity and
        // are never marked unique.
        for (const SupplierOffer& withoutHash : {offers[3], offers[4]}) {
            QCOMPARE(withoutHash.portalIdentityKey, std::nullopt);
            QCOMPARE(withoutHash.portalIdentityMetadata, std::nullopt);
            QVERIFY(!withoutHash.portalIdentityUniqueInResponse);
        }
        QVERIFY(offers[5].portalIdentityUniqueInResponse);
    }

    // The byte length tells where each part ends. In the last check "1:a" and "b" give 3:1:a1:b,
    // while "1" and "a1:b" give 1:14:a1:b.
    void joinsPartsWithTheirByteLengths()
    {
        QCOMPARE(PortalRow::lengthPrefixedJoin({"abc", "Ab"}), QStringLiteral("3:abc2:Ab"));
        // Lengths are bytes and not characters: three Cyrillic letters make 6 and the emoji 4. An
        // empty part still writes its 0: and so keeps its place.
        QCOMPARE(PortalRow::lengthPrefixedJoin({QStringLiteral("Бош"), "", QStringLiteral("\U0001F600")}),
                 QStringLiteral("6:Бош0:4:\U0001F600"));
        // Three-byte characters, and a surrogate without its pair counted as the UTF-8 encoder writes it.
        const QString unpaired = QString(QChar(0xD83D)) + u'a';
        // The euro sign and U+E000 take three bytes each, hence 6.
        QCOMPARE(PortalRow::lengthPrefixedJoin({QStringLiteral("€\uE000"), unpaired}),
                 QStringLiteral("6:€\uE000") + QString::number(unpaired.toUtf8().size()) + u':' + unpaired);
        // Parts holding the separator and digits cannot be mistaken for other parts.
        QVERIFY(PortalRow::lengthPrefixedJoin({"1:a", "b"}) != PortalRow::lengthPrefixedJoin({"1", "a1:b"}));
    }

    // Groups are listed in code-point order by key length and row count, without the key text. In
    // the mixed case that is bad, the accented e, own, s and the thumb. Groups that are no list of
    // objects count 0 rows, and the empty id is left out of with_server_id, which gives 2 for 3
    // rows.
    void writesTheSchemaLine_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("line");
        // With no row at all keys is the word none, whereas a first row without members leaves it
        // empty.
        QTest::addRow("no groups") << QByteArray("{}")
                                   << "KV_PORTAL_SCHEMA_V1 rows=0 with_server_id=0 group_sizes= keys=none";
        // Group keys: e with a combining accent and a thumb with a skin tone are one character each.
        QTest::addRow("groups of every kind")
            << QByteArray(R"({"own": [{"id": 1, "price": 0, "brand": "b"}, {"id": ""}],)"
                          R"( "e\u0301": [{"price": 1, "id": "x", "brand": 2}],)"
                          R"( "bad": [1], "s": "text", "\ud83d\udc4d\ud83c\udffd": []})")
            << "KV_PORTAL_SCHEMA_V1 rows=3 with_server_id=2 "
               "group_sizes=3chars:0,1chars:1,3chars:2,1chars:0,1chars:0 keys=brand,id,price";
        // The id 0 counts as a server id. The keys come from the first row only, so Z and a of the
        // second row do not appear.
        QTest::addRow("first row without members")
            << QByteArray(R"({"a": [{}, {"id": 0, "Z": 1, "a": 2}]})")
            << "KV_PORTAL_SCHEMA_V1 rows=2 with_server_id=1 group_sizes=1chars:2 keys=";
    }

    void writesTheSchemaLine()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, line);
        const PortalLogCapture log;
        (void)parseOffers(answerWithRows(rows), stamp);
        // Comparing the whole list also proves that one answer writes exactly one line.
        QCOMPARE(log.lines(), QStringList{line});
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a .cpp file must have its
// generated meta-object code compiled in the same unit.
KORVALA_TEST(AutoligaReaderTest)
#include "AutoligaReaderTest.moc"
