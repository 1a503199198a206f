/*
 * Runs AutoEuroProvider against a simulated AutoEuro service and checks both the offers it returns
 * and the requests it sends. A search normalises the article, asks for brands and delivery points
 * side by side, then asks for the items of each brand at the chosen point and merges the answers
 * by offer key. Tests set the simulator's answers first, run the search to its end with runTask,
 * then look at the outcome and the recorded requests. The last test skips the network and feeds
 * single JSON items to makeOffer.
 */
#include "suppliers/autoeuro/AutoEuroProvider.h"

#include "AutoEuroTestRig.h"
#include "model/PartialOffersError.h"
#include "model/SupplierDescriptor.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The half second is there to be noticed: a time cut to whole seconds on its way into an offer
// would no longer compare equal to this one.
constexpr double obtainedAt = 756'000'000.5;

// Builds the smallest item that still becomes an offer: makeOffer needs a key and a price, and the
// other fields may be missing.
QJsonObject offer(const char* key, double price)
{
    return {{QStringLiteral("offer_key"), QString::fromLatin1(key)}, {QStringLiteral("price"), price}};
}

// Flattens offers to texts such as "k-1:100", keeping their order, so that one comparison checks
// which offers came, at what price and in what sequence.
QStringList keysAndPrices(const QList<SupplierOffer>& offers)
{
    QStringList list;
    for (const SupplierOffer& offer : offers)
        list.append(offer.supplierOfferKey + u':' + offer.price.toString());
    return list;
}

} // namespace

class AutoEuroProviderTest : public QObject {
    Q_OBJECT

    AutoEuroTestRig m_rig;
    // Built on the rig's client, so it may exist only between the rig's start and stop. As it is
    // declared after m_rig, it is also destroyed before it.
    std::unique_ptr<AutoEuroProvider> m_provider;

    // The recorded requests for items, the last stage of a search. An empty list shows that the
    // search ended before that stage.
    [[nodiscard]] QList<RecordedRequest> itemRequests() const
    {
        return m_rig.simulator->requests(AutoEuroSimulator::itemsEndpoint);
    }

private Q_SLOTS:
    // QTest calls this before each test function and each data row, so every case gets its own
    // provider. The clock passed in is fixed, which makes the time stamped on offers predictable.
    void init()
    {
        // A time-out far beyond every answer of these tests: reaching it is a fault.
        QVERIFY(m_rig.start(10s));
        m_provider = std::make_unique<AutoEuroProvider>(*m_rig.client, [] { return obtainedAt; });
    }

    void cleanup()
    {
        // The order matters: the provider works through the rig's client, so it goes before the
        // rig is stopped.
        m_provider.reset();
        m_rig.stop();
    }

    // An article of nothing but white space gives an empty result rather than an error, and no
    // request of any kind reaches the service.
    void blankArticleAsksNothing()
    {
        const auto outcome = runTask(m_provider->search(QStringLiteral(" \n\t")));
        QVERIFY(outcome.value && outcome.value->isEmpty());
        QVERIFY(m_rig.simulator->requests().isEmpty());
    }

    void searchesEveryBrandAtTheChelyabinskPoint()
    {
        // The spaces, line break and small letters are deliberate: the service must be asked for
        // "OC90", in the brand request as well as in the item requests.
        const auto outcome = runTask(m_provider->search(QStringLiteral("  oc90\n")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));

        const auto brandRequests = m_rig.simulator->requests(AutoEuroSimulator::brandsEndpoint);
        QCOMPARE(brandRequests.size(), 1);
        QCOMPARE(brandRequests[0].queryItem(QStringLiteral("code")), QStringLiteral("OC90"));
        // A set, because the order in which the item requests arrive is not part of what is
        // checked.
        QSet<QString> askedBrands;
        for (const RecordedRequest& request : itemRequests()) {
            askedBrands.insert(request.queryItem(QStringLiteral("brand")).value_or(QString()));
            QCOMPARE(request.queryItem(QStringLiteral("code")), QStringLiteral("OC90"));
            // The key contains "+" and "/", characters with a special meaning in URLs. It must
            // reach the service unchanged, so it has to be encoded properly in the query.
            QCOMPARE(request.queryItem(QStringLiteral("delivery_key")), QStringLiteral("Wp4Rt8+Cb3/CHL02"));
        }
        QCOMPARE(askedBrands, (QSet<QString>{QStringLiteral("KNECHT"), QStringLiteral("MAHLE")}));

        // Both brands' answers hold the whole group of interchangeable filters (6 offers): each kept once.
        const QList<SupplierOffer>& offers = *outcome.value;
        QCOMPARE(offers.size(), 6);
        // Six offers could still include a repeated one; six different ids prove that none is.
        QSet<QString> ids;
        for (const SupplierOffer& offer : offers) {
            ids.insert(offer.id());
            QCOMPARE(offer.supplierID, QStringLiteral("autoeuro"));
            QCOMPARE(offer.supplierName, QStringLiteral("AutoEuro"));
            QCOMPARE(offer.updatedAt, obtainedAt);
        }
        QCOMPARE(ids.size(), 6);
    }

    void brandFailureStopsTheDeliveryRequest()
    {
        // The delay lets the delivery request reach the simulator before the brand request fails.
        // Without it the count of one delivery request below could depend on timing.
        m_rig.simulator->setAnswer(AutoEuroSimulator::brandsEndpoint,
                                   SimulatedAnswer::httpStatus(500).delayedBy(100ms));
        m_rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint, SimulatedAnswer::stalled());
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        // Waiting for the stalled delivery point would take the whole 10 s time-out.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(outcome.errorDescription(), QStringLiteral("AutoEuro вернул HTTP 500."));
        // One delivery request although the brands never came: the two are sent side by side, not
        // one after the other.
        QCOMPARE(m_rig.simulator->requests(AutoEuroSimulator::deliveriesEndpoint).size(), 1);
        QVERIFY(itemRequests().isEmpty());
    }

    // The brand request succeeds in these rows, so the error can come only from the delivery
    // points: either the request itself fails, or it succeeds but lists no point in Chelyabinsk.
    // Without a point no items may be asked for.
    void deliveryFailureFailsTheSearch_data()
    {
        QTest::addColumn<SimulatedAnswer>("deliveries");
        QTest::addColumn<QString>("description");
        // QTest stores a plain literal streamed into a row as a QString read from UTF-8, so the
        // Russian texts need no wrapping.
        QTest::addRow("no Chelyabinsk point")
            << SimulatedAnswer::withBody(AutoEuroSimulator::envelope(
                   QJsonArray{QJsonObject{{QStringLiteral("delivery_key"), QStringLiteral("m")},
                                          {QStringLiteral("delivery_name"), QStringLiteral("Москва")}}}))
            << "В AutoEuro не найдена точка доставки в Челябинске.";
        QTest::addRow("HTTP 503") << SimulatedAnswer::httpStatus(503) << "AutoEuro вернул HTTP 503.";
    }
    void deliveryFailureFailsTheSearch()
    {
        QFETCH(SimulatedAnswer, deliveries);
        QFETCH(QString, description);
        m_rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint, deliveries);
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        QCOMPARE(outcome.errorDescription(), description);
        QVERIFY(itemRequests().isEmpty());
    }

    // An empty brand list means the article is unknown, which is an empty result. The delivery
    // request has been sent all the same, since it does not wait for the brands.
    void noBrandsIsNoError()
    {
        m_rig.simulator->setAnswer(AutoEuroSimulator::brandsEndpoint,
                                   SimulatedAnswer::withBody(R"({"DATA": []})"));
        const auto outcome = runTask(m_provider->search(QStringLiteral("NO-SUCH-PART")));
        QVERIFY(outcome.value && outcome.value->isEmpty());
        QCOMPARE(m_rig.simulator->requests(AutoEuroSimulator::deliveriesEndpoint).size(), 1);
        QVERIFY(itemRequests().isEmpty());
    }

    // One brand's failure loses only its offers, and the search says how many brands it lost, with the
    // service's own words as the detail; when every brand failed, AutoEuro could not answer at all, and
    // that is a failure, not "nothing found". Either way each failed brand leaves a log line.
    void brandItemFailureLosesOnlyThatBrand_data()
    {
        QTest::addColumn<bool>("knechtFails");
        QTest::addColumn<bool>("mahleFails");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<QString>("failure");
        // With KNECHT answering and MAHLE refused, the error still carries "k-1:100", and its text
        // counts 1 lost brand out of 2.
        QTest::addRow("one brand fails") << false << true << QStringList{"k-1:100"}
                                         << QStringLiteral("не получены предложения по 1 из 2 брендов");
        // With nothing to deliver, the error is the service's own message instead of a count of
        // brands.
        QTest::addRow("every brand fails")
            << true << true << QStringList{} << QStringLiteral("Превышен лимит запросов");
    }
    void brandItemFailureLosesOnlyThatBrand()
    {
        QFETCH(bool, knechtFails);
        QFETCH(bool, mahleFails);
        QFETCH(QStringList, offers);
        QFETCH(QString, failure);
        QTemporaryDir data;
        // Sends the log into the temporary directory, where it is read back below. It has to be
        // set before the search, which writes the lines.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        // A request limit, as the live service reports it: HTTP 200 with an ERROR object.
        const auto answer = [](bool fails, const char* key) {
            return fails
                       ? SimulatedAnswer::withBody(
                             R"({"ERROR": {"code": 429, "message": "Превышен лимит запросов"}, "DATA": []})")
                       : SimulatedAnswer::withBody(AutoEuroSimulator::envelope({offer(key, 100)}));
        };
        m_rig.simulator->setItemsAnswer(QStringLiteral("KNECHT"), answer(knechtFails, "k-1"));
        m_rig.simulator->setItemsAnswer(QStringLiteral("MAHLE"), answer(mahleFails, "m-1"));
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        // Unset before the first check, because a failing QCOMPARE returns from the function at
        // once and would leave the variable pointing to a deleted directory for later tests.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(outcome.errorDescription(), failure);
        if (const auto partial = outcome.errorAs<PartialOffersError>()) {
            QCOMPARE(keysAndPrices(partial->offers()), offers);
            QCOMPARE(partial->detail(), QStringLiteral("Превышен лимит запросов"));
        } else {
            // A plain error is right only when no offers were expected. In the row with one failed
            // brand this check fails if the partial offers got lost.
            QVERIFY(offers.isEmpty());
        }
        QFile log(data.filePath(QStringLiteral("Logs/Korvala/Korvala-PERFORMANCE.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        // Compares presence with the flag, so a line is required for a failed brand and forbidden
        // for one that answered.
        QCOMPARE(
            lines.contains(QStringLiteral(
                "] ⚠️ AutoEuro · бренд KNECHT: Превышен лимит запросов\n")),
            knechtFails);
        QCOMPARE(
            lines.contains(QStringLiteral(
                "] ⚠️ AutoEuro · бренд MAHLE: Превышен лимит запросов\n")),
            mahleFails);
    }

    // Offers are gathered as answers arrive, and the first answer to bring a key wins. With KNECHT
    // slower, MAHLE gives m-1 and dup at 400; KNECHT then adds k-1, and its dup at 200 is dropped.
    void collectsBrandsInTheOrderTheyFinish_data()
    {
        QTest::addColumn<QString>("slowBrand");
        QTest::addColumn<QStringList>("offers");
        // KNECHT comes first in the brand list; "dup" is in both answers, at different prices.
        QTest::addRow("KNECHT slower") << "KNECHT" << QStringList{"m-1:300", "dup:400", "k-1:100"};
        QTest::addRow("MAHLE slower") << "MAHLE" << QStringList{"k-1:100", "dup:200", "m-1:300"};
    }
    void collectsBrandsInTheOrderTheyFinish()
    {
        QFETCH(QString, slowBrand);
        QFETCH(QStringList, offers);
        // The hash has no fixed order, which does no harm: each answer is tied to its brand, and
        // only the delay decides which finishes first.
        const QHash<QString, QJsonArray> answers{
            {QStringLiteral("KNECHT"), {offer("k-1", 100), offer("dup", 200)}},
            {QStringLiteral("MAHLE"), {offer("m-1", 300), offer("dup", 400)}},
        };
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            const auto answer = SimulatedAnswer::withBody(AutoEuroSimulator::envelope(it.value()));
            // The 400 ms hold one answer back long enough for the other brand to finish first.
            m_rig.simulator->setItemsAnswer(it.key(),
                                            it.key() == slowBrand ? answer.delayedBy(400ms) : answer);
        }
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        QCOMPARE(keysAndPrices(*outcome.value), offers);
    }

    // Each row gives one item as the service sends it and the offer expected from it; an empty
    // expected value means that no offer may be made. That is the case for a missing or blank key
    // and for a price that is missing or not a number.
    void makesOffers_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<int>("hoursFromMoscow");
        const QByteArray common = R"("supplierID": "autoeuro", "supplierName": "AutoEuro", "updatedAt": 1000,
                                     "portalIdentityUniqueInResponse": false)";
        // Decimal commas are read as points: "512,40" becomes 512.4 and "1,2" becomes 1.2. A
        // delivery time that is not a date stays as text and gives no deliveryDate.
        QTest::addRow("every field")
            << QByteArray(R"({"offer_key": "k-1", "stock": 1, "cross": 1, "brand": "KNECHT", "code": "OC90",
                "name": "Фильтр масляный", "packing": "2", "price": "512,40", "currency": "RUB", "amount": 14,
                "unit": "шт", "return": 1, "order_before": "14:30", "delivery_time": "1 дн.",
                "delivery_time_max": "3 дн.", "rejects": "1,2", "dealer": 0, "warehouse_name": "Челябинск",
                "warehouse_key": 7, "product_id": 5, "ttl": 60})")
            << "{" + common + R"(, "supplierOfferKey": "k-1", "brand": "KNECHT", "article": "OC90",
                "name": "Фильтр масляный", "price": 512.4, "currency": "RUB", "availableQuantity": 14,
                "packageQuantity": 2, "warehouse": "Челябинск", "deliveryDescription": "1 дн.",
                "rejectRate": 1.2, "isReturnable": true})"
            << "512.4" << 2;
        // The key is trimmed. Missing brand, code and name become empty texts, a missing currency
        // becomes RUB, and the other unknown fields are left out of the JSON altogether.
        QTest::addRow("only key and price")
            << QByteArray(R"({"offer_key": " \tk-2\n", "price": 12.5})")
            << "{" + common + R"(, "supplierOfferKey": "k-2", "brand": "", "article": "", "name": "",
                "price": 12.5, "currency": "RUB"})"
            << "12.5" << 2;
        // An empty currency is not a missing one: it stays empty, whereas the row above falls back
        // to RUB. The brand, unlike the key, keeps its spaces.
        QTest::addRow("empty currency and untrimmed brand kept, return 0")
            << QByteArray(
                   R"({"offer_key": "k-3", "price": 7, "currency": "", "brand": " MAHLE ", "return": "0",
                "delivery_time": 3})")
            << "{" + common + R"(, "supplierOfferKey": "k-3", "brand": " MAHLE ", "article": "", "name": "",
                "price": 7, "currency": "", "isReturnable": false, "deliveryDescription": "3"})"
            << "7" << 2;
        QTest::addRow("key of spaces")
            << QByteArray(R"({"offer_key": "  ", "price": 7})") << QByteArray() << "" << 2;
        QTest::addRow("empty key") << QByteArray(R"({"offer_key": "", "price": 7})") << QByteArray() << ""
                                   << 2;
        QTest::addRow("no key") << QByteArray(R"({"price": 7, "brand": "KNECHT"})") << QByteArray() << ""
                                << 2;
        QTest::addRow("no price") << QByteArray(R"({"offer_key": "k-4", "price": null})") << QByteArray()
                                  << "" << 2;
        // The live service: numbers as strings, "руб.", a date-time at the point, nulls.
        const QByteArray live = R"({"offer_key": "Zk9Q1", "brand": "MAHLE", "code": "OC90", "name": "Фильтр",
            "price": "2037.38", "currency": "руб.", "packing": "1", "cross": null, "return": "1",
            "rejects": 23.41, "amount": "12", "delivery_time": "2027-01-05 09:00", "delivery_time_max": null,
            "order_before": "2027-01-04 16:00", "warehouse_name": null, "product_id": "null"})";
        // The %1 stands for the delivery moment in seconds since 1 January 2001 UTC. At Moscow
        // plus 2 hours, 09:00 on 5 January 2027 is 04:00 UTC: 9500 days of 86400 s plus 14400 s
        // make 820814400.
        const QByteArray liveMade = "{" + common + R"(, "supplierOfferKey": "Zk9Q1", "brand": "MAHLE",
                "article": "OC90", "name": "Фильтр", "price": 2037.38, "currency": "RUB", "availableQuantity": 12,
                "packageQuantity": 1, "deliveryDescription": "5 янв., 09:00", "deliveryDate": %1,
                "rejectRate": 23.41, "isReturnable": true})";
        QTest::addRow("live item at Chelyabinsk (MSK+2)")
            << live << QByteArray(liveMade).replace("%1", "820814400") << "2037.38" << 2;
        // The same local time at Moscow time is 06:00 UTC, 7200 s later than in Chelyabinsk. The
        // description shown stays at 09:00, as it is local to the point.
        QTest::addRow("live item at Voronezh (MSK+0)")
            << live << QByteArray(liveMade).replace("%1", "820821600") << "2037.38" << 0;
        QTest::addRow("price the text null")
            << QByteArray(R"({"offer_key": "k-5", "price": "NULL"})") << QByteArray() << "" << 2;
        QTest::addRow("price a word")
            << QByteArray(R"({"offer_key": "k-6", "price": "договорная"})") << QByteArray() << "" << 2;
        QTest::addRow("price empty") << QByteArray(R"({"offer_key": "k-7", "price": ""})") << QByteArray()
                                     << "" << 2;
    }
    void makesOffers()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QByteArray, expected);
        QFETCH(QString, priceText);
        QFETCH(int, hoursFromMoscow);
        const auto made =
            AutoEuroProvider::makeOffer(AutoEuroOffer::fromJson(QJsonDocument::fromJson(offer).object()),
                                        QStringLiteral("AutoEuro"), 1000, hoursFromMoscow);
        // Must come before the comparison: rows without an expected offer have no JSON to parse
        // and end here.
        if (expected.isEmpty()) {
            QVERIFY(!made);
            return;
        }
        QVERIFY(made);
        // Both sides pass through QJsonDocument, which sorts keys and drops spacing, so the rows
        // may list fields in any order. A field too many fails as surely as one missing.
        QCOMPARE(QJsonDocument(made->toJson()).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(expected).toJson(QJsonDocument::Compact));
        // Checked apart from the JSON, where the price is a plain number: the text must be the
        // short decimal, such as 512.4 for "512,40".
        QCOMPARE(made->price.toString(), priceText);
    }
};

// The .moc file below is needed because a class with Q_OBJECT is defined in a .cpp file; it must
// follow the class, whose full definition the generated code uses.
KORVALA_TEST(AutoEuroProviderTest)
#include "AutoEuroProviderTest.moc"
