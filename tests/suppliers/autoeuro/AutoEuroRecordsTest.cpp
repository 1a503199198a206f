/*
 * Checks how a JSON answer with its META and DATA parts becomes typed records: which spellings of
 * a value are read, which faults reject the whole answer and with what text, and which parts may
 * be absent. Bodies go straight into parseEnvelope, without a network. Bodies that must fail pass
 * through decodingFailure, which turns the exception into text that can be compared. The final
 * test decodes single offers and checks the identity text derived from them.
 */
#include "suppliers/autoeuro/AutoEuroReader.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// Reads a body as the answer of the named request and returns the decoding error's text (empty if none).
QString decodingFailure(const QString& payload, const QByteArray& body)
{
    // Any payload other than "offers" and "brands" is read as deliveries. Only
    // AutoEuroDecodingError is turned into text; another exception would leave the function.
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
    // A body that reads without error gives an empty text, which differs from each description in
    // the table and so fails the row.
    return {};
}

} // namespace

class AutoEuroRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryOfferField()
    {
        // Numbers and texts change places on purpose: "+14" is read as 14, "0" as 0 and "512,40"
        // as 512.4, while the numbers 3 and 101 become the texts "3" and "101" for the delivery
        // time and the warehouse key. A member unknown to the record is skipped, even when it is
        // an object.
        const QByteArray body = R"({"META": {"result": "OK", "results_count": "1", "client_state": "OK"},
            "DATA": [{"offer_key": "k-1", "stock": 1, "cross": "0", "brand": "KNECHT", "code": "OC90",
                      "name": "Фильтр масляный", "packing": 2, "price": "512,40", "currency": "RUB",
                      "amount": "+14", "unit": "шт", "return": 1, "order_before": "14:30",
                      "delivery_time": 3, "delivery_time_max": "5", "rejects": 1.2, "dealer": "0",
                      "warehouse_name": "Челябинск", "warehouse_key": 101, "product_id": 700000, "ttl": 3600,
                      "not_in_the_record": {"ignored": true}}]})";
        const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroOffer>(body);
        // results_count arrives as the text "1" and is compared as the number 1.
        QCOMPARE(envelope.meta, (AutoEuroMeta{QStringLiteral("OK"), FlexibleInt{1}, QStringLiteral("OK")}));
        // The size is checked before first() is called below, which needs a list that is not
        // empty.
        QVERIFY(envelope.data && envelope.data->size() == 1);
        // Filled in field by field and compared as one record, so a value read into the wrong
        // field is noticed.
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
        QVERIFY(envelope.data->first() == expected);
    }

    // One bad element rejects the whole answer. The path in the text joins its steps with dots and
    // counts array elements from zero, as "Index n".
    void failsTheWholeAnswer_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        // The first element is fine, so the path names Index 1. Unlike the delivery time,
        // offer_key takes text only, and 17 is not converted.
        QTest::addRow("offer_key as a number (strict text)")
            << "offers" << QByteArray(R"({"DATA": [{"offer_key": "a"}, {"offer_key": 17}]})")
            << "JSON typeMismatch String, path: DATA.Index 1.offer_key, Expected to decode String but found "
               "a "
               "number instead.";
        // A flexible number has its own wording, because it would have accepted a number as well
        // as a numeric text.
        QTest::addRow("price as a word")
            << "offers" << QByteArray(R"({"DATA": [{"offer_key": "a", "price": "договорная"}]})")
            << "JSON typeMismatch Double, path: DATA.Index 0.price, Expected Double-compatible number or "
               "string.";
        // For a missing key the path ends at the object that lacks it, and the key is named
        // separately.
        QTest::addRow("brand without code")
            << "brands"
            << QByteArray(R"({"DATA": [{"brand": "KNECHT", "code": "OC90"}, {"brand": "MAHLE"}]})")
            << "JSON keyNotFound code, path: DATA.Index 1, No value associated with key \"code\".";
        // A required text that is null is a different error from a missing key, and here the path
        // does include the field.
        QTest::addRow("required text null")
            << "deliveries" << QByteArray(R"({"DATA": [{"delivery_key": "d1", "delivery_name": null}]})")
            << "JSON valueNotFound String, path: DATA.Index 0.delivery_name, Expected String value but found "
               "null instead.";
        // META is read as strictly as DATA: a wrong type in it fails the answer even though there
        // is no DATA.
        QTest::addRow("client_state as a number")
            << "brands" << QByteArray(R"({"META": {"client_state": 0}})")
            << "JSON typeMismatch String, path: META.client_state, Expected to decode String but found a "
               "number "
               "instead.";
        QTest::addRow("DATA an object") << "brands" << QByteArray(R"({"DATA": {"brand": "KNECHT"}})")
                                        << "JSON typeMismatch Array<Any>, path: DATA, Expected to decode "
                                           "Array<Any> but found a dictionary "
                                           "instead.";
        QTest::addRow("element not an object")
            << "deliveries" << QByteArray(R"({"DATA": ["Челябинск"]})")
            << "JSON typeMismatch Dictionary<String, Any>, path: DATA.Index 0, Expected to decode "
               "Dictionary<String, Any> but found a string instead.";
        // At the top level the path has no steps, so nothing stands between "path: " and the
        // comma.
        QTest::addRow("top level an array") << "brands" << QByteArray("[]")
                                            << "JSON typeMismatch Dictionary<String, Any>, path: , Expected "
                                               "to decode Dictionary<String, Any> "
                                               "but found an array instead.";
        // The body is 20 bytes long, so offset 20 is its end: the text stops where the value of
        // "brand" should begin.
        QTest::addRow("not JSON")
            << "offers" << QByteArray(R"({"DATA": [{"brand": )")
            << "JSON dataCorrupted, path: , The given data was not valid JSON (unterminated "
               "object at offset 20).";
        // An empty body is an error, whereas the empty object in the next test is read as an
        // answer with both parts absent.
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

    // A part that is null is treated like one that is missing. An empty array is neither: it gives
    // a list that is present and has no elements.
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
        // The record type makes no difference here, since no row has an element to decode.
        const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroBrand>(body);
        QCOMPARE(envelope.meta.has_value(), hasMeta);
        QCOMPARE(envelope.data.has_value(), hasData);
        // Only the last row gets here: META is present, but its missing client_state stays unset
        // instead of becoming an empty text.
        if (envelope.meta)
            QCOMPARE(envelope.meta->clientState, std::nullopt);
    }

    // The id is the offer key if there is one, and otherwise brand, code, price and delivery time
    // joined with '|'.
    void identifiesOffers_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<QString>("id");
        QTest::addRow("by key") << QByteArray(R"({"offer_key": "k-1", "brand": "KNECHT", "price": 5})")
                                << "k-1";
        // An empty key counts as none. The price goes in as the number that was read, so "512,4"
        // appears as 512.4.
        QTest::addRow("empty key: by content")
            << QByteArray(R"({"offer_key": "", "brand": "KNECHT", "code": "OC90", "price": "512,4",
                             "delivery_time": "3 дн."})")
            << "KNECHT|OC90|512.4|3 дн.";
        // Missing parts leave their places empty but keep the separators, and 100.0 is written
        // without its fraction: "||100|".
        QTest::addRow("no key, parts missing") << QByteArray(R"({"price": 100.0})") << "||100|";
    }
    void identifiesOffers()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QString, id);
        // The path is empty because the offer is decoded on its own, not as an element of DATA.
        QCOMPARE(AutoEuroOffer::decode(QJsonDocument::fromJson(offer).object(), {}).id(), id);
    }
};

KORVALA_TEST(AutoEuroRecordsTest)
#include "AutoEuroRecordsTest.moc"
