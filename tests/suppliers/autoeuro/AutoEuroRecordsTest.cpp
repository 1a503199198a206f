/*
 * Checks how AutoEuroReader turns a response body into an envelope with optional META, DATA and
 * ERROR parts, and how offers get their ids. The tests pass literal JSON straight to
 * parseEnvelope, with no network or shared state. They separate three outcomes: a value or entry
 * that is dropped and counted, an error reported by the service inside a readable answer, and a
 * body whose shape makes the whole read throw. Most tests pair a _data function, which lists the
 * rows, with a function of the same name that runs once per row.
 */
#include "suppliers/autoeuro/AutoEuroReader.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// Reads a body as the answer of the named request and returns the decoding error's text (empty if none).
QString decodingFailure(const QString& payload, const QByteArray& body)
{
    // Only the result type differs between the branches, and the result is thrown away: what
    // matters is whether the read throws. Any payload name other than the first two is read as
    // deliveries, and exceptions of other types are passed on and fail the test.
    try {
        if (payload == QLatin1String("offers"))
            (void)AutoEuroReader::parseEnvelope<AutoEuroOffer>(body);
        else if (payload == QLatin1String("brands"))
            (void)AutoEuroReader::parseEnvelope<AutoEuroBrand>(body);
        else
            (void)AutoEuroReader::parseEnvelope<AutoEuroDelivery>(body);
    } catch (const AutoEuroDecodingError& error) {
        return error.description();
    }
    // Empty text stands for a successful read, so a row that expects a description also fails when
    // nothing is thrown.
    return {};
}

} // namespace

class AutoEuroRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Mixes numbers and texts on purpose: a field takes either form, whatever its type. "+14"
    // gives 14, "512,40" gives 512.4, and the bare 3 of delivery_time becomes the text "3". A
    // field unknown to the record is ignored.
    void readsEveryOfferField()
    {
        const QByteArray body = R"({"META": {"result": "OK", "results_count": "1", "client_state": "OK"},
            "DATA": [{"offer_key": "k-1", "stock": 1, "cross": "0", "brand": "KNECHT", "code": "OC90",
                      "name": "Фильтр масляный", "packing": 2, "price": "512,40", "currency": "RUB",
                      "amount": "+14", "unit": "шт", "return": 1, "order_before": "14:30",
                      "delivery_time": 3, "delivery_time_max": "5", "rejects": 1.2, "dealer": "0",
                      "warehouse_name": "Челябинск", "warehouse_key": 101, "product_id": 700000, "ttl": 3600,
                      "not_in_the_record": {"ignored": true}}]})";
        const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroOffer>(body);
        QCOMPARE(envelope.meta, (AutoEuroMeta{QStringLiteral("OK"), FlexibleInt{1}, QStringLiteral("OK")}));
        // Stops the test unless there is exactly one offer, since first() below must not be called
        // on an empty list.
        QVERIFY(envelope.data && envelope.data->size() == 1);
        AutoEuroOffer expected;
        expected.offerKey = QStringLiteral("k-1");
        expected.stock = FlexibleInt{1};
        expected.cross = FlexibleInt{0};
        expected.brand = QStringLiteral("KNECHT");
        expected.code = QStringLiteral("OC90");
        expected.name = QStringLiteral("Фильтр масляный");
        expected.packing = FlexibleInt{2};
        expected.price = FlexibleDouble{512.4};
        expected.currency = QStringLiteral("RUB");
        expected.amount = FlexibleInt{14};
        expected.unit = QStringLiteral("шт");
        expected.returnFlag = FlexibleInt{1};
        expected.orderBefore = FlexibleString{QStringLiteral("14:30")};
        expected.deliveryTime = FlexibleString{QStringLiteral("3")};
        expected.deliveryTimeMax = FlexibleString{QStringLiteral("5")};
        expected.rejects = FlexibleDouble{1.2};
        expected.dealer = FlexibleInt{0};
        expected.warehouseName = QStringLiteral("Челябинск");
        expected.warehouseKey = FlexibleString{QStringLiteral("101")};
        expected.productId = FlexibleInt{700000};
        expected.ttl = FlexibleInt{3600};
        // Compares the whole record at once, so a field filled from the wrong JSON name shows up
        // even though no line checks it by itself.
        QVERIFY(envelope.data->first() == expected);
    }

    // An item as the live service sends it: every field present, numbers as strings, null where it knows
    // nothing, date-times at the delivery point, "руб.".
    void readsTheLiveServicesItem()
    {
        const QByteArray body = R"({"META": {"result": "OK", "results_count": 1},
            "DATA": [{"offer_key": "Zk9Q1", "stock": "1", "cross": null, "brand": "MAHLE", "code": "OC90",
                      "name": "Фильтр масляный", "packing": "1", "price": "2037.38", "currency": "руб.",
                      "amount": "12", "unit": "шт", "return": "1", "order_before": "2027-01-04 16:00",
                      "delivery_time": "2027-01-05 09:00", "delivery_time_max": null, "rejects": 23.41,
                      "dealer": "0", "warehouse_name": "Москва", "warehouse_key": "77", "product_id": "NULL",
                      "ttl": ""}]})";
        const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroOffer>(body);
        QVERIFY(envelope.data && envelope.data->size() == 1);
        // A reference into the envelope's list, valid because the envelope is a named local that
        // lives to the end of the test.
        const AutoEuroOffer& offer = envelope.data->first();
        QCOMPARE(offer.price, FlexibleDouble{2037.38});
        QCOMPARE(offer.packing, FlexibleInt{1});
        QCOMPARE(offer.returnFlag, FlexibleInt{1});
        QCOMPARE(offer.cross, std::nullopt);
        // The reader keeps the currency as sent. Turning "руб." into RUB happens later, when
        // AutoEuroProvider::makeOffer builds the offer.
        QCOMPARE(offer.currency, QStringLiteral("руб."));
        QCOMPARE(offer.deliveryTime, FlexibleString{QStringLiteral("2027-01-05 09:00")});
        QCOMPARE(offer.deliveryTimeMax, std::nullopt);
        QCOMPARE(offer.rejects, FlexibleDouble{23.41});
        // "NULL" and "" are the service's ways of saying nothing: absent, and not counted as odd.
        QCOMPARE(offer.productId, std::nullopt);
        QCOMPARE(offer.ttl, std::nullopt);
        // All counts at zero: null, "NULL" and "" are ordinary ways to leave a value out, so a
        // normal live answer does not look damaged.
        QCOMPARE(envelope.counts, AutoEuroReadCounts{});
    }

    // One odd value or entry never costs the rest of the answer: the value is absent, the entry skipped,
    // and both are counted.
    void readsAroundWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("skippedEntries");
        QTest::addColumn<int>("oddValues");
        // The three numbers of a row are records read, entries skipped and odd values. Here 17 is
        // simply taken as the text "17", so both entries are read and nothing is counted.
        QTest::addRow("offer_key as a number is its text")
            << "offers" << QByteArray(R"({"DATA": [{"offer_key": "a"}, {"offer_key": 17}]})") << 2 << 0 << 0;
        QTest::addRow("price as a word: absent")
            << "offers"
            << QByteArray(
                   R"({"DATA": [{"offer_key": "a", "price": "договорная"}, {"offer_key": "b", "price": "5"}]})")
            << 2 << 0 << 1;
        // Each value of an unusable type counts once, so price and name make 2, yet the offer
        // itself is kept.
        QTest::addRow("price an object, name an array")
            << "offers" << QByteArray(R"({"DATA": [{"offer_key": "a", "price": {"v": 1}, "name": []}]})") << 1
            << 0 << 2;
        // A brand needs its code and a delivery point its name. Without them the entry is dropped
        // whole and counted as skipped, not as an odd value.
        QTest::addRow("brand without code: skipped")
            << "brands"
            << QByteArray(R"({"DATA": [{"brand": "KNECHT", "code": "OC90"}, {"brand": "MAHLE"}]})") << 1 << 1
            << 0;
        QTest::addRow("delivery name null: skipped")
            << "deliveries"
            << QByteArray(
                   R"({"DATA": [{"delivery_key": "d1", "delivery_name": null}, {"delivery_key": "d2", "delivery_name": "Челябинск"}]})")
            << 1 << 1 << 0;
        QTest::addRow("entry not an object: skipped")
            << "deliveries" << QByteArray(R"({"DATA": ["Челябинск", 5, null]})") << 0 << 3 << 0;
        // A META of the wrong type costs one odd value and nothing more, whereas a DATA of the
        // wrong type can fail the whole answer.
        QTest::addRow("META not an object")
            << "brands" << QByteArray(R"({"META": "OK", "DATA": []})") << 0 << 0 << 1;
        // An empty object counts as no data and is not odd. One with content is a type mismatch,
        // as failsTheWholeAnswer shows.
        QTest::addRow("DATA an empty object: nothing")
            << "brands" << QByteArray(R"({"DATA": {}})") << 0 << 0 << 0;
    }
    void readsAroundWhatItCannotRead()
    {
        QFETCH(QString, payload);
        QFETCH(QByteArray, body);
        QFETCH(int, records);
        QFETCH(int, skippedEntries);
        QFETCH(int, oddValues);
        AutoEuroReadCounts counts;
        qsizetype read = 0;
        if (payload == QLatin1String("offers")) {
            const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroOffer>(body);
            // Absent DATA and an empty list both give 0 here; readsMissingPartsAsAbsent is the
            // test that tells them apart.
            read = envelope.data.value_or(QList<AutoEuroOffer>()).size();
            counts = envelope.counts;
        } else if (payload == QLatin1String("brands")) {
            const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroBrand>(body);
            read = envelope.data.value_or(QList<AutoEuroBrand>()).size();
            counts = envelope.counts;
        } else {
            const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroDelivery>(body);
            read = envelope.data.value_or(QList<AutoEuroDelivery>()).size();
            counts = envelope.counts;
        }
        QCOMPARE(read, qsizetype(records));
        QCOMPARE(counts.skippedEntries, qsizetype(skippedEntries));
        QCOMPARE(counts.oddValues, qsizetype(oddValues));
    }

    // ERROR may be an object or a bare text, and its code a number or a numeric text. An invalid
    // QVariant in the code column means that no code is expected.
    void readsTheServicesError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("message");
        // The message loses its outer spaces, so it can be shown to the user as it is.
        QTest::addRow("object with code and message")
            << QByteArray(
                   R"({"META": {"result": "ERROR"}, "ERROR": {"code": 401, "message": " Неверный API-ключ "}})")
            << QVariant(401) << "Неверный API-ключ";
        QTest::addRow("code as a string, empty DATA")
            << QByteArray(R"({"ERROR": {"code": "429", "message": "Превышен лимит запросов"}, "DATA": []})")
            << QVariant(429) << "Превышен лимит запросов";
        QTest::addRow("a message alone")
            << QByteArray(R"({"ERROR": "Сервис недоступен"})") << QVariant() << "Сервис недоступен";
        // A code alone is still an error; the missing message is read as empty text.
        QTest::addRow("code without message")
            << QByteArray(R"({"ERROR": {"code": 500}})") << QVariant(500) << "";
    }
    void readsTheServicesError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QVariant, code);
        QFETCH(QString, message);
        const auto error = AutoEuroReader::parseEnvelope<AutoEuroBrand>(body).error;
        QVERIFY(error);
        // Compares presence first, so the code is dereferenced below only when there is one.
        QCOMPARE(error->code.has_value(), code.isValid());
        if (code.isValid())
            QCOMPARE(*error->code, code.toLongLong());
        QCOMPARE(error->message, message);
    }

    // These forms of ERROR all say that nothing went wrong. Reading one of them as an error would
    // turn a good answer into a failure.
    void readsNoErrorFromEmptyOnes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("null") << QByteArray(R"({"ERROR": null, "DATA": []})");
        QTest::addRow("empty object") << QByteArray(R"({"ERROR": {}, "DATA": []})");
        QTest::addRow("empty text") << QByteArray(R"({"ERROR": "", "DATA": []})");
        QTest::addRow("false") << QByteArray(R"({"ERROR": false, "DATA": []})");
    }
    void readsNoErrorFromEmptyOnes()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!AutoEuroReader::parseEnvelope<AutoEuroBrand>(body).error);
    }

    // Here the outer shape is wrong, so there is nothing to read around and parseEnvelope throws.
    // The descriptions are compared word for word, including the path, which is empty for a fault
    // at the top level.
    void failsTheWholeAnswer_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::addRow("DATA an object") << "brands" << QByteArray(R"({"DATA": {"brand": "KNECHT"}})")
                                        << "JSON typeMismatch Array<Any>, path: DATA, Expected to decode "
                                           "Array<Any> but found a dictionary "
                                           "instead.";
        QTest::addRow("top level an array") << "brands" << QByteArray("[]")
                                            << "JSON typeMismatch Dictionary<String, Any>, path: , Expected "
                                               "to decode Dictionary<String, Any> "
                                               "but found an array instead.";
        // The body breaks off after 20 characters, and the offset names that place. The words in
        // brackets come from Qt's JSON parser.
        QTest::addRow("not JSON")
            << "offers" << QByteArray(R"({"DATA": [{"brand": )")
            << "JSON dataCorrupted, path: , The given data was not valid JSON (unterminated "
               "object at offset 20).";
        QTest::addRow("empty body")
            << "offers" << QByteArray()
            << "JSON dataCorrupted, path: , The given data was not valid JSON (illegal value "
               "at offset 0).";
    }
    void failsTheWholeAnswer()
    {
        QFETCH(QString, payload);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        QCOMPARE(decodingFailure(payload, body), description);
    }

    // Missing and null mean the same, an absent part, while an empty DATA array is present. The
    // caller can thus tell "no data sent" from "nothing found".
    void readsMissingPartsAsAbsent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasMeta");
        QTest::addColumn<bool>("hasData");
        QTest::addRow("empty object") << QByteArray("{}") << false << false;
        QTest::addRow("DATA null") << QByteArray(R"({"DATA": null})") << false << false;
        QTest::addRow("META null, DATA empty")
            << QByteArray(R"({"META": null, "DATA": []})") << false << true;
        QTest::addRow("META without client_state")
            << QByteArray(R"({"META": {"result": "ERROR"}})") << true << false;
    }
    void readsMissingPartsAsAbsent()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasMeta);
        QFETCH(bool, hasData);
        const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroBrand>(body);
        QCOMPARE(envelope.meta.has_value(), hasMeta);
        QCOMPARE(envelope.data.has_value(), hasData);
        // Only the last row has a META; it lacks client_state, which must then be absent rather
        // than an empty text.
        if (envelope.meta)
            QCOMPARE(envelope.meta->clientState, std::nullopt);
    }

    // The offer key is the id when it has content. Otherwise the id is joined from brand, code,
    // price and delivery time with "|" between them.
    void identifiesOffers_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<QString>("id");
        QTest::addRow("by key") << QByteArray(R"({"offer_key": "k-1", "brand": "KNECHT", "price": 5})")
                                << "k-1";
        QTest::addRow("empty key: by content")
            << QByteArray(R"({"offer_key": "", "brand": "KNECHT", "code": "OC90", "price": "512,4",
                             "delivery_time": "3 дн."})")
            << "KNECHT|OC90|512.4|3 дн.";
        // Missing parts stay empty but keep their separators, so a value cannot slip into its
        // neighbour's place. The price is written in its shortest form: 100.0 gives "100".
        QTest::addRow("no key, parts missing") << QByteArray(R"({"price": 100.0})") << "||100|";
    }
    void identifiesOffers()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QString, id);
        QCOMPARE(AutoEuroOffer::fromJson(QJsonDocument::fromJson(offer).object()).id(), id);
    }
};

KORVALA_TEST(AutoEuroRecordsTest)
#include "AutoEuroRecordsTest.moc"
