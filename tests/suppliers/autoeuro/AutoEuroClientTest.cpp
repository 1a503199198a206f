/*
 * Runs AutoEuroClient against a simulator on this machine and checks both the requests that arrive
 * and the outcome the caller gets. Around each test the rig is started and stopped; in between, a
 * test sets the stored key or the simulator's answers, drives a client coroutine to its end with
 * runTask and looks at the value or the exception in the outcome. Three families of errors are
 * told apart: the client's own APIError, KeychainError from the credential store and
 * TransportError from the network, the last two passed on unwrapped. Counts of requests and key
 * reads rely on each test starting from zero.
 */
#include "suppliers/autoeuro/AutoEuroClient.h"

#include "AutoEuroTestRig.h"
#include "model/SupplierTable.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/TransportError.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace std::chrono_literals;


namespace {

// Taken from CredentialAccounts instead of being spelled out, so the tests can't drift from the
// name defined there.
const QString apiKeyAccount = CredentialAccounts::autoEuroAPIKey();
// Holds both "+" and "/" on purpose: in a query, a "+" left unencoded may be read back as a space,
// and the URL test compares this value after the round trip.
const QString chelyabinskKey = QStringLiteral("Wp4Rt8+Cb3/CHL02");

// Numbers the delivery points by position, so a test can tell which one was picked: {"Москва",
// "Челны"} gets the keys d0 and d1.
QByteArray deliveriesBody(const QStringList& names)
{
    QJsonArray data;
    for (qsizetype i = 0; i < names.size(); ++i) {
        data.append(QJsonObject{{QStringLiteral("delivery_key"), QStringLiteral("d%1").arg(i)},
                                {QStringLiteral("delivery_name"), names[i]}});
    }
    return AutoEuroSimulator::envelope(data);
}

} // namespace

class AutoEuroClientTest : public QObject {
    Q_OBJECT

    AutoEuroTestRig m_rig;

    // For tests that need another address or time-out than the one set up by init.
    void makeClient(const QUrl& baseURL, std::chrono::milliseconds timeout = 5s)
    {
        m_rig.connectClient(baseURL, timeout);
    }

    // Drops the three different results so that one table can drive all operations; exceptions
    // still pass through co_await to runTask. A name other than "deliveries" or "brands" runs the
    // item search.
    QCoro::Task<> runOperation(const QString& operation)
    {
        if (operation == QLatin1String("deliveries"))
            co_await m_rig.client->chelyabinskDelivery();
        else if (operation == QLatin1String("brands"))
            co_await m_rig.client->searchBrands(QStringLiteral("OC90"));
        else
            co_await m_rig.client->searchItems(QStringLiteral("KNECHT"), QStringLiteral("OC90"),
                                               chelyabinskKey);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, and doesn't run the test
    // if the check fails.
    void init() { QVERIFY(m_rig.start(5s)); }

    void cleanup() { m_rig.stop(); }

    void failsWithItsOwnError_data()
    {
        QTest::addColumn<QString>("operation");
        // A QVariant, because an invalid one stands for no stored key at all, which a string could
        // not tell from an empty or blank key.
        QTest::addColumn<QVariant>("storedKey");
        QTest::addColumn<SimulatedAnswer>("answer");
        QTest::addColumn<QString>("description");
        // Whether a request may arrive: with no usable key the client has to give up before
        // sending anything.
        QTest::addColumn<bool>("reachesServer");
        const QVariant demoKey = AutoEuroSimulator::demoKey;
        QTest::addRow("no key stored")
            << "deliveries" << QVariant() << SimulatedAnswer() << "API-key AutoEuro не настроен." << false;
        // The key is trimmed before use, so white space alone must count as no key and give the
        // same message.
        QTest::addRow("key of white space only") << "brands" << QVariant(" \n\t ") << SimulatedAnswer()
                                                 << "API-key AutoEuro не настроен." << false;
        // The service refuses a wrong key with 401 and its ERROR object, said in its words.
        QTest::addRow("key the API refuses") << "brands" << QVariant("not-the-key") << SimulatedAnswer()
                                             << "Неверный API-ключ" << true;
        // Both the status and the body are bad here. The status has to win: the message names HTTP
        // 500 and not an unreadable answer.
        SimulatedAnswer serverError = SimulatedAnswer::malformed();
        serverError.status = 500;
        QTest::addRow("HTTP 500, body ignored")
            << "items" << demoKey << serverError << "AutoEuro вернул HTTP 500." << true;
        QTest::addRow("body not JSON") << "deliveries" << demoKey << SimulatedAnswer::malformed()
                                       << "ответ не удалось прочитать" << true;
        // The service's ERROR object says what went wrong, at 200 as well as at 401, on every request;
        // it is neither "nothing found" nor the missing delivery point.
        SimulatedAnswer wrongKey = SimulatedAnswer::withBody(
            R"({"META": {"result": "ERROR"}, "ERROR": {"code": 401, "message": "Неверный API-ключ"}})");
        wrongKey.status = 401;
        // The hardest form to notice: status 200, result OK and an empty DATA list, which without
        // a look at ERROR would pass for "nothing found".
        const SimulatedAnswer limit = SimulatedAnswer::withBody(
            R"({"META": {"result": "OK"}, "ERROR": {"code": 429, "message": "Превышен лимит запросов"}, "DATA": []})");
        // Two rows for each operation, six in all, as each request must look for the ERROR object
        // itself or through shared code.
        for (const char* operation : {"deliveries", "brands", "items"}) {
            QTest::addRow("ERROR at 401, %s", operation)
                << operation << demoKey << wrongKey << "Неверный API-ключ" << true;
            QTest::addRow("ERROR at 200, %s", operation)
                << operation << demoKey << limit << "Превышен лимит запросов" << true;
        }
        // A 401 whose body holds no ERROR object has no words of the service to show, so the
        // message falls back to the HTTP status.
        SimulatedAnswer pageAt401 = SimulatedAnswer::withBody("<html>Unauthorized</html>");
        pageAt401.status = 401;
        QTest::addRow("401 with a page, no ERROR")
            << "brands" << demoKey << pageAt401 << "AutoEuro вернул HTTP 401." << true;
        // The state text from META is shown after the client's own prefix, even though result
        // alone would mean success.
        QTest::addRow("client_state not OK although result is")
            << "brands" << demoKey
            << SimulatedAnswer::withBody(
                   R"({"META": {"result": "OK", "client_state": "Ключ заблокирован"}, "DATA": []})")
            << "Ошибка AutoEuro: Ключ заблокирован" << true;
        // "Челны" shares its first three letters with "Челябинск", so a match on too short a
        // beginning would wrongly pick d1.
        QTest::addRow("no delivery point in Chelyabinsk")
            << "deliveries" << demoKey
            << SimulatedAnswer::withBody(deliveriesBody({QStringLiteral("Москва"), QStringLiteral("Челны")}))
            << "В AutoEuro не найдена точка доставки в Челябинске." << true;
        // An answer without DATA reads as an empty list, so the complaint is about the missing
        // delivery point and not about the format.
        QTest::addRow("no delivery points at all")
            << "deliveries" << demoKey << SimulatedAnswer::withBody("{}")
            << "В AutoEuro не найдена точка доставки в Челябинске." << true;
        QTest::addRow("body over the size limit")
            << "items" << demoKey << SimulatedAnswer::huge(24 * 1024 * 1024)
            << "AutoEuro вернул некорректный ответ." << true;
    }
    void failsWithItsOwnError()
    {
        QFETCH(QString, operation);
        QFETCH(QVariant, storedKey);
        QFETCH(SimulatedAnswer, answer);
        QFETCH(QString, description);
        QFETCH(bool, reachesServer);
        // An invalid variant removes the key that the rig may hold; an empty string would test
        // something else.
        if (storedKey.isValid())
            m_rig.credentials->set(apiKeyAccount, storedKey.toString());
        else
            m_rig.credentials->remove(apiKeyAccount);
        // All three endpoints get the same answer, so the row needn't say which one its operation
        // calls. A default SimulatedAnswer leaves the simulator to its normal behaviour, including
        // its refusal of a wrong key.
        for (const QString& endpoint : {AutoEuroSimulator::deliveriesEndpoint,
                                        AutoEuroSimulator::brandsEndpoint, AutoEuroSimulator::itemsEndpoint})
            m_rig.simulator->setAnswer(endpoint, answer);

        const auto outcome = runTask(runOperation(operation));
        QVERIFY(outcome.errorAs<AutoEuroClient::APIError>());
        QCOMPARE(outcome.errorDescription(), description);
        // Checked in both directions: a missing key must send nothing, while the other rows must
        // really have reached the simulator, or their error would come from somewhere else.
        QCOMPARE(!m_rig.simulator->requests().isEmpty(), reachesServer);
        // The reader's own words stay for the full error, under the Russian line.
        if (outcome.errorAs<AutoEuroClient::APIError>()->kind() ==
            AutoEuroClient::APIError::Kind::unreadableAnswer)
            QVERIFY(outcome.errorAs<AutoEuroClient::APIError>()->detail().contains(u"not valid JSON"));
    }

    void refusesURLsThatCannotCarryTheKey_data()
    {
        QTest::addColumn<QString>("baseURL");
        // Plain http to another host (a loopback address that is not the one allowed, so that a fault
        // here still sends nothing off this machine).
        QTest::addRow("plain http, not loopback") << "http://127.0.0.2:9/api/v2/json/";
        QTest::addRow("empty") << "";
        // The scheme is right and a path is there, but between the second and third slash the host
        // is empty.
        QTest::addRow("no host") << "https:///api/v2/json/";
        QTest::addRow("other scheme") << "ftp://127.0.0.1/api/v2/json/";
    }
    void refusesURLsThatCannotCarryTheKey()
    {
        QFETCH(QString, baseURL);
        makeClient(QUrl(baseURL));
        const auto outcome = runTask(m_rig.client->searchBrands(QStringLiteral("OC90")));
        const auto error = outcome.errorAs<AutoEuroClient::APIError>();
        QVERIFY(error);
        // The kind is compared as well as the text, since callers can branch on it without reading
        // the Russian message.
        QCOMPARE(error->kind(), AutoEuroClient::APIError::Kind::invalidURL);
        QCOMPARE(outcome.errorDescription(), QStringLiteral("Не удалось сформировать URL AutoEuro."));
    }

    void passesCredentialStoreFailuresThrough()
    {
        // The credential store throws this on every read. Type, status and text must reach the
        // caller unchanged, and no request may go out without a key.
        m_rig.credentials->failReadsWith(std::make_exception_ptr(
            KeychainStore::KeychainError(-25308, QStringLiteral("Хранилище заблокировано"))));
        const auto outcome = runTask(m_rig.client->chelyabinskDelivery());
        const auto error = outcome.errorAs<KeychainStore::KeychainError>();
        QVERIFY(error);
        QCOMPARE(error->status(), -25308);
        QCOMPARE(outcome.errorDescription(), QStringLiteral("Хранилище заблокировано"));
        QVERIFY(m_rig.simulator->requests().isEmpty());
    }

    void passesTransportFailuresThrough_data()
    {
        QTest::addColumn<QString>("situation");
        // Stored as int, so that the QNetworkReply error codes need no meta type of their own to
        // serve as table data.
        QTest::addColumn<int>("code");
        QTest::addRow("connection refused") << "refused" << int(QNetworkReply::ConnectionRefusedError);
        QTest::addRow("no answer within the time-out") << "stalled" << int(QNetworkReply::TimeoutError);
        QTest::addRow("cancelled in flight") << "cancelled" << int(QNetworkReply::OperationCanceledError);
        QTest::addRow("cancelled before sending")
            << "cancelled early" << int(QNetworkReply::OperationCanceledError);
    }
    void passesTransportFailuresThrough()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        // Declared before the task is run, because the client is handed a pointer to it and it has
        // to outlive the call.
        CancellationToken cancellation;
        if (situation == QLatin1String("refused")) {
            // Listening without a port makes the system choose a free one. The number is read
            // before closing, as a closed server reports 0, and with nobody listening there any
            // more the connection is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            makeClient(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v2/json/").arg(port)));
        } else {
            // The request is taken but not answered. With 300 ms the time-out ends it; the
            // cancelled rows get 10 s, so that the cancellation comes first.
            m_rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint, SimulatedAnswer::stalled());
            makeClient(m_rig.simulator->baseUrl(), situation == QLatin1String("stalled") ? 300ms : 10s);
        }
        // Fires from the event loop while runTask is waiting, when the request is already on its
        // way.
        if (situation == QLatin1String("cancelled"))
            QTimer::singleShot(200ms, &cancellation, &CancellationToken::cancel);
        // The token is already cancelled when the call begins; the caller must see the same code
        // as for a cancellation in flight.
        if (situation == QLatin1String("cancelled early"))
            cancellation.cancel();

        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(m_rig.client->chelyabinskDelivery(&cancellation));
        const auto error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(int(error->code()), code);
        QVERIFY(!error->description().isEmpty());
        // Half of the 10 s time-out, so a cancelled row can't pass by merely running into the
        // time-out.
        QVERIFY(clock.elapsed() < 5000);
    }

    void refusesAnUntrustedCertificate()
    {
        // KORVALA_TEST_FIXTURES has to be a string literal, as it is joined with the file name at
        // compile time.
        QFile certificateFile(QStringLiteral(KORVALA_TEST_FIXTURES "/untrusted-localhost.crt"));
        QFile keyFile(QStringLiteral(KORVALA_TEST_FIXTURES "/untrusted-localhost.key"));
        QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        AutoEuroSimulator tlsSimulator;
        // TLS is set before listening and before the address is read, and the scheme is checked
        // below; over plain http the test would say nothing about certificates.
        tlsSimulator.useTls(QSslCertificate(&certificateFile), QSslKey(&keyFile, QSsl::Rsa));
        QVERIFY(tlsSimulator.listen());
        QCOMPARE(tlsSimulator.baseUrl().scheme(), QStringLiteral("https"));
        makeClient(tlsSimulator.baseUrl());

        const auto outcome = runTask(m_rig.client->searchBrands(QStringLiteral("OC90")));
        const auto error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->code(), QNetworkReply::SslHandshakeFailedError);
        // The handshake fails before any HTTP is sent, so the simulator has recorded no request
        // and the key header has not left the client.
        QVERIFY(tlsSimulator.requests().isEmpty());
    }

    void sendsTheTrimmedKeyAndKeepsItUntilReset()
    {
        // Blanks in front and a line break behind, as a pasted key may have. The header checked
        // below must hold the bare key.
        m_rig.credentials->set(apiKeyAccount,
                               QStringLiteral("  ") + AutoEuroSimulator::demoKey + QStringLiteral("\r\n"));
        QVERIFY(!runTask(m_rig.client->searchBrands(QStringLiteral("OC90"))).failed());
        // The stored key changes, but the client has cached the first one. The next two searches
        // must still succeed with it, and the store must have been read once in all.
        m_rig.credentials->set(apiKeyAccount, QStringLiteral("new-key"));
        QVERIFY(!runTask(m_rig.client->searchBrands(QStringLiteral("OC90"))).failed());
        QVERIFY(!runTask(m_rig.client->searchBrands(QStringLiteral("OC90")))
                     .failed()); // the cache survives reuse
        QCOMPARE(m_rig.credentials->readCount(), 1);

        // Only after the reset is the store read again. The simulator doesn't know the new key, so
        // its refusal proves that the new value was really sent.
        m_rig.client->resetCachedAPIKey();
        const auto afterReset = runTask(m_rig.client->searchBrands(QStringLiteral("OC90")));
        QCOMPARE(afterReset.errorDescription(), QStringLiteral("Неверный API-ключ"));
        QCOMPARE(m_rig.credentials->readCount(), 2);

        const auto requests = m_rig.simulator->requests();
        // Three requests with the old key and one with the new; the refused request is recorded
        // too.
        QCOMPARE(requests.size(), 4);
        const QByteArray demoKey = AutoEuroSimulator::demoKey.toUtf8();
        QCOMPARE(requests[0].header("key"), demoKey);
        QCOMPARE(requests[1].header("key"), demoKey);
        QCOMPARE(requests[2].header("key"), demoKey);
        QCOMPARE(requests[3].header("key"), QByteArray("new-key"));
        for (const RecordedRequest& request : requests) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        }
    }

    void buildsRequestURLs_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addRow("base path with trailing slash") << "/api/v2/json/";
        QTest::addRow("base path without trailing slash") << "/api/v2/json";
    }
    void buildsRequestURLs()
    {
        QFETCH(QString, basePath);
        QUrl base = m_rig.simulator->baseUrl();
        // Only the path is replaced; scheme, host and port stay those of the simulator. With or
        // without the final slash, the first request must go to /api/v2/json/get_deliveries/, with
        // neither a doubled slash nor a lost "json".
        base.setPath(basePath);
        makeClient(base);
        QVERIFY(!runTask(m_rig.client->chelyabinskDelivery()).failed());
        // Values that a careless encoding would change on the way: "+", "/", "&", spaces, Cyrillic.
        const QString brand = QStringLiteral("MANN+HUMMEL & СЫН");
        // The leading space is deliberate: unlike the key, the code must arrive exactly as given.
        const QString code = QStringLiteral(" w 712/75");
        QVERIFY(!runTask(m_rig.client->searchBrands(code)).failed());
        QVERIFY(!runTask(m_rig.client->searchItems(brand, code, chelyabinskKey)).failed());

        const auto requests = m_rig.simulator->requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].url.path(), QStringLiteral("/api/v2/json/get_deliveries/"));
        // Without parameters there must not even be a bare question mark.
        QVERIFY2(!requests[0].url.toEncoded().contains('?'), requests[0].url.toEncoded().constData());
        QCOMPARE(requests[1].url.path(), QStringLiteral("/api/v2/json/search_brands/"));
        QCOMPARE(requests[1].queryItems,
                 (QList<std::pair<QString, QString>>{{QStringLiteral("code"), code}}));
        QCOMPARE(requests[2].url.path(), QStringLiteral("/api/v2/json/search_items/"));
        // Lists are compared item by item, so the order of the parameters counts as well as their
        // values.
        const QList<std::pair<QString, QString>> expectedItems{
            {QStringLiteral("brand"), brand},
            {QStringLiteral("code"), code},
            {QStringLiteral("delivery_key"), chelyabinskKey},
            {QStringLiteral("with_crosses"), QStringLiteral("1")},
            {QStringLiteral("with_offers"), QStringLiteral("1")},
        };
        QCOMPARE(requests[2].queryItems, expectedItems);
    }

    void findsTheChelyabinskDeliveryPoint_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("deliveryKey");
        // Capitals must match regardless of case, Cyrillic included. The city stands second, so d1
        // also shows that the first entry isn't simply taken.
        QTest::addRow("written in capitals") << QStringList{"Москва", "ЧЕЛЯБИНСК, СКЛАД"} << "d1";
        QTest::addRow("inside other words")
            << QStringList{"Екатеринбург", "Склад (г.Челябинск-Северный)"} << "d1";
        // Both names match; the earlier one wins, hence d0.
        QTest::addRow("first of several")
            << QStringList{"Челябинск, Линейная", "челябинск, Троицкий тракт"} << "d0";
    }
    void findsTheChelyabinskDeliveryPoint()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, deliveryKey);
        m_rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint,
                                   SimulatedAnswer::withBody(deliveriesBody(names)));
        const auto outcome = runTask(m_rig.client->chelyabinskDelivery());
        // Checked before the value is used, so that a failure prints the client's error and
        // doesn't read an empty outcome.
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->deliveryKey, deliveryKey);
    }

    void readsAnswersWithoutEnvelopeParts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("brands");
        QTest::addRow("neither META nor DATA") << QByteArray("{}") << 0;
        QTest::addRow("DATA null") << QByteArray(R"({"META": {"client_state": "OK"}, "DATA": null})") << 0;
        // Result says ERROR, but there is neither an ERROR object nor a client_state, and that
        // alone is no failure: the one brand in DATA must still come through.
        QTest::addRow("result not OK, no client_state")
            << QByteArray(R"({"META": {"result": "ERROR"}, "DATA": [{"brand": "KNECHT", "code": "OC90"}]})")
            << 1;
    }
    void readsAnswersWithoutEnvelopeParts()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, brands);
        m_rig.simulator->setAnswer(AutoEuroSimulator::brandsEndpoint, SimulatedAnswer::withBody(body));
        const auto outcome = runTask(m_rig.client->searchBrands(QStringLiteral("OC90")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        // A success with 0 brands is meant to differ from an error: a missing or null DATA gives
        // an empty list.
        QCOMPARE(outcome.value->size(), brands);
    }
};

KORVALA_TEST(AutoEuroClientTest)
#include "AutoEuroClientTest.moc"
