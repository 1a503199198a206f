/*
 * Runs AutoligaProvider against a simulated portal and checks both what it sends and what it
 * returns. A search goes from the provider through AutoligaClient, which makes three requests in
 * order, warm-up, login and search, and hands the cookies on from one to the next. After a success
 * the offers carry the query, and the tracker and the search context have recorded it; the failing
 * cases check that neither has. init() builds the portal, the credentials and the recording
 * objects before the client and the provider that are given references to them.
 */
#include "suppliers/autoliga/AutoligaProvider.h"

#include "PortalLogCapture.h"
#include "model/SupplierTable.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "suppliers/HttpRequest.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/TransportError.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autoliga/PortalJsonError.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;


namespace {

using Outcome = TaskOutcome<QList<SupplierOffer>>;
using Origin = AutoligaPortalSearchContext::Origin;

const QString loginAccount = CredentialAccounts::autoligaLogin();
const QString passwordAccount = CredentialAccounts::autoligaPassword();
// The settings key under which the search context keeps its origins. If it no longer matched what
// the context writes, verifyNothingRecorded() would find nothing and pass whatever had happened.
const QString originsKey = QStringLiteral("Korvala.Autoliga.PortalOfferOrigins.v1");

// The full message expected for a refused status, so 401 gives a text with "HTTP 401" in it. The
// tests compare the whole text, not just the number.
QString httpText(int status)
{
    return QStringLiteral("Портал Автолиги: HTTP %1. Проверьте учётные данные портала.").arg(status);
}

// One row with an id of its own and one without, in the portal's shape.
QByteArray twoRowAnswer()
{
    // The id is what the offer key is built from: 77 becomes "portal-selection:77". Price and term
    // are strings here and numbers in the other row, so both forms are read.
    const QJsonObject withId{{"id", 77},         {"article", "OC90"},       {"brand", "MAHLE"},
                             {"name", "Фильтр"}, {"price", "512.40"},       {"term", "2"},
                             {"hash", "h77"},    {"providerName", "Склад"}, {"isWarehouse", true}};
    // With no id the key falls back to the group and the row's position. This is the second row of
    // "own", counted from 0, so it becomes "portal-selection:own:1".
    const QJsonObject withoutId{
        {"article", "OC90"}, {"brand", "KNECHT"}, {"name", "Фильтр"}, {"price", 455}, {"term", 7}};
    return AutoligaSimulator::searchAnswer(QJsonObject{{"own", QJsonArray{withId, withoutId}}});
}

// Names the error type as a word, so that a data row can state it. "other" keeps an unexpected
// error distinct from "none", which means the call succeeded.
QString errorClassOf(const Outcome& outcome)
{
    if (outcome.errorAs<AutoligaPortalError>())
        return QStringLiteral("portal");
    if (outcome.errorAs<PortalJsonError>())
        return QStringLiteral("json");
    if (outcome.errorAs<TransportError>())
        return QStringLiteral("transport");
    return outcome.failed() ? QStringLiteral("other") : QStringLiteral("none");
}

// A jar that notes the names of the cookies it is given.
class WatchedJar : public QNetworkCookieJar {
public:
    // The list belongs to the test and has to outlive the jar. The names stay readable after the
    // session has destroyed the jar.
    explicit WatchedJar(QStringList& received)
        : m_received(received)
    {}
    // Notes the names and then lets the base class store the cookies. Without that call the login
    // and the search would go out with no cookies.
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override
    {
        for (const QNetworkCookie& cookie : cookies)
            m_received.append(QString::fromUtf8(cookie.name()));
        return QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    }

private:
    QStringList& m_received;
};

// Finds one cookie in a recorded request and returns its value. The '=' is part of the match, so
// the name "sid" does not match "sid2=x". A missing header, a missing cookie and an empty value
// all give an empty result.
QByteArray cookieOf(const RecordedRequest& request, const QByteArray& name)
{
    for (const QByteArray& pair : request.header("Cookie").value_or(QByteArray()).split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith(name + '='))
            return trimmed.mid(name.size() + 1);
    }
    return {};
}

} // namespace

class AutoligaProviderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AutoligaSimulator> m_portal;
    // The client holds a reference to this store and reads it during a search, so a test can
    // change the login or the password after init() has connected the provider.
    std::unique_ptr<InMemoryCredentialStore> m_credentials;
    // Holds the settings file, so the origins that the context writes stay out of the user's own
    // settings and disappear with the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<KVPortalIDStabilityTracker> m_tracker;
    std::unique_ptr<AutoligaPortalSearchContext> m_context;
    std::unique_ptr<AutoligaClient> m_client;
    std::unique_ptr<AutoligaProvider> m_provider;
    std::unique_ptr<PortalLogCapture> m_log;

    // Builds the client and the provider together, because the provider refers to the client. The
    // tracker and the context are kept, so what they have recorded survives a reconnect. A test
    // calls this again for another address or a shorter idle timeout.
    void connectProvider(const QUrl& baseURL, std::chrono::milliseconds idleTimeout = 5s)
    {
        m_client = std::make_unique<AutoligaClient>(baseURL, *m_credentials, idleTimeout, 10s);
        m_provider = std::make_unique<AutoligaProvider>(*m_client, *m_tracker, *m_context);
    }

    // Runs the provider's task to its end and returns the offers or the error as one Outcome, so a
    // test can inspect a failure without catching it.
    Outcome search(const QString& article, const QString& brand)
    {
        return runTask(m_provider->search(article, brand));
    }

    // The lines that the tracker writes to the log. One recorded answer gives one line, so an
    // empty list means the tracker was not called.
    [[nodiscard]] QStringList identityLines() const
    {
        return m_log->lines().filter(QStringLiteral("KV_PORTAL_IDENTITY_V4"));
    }

    // Neither the tracker nor the search context heard of the call.
    void verifyNothingRecorded() const
    {
        QCOMPARE(identityLines(), QStringList());
        QVERIFY(!m_settings->contains(originsKey));
    }

private Q_SLOTS:
    void init()
    {
        m_portal = std::make_unique<AutoligaSimulator>();
        QVERIFY(m_portal->listen());
        m_credentials = std::make_unique<InMemoryCredentialStore>();
        m_credentials->set(loginAccount, AutoligaSimulator::demoLogin);
        m_credentials->set(passwordAccount, AutoligaSimulator::demoPassword);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("defaults.ini")),
                                                 QSettings::IniFormat);
        m_tracker = std::make_unique<KVPortalIDStabilityTracker>();
        m_context = std::make_unique<AutoligaPortalSearchContext>(*m_settings);
        // The capture is in place before a test makes its first search, so the tracker's first
        // line is in it.
        m_log = std::make_unique<PortalLogCapture>();
        connectProvider(m_portal->baseUrl());
    }

    void cleanup()
    {
        m_log.reset();
        m_provider.reset();
        m_context.reset();
        m_tracker.reset();
        m_settings.reset();
        m_dir.reset();
        m_credentials.reset();
        m_portal.reset();
    }

    void warmsUpLogsInAndSearchesWithTheSessionCookies()
    {
        // The login is trimmed, the password is the user's exact text.
        m_portal->setAcceptedCredentials(QStringLiteral("alice"), QStringLiteral("s3cret "));
        // White space stands on both sides of the login, and the portal accepts only "alice". The
        // search can succeed only if the client trims it.
        m_credentials->set(loginAccount, QStringLiteral("  alice\n"));
        m_credentials->set(passwordAccount, QStringLiteral("s3cret "));

        const Outcome outcome = search(QStringLiteral("OC90"), QString());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QVERIFY(!outcome.value->isEmpty());

        const QList<RecordedRequest> sent = m_portal->requests();
        // The order is part of the check: the login needs the cookie from the warm-up, and the
        // search needs the one from the login.
        QCOMPARE(m_portal->requestPaths(),
                 (QStringList{AutoligaSimulator::warmUpEndpoint, AutoligaSimulator::loginEndpoint,
                              AutoligaSimulator::searchEndpoint}));
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].header("Cookie"), std::nullopt);

        const RecordedRequest& login = sent[1];
        QCOMPARE(login.method, QByteArray("POST"));
        QCOMPARE(login.header("Content-Type"), QByteArray("application/json"));
        // The warm-up's answer sets the visitor cookie, and the login has to bring it back.
        QVERIFY(!cookieOf(login, AutoligaSimulator::visitorCookie).isEmpty());
        // The body has to be compact JSON: no line breaks, and no space after a key's colon.
        QVERIFY2(!login.body.contains('\n') && !login.body.contains("\": "), login.body.constData());
        // Compared as an object, so the order of the two members does not matter. The trailing
        // space of the password has to survive.
        QCOMPARE(QJsonDocument::fromJson(login.body).object(),
                 (QJsonObject{{"login", "alice"}, {"password", "s3cret "}}));

        QCOMPARE(sent[2].method, QByteArray("GET"));
        QVERIFY(!cookieOf(sent[2], AutoligaSimulator::sessionCookie).isEmpty());
    }

    void sendsTheQueryItems_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("items");
        // An empty brand leaves the item out altogether; "brand=" with nothing after it would fail
        // the comparison.
        QTest::addRow("no brand") << "OC90"
                                  << "" << QStringList{"article=OC90", "withAnalogs=1"};
        QTest::addRow("brand last") << "OC90"
                                    << "MANN" << QStringList{"article=OC90", "withAnalogs=1", "brand=MANN"};
        // The two fields are treated differently: " oc90\n" goes out as "oc90", while " Mann "
        // keeps both its spaces.
        QTest::addRow("article trimmed, brand as given")
            << " oc90\n"
            << " Mann " << QStringList{"article=oc90", "withAnalogs=1", "brand= Mann "};
        // Unencoded, "+" would arrive as a space and "&" would split the item.
        QTest::addRow("reserved characters")
            << "W712/75+1&x=y"
            << "A&B" << QStringList{"article=W712/75+1&x=y", "withAnalogs=1", "brand=A&B"};
    }

    void sendsTheQueryItems()
    {
        QFETCH(QString, article);
        QFETCH(QString, brand);
        QFETCH(QStringList, items);
        const Outcome outcome = search(article, brand);
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        const QList<RecordedRequest> searches = m_portal->requests(AutoligaSimulator::searchEndpoint);
        QCOMPARE(searches.size(), 1);
        QStringList sent;
        for (const auto& [name, value] : searches[0].queryItems)
            sent.append(name + u'=' + value);
        // Compared as a list, so the order counts too: article, withAnalogs, then brand.
        QCOMPARE(sent, items);
    }

    void stampsAndRecordsTheQueryAsPassed()
    {
        // Kept in a variable because the tracker is given the same bytes again below, and a repeat
        // can be recognised only from an identical answer.
        const QByteArray body = twoRowAnswer();
        m_portal->setAnswer(AutoligaSimulator::searchEndpoint, SimulatedAnswer::withBody(body));
        const QString article = QStringLiteral(" oc90 ");

        const Outcome outcome = search(article, QString());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->size(), 2);
        QCOMPARE(outcome.value->at(0).supplierOfferKey, QStringLiteral("portal-selection:77"));
        QCOMPARE(outcome.value->at(1).supplierOfferKey, QStringLiteral("portal-selection:own:1"));
        for (const SupplierOffer& offer : *outcome.value) {
            // The offers keep the article as the caller typed it, with its spaces, although the
            // request carries it trimmed.
            QCOMPARE(offer.portalQueryArticle, article);
            QCOMPARE(offer.portalQueryBrand, QString());
            // The context finds the query again from the offer key alone, for the key made from an
            // id as well as for the one made from a position.
            QCOMPARE(m_context->origin(offer.supplierOfferKey), (Origin{article, QString()}));
        }

        // The tracker kept the answer under the untrimmed article and the bar: the same answer under
        // that key is a repeat, under the trimmed one a first sample.
        QCOMPARE(identityLines().size(), 1);
        QVERIFY(identityLines().constFirst().contains(QStringLiteral("sample=first")));
        // The key is the article, a bar and the brand. The brand is empty here, so the bar comes
        // last.
        m_tracker->record(body, QStringLiteral(" oc90 |"));
        QVERIFY2(m_log->last().contains(QStringLiteral("sample=repeat")), qPrintable(m_log->last()));
        m_tracker->record(body, QStringLiteral("oc90|"));
        QVERIFY2(m_log->last().contains(QStringLiteral("sample=first")), qPrintable(m_log->last()));
    }

    void narrowsTheCatalogToTheBrand()
    {
        // Lists the brands offered for one article, each once and sorted, so neither the order of
        // the offers nor several offers of one brand affect the comparison.
        const auto brandsOf = [](const QList<SupplierOffer>& offers, const QString& article) {
            QStringList brands;
            for (const SupplierOffer& offer : offers)
                if (offer.article == article && !brands.contains(offer.brand))
                    brands.append(offer.brand);
            brands.sort();
            return brands;
        };
        // The space inside "oc 90" does not matter to the search: the offers still come back under
        // OC90.
        const Outcome all = search(QStringLiteral("oc 90"), QString());
        QVERIFY2(!all.failed(), qPrintable(all.errorDescription()));
        QCOMPARE(brandsOf(*all.value, QStringLiteral("OC90")), (QStringList{"KNECHT", "MAHLE"}));
        QCOMPARE(brandsOf(*all.value, QStringLiteral("W712/75")), QStringList{"MANN-FILTER"});

        // The brand narrows only the article that was asked for. KNECHT drops out of OC90, while
        // the analog W712/75 keeps its own brand, MANN-FILTER.
        const Outcome mahle = search(QStringLiteral("OC90"), QStringLiteral("MAHLE"));
        QVERIFY2(!mahle.failed(), qPrintable(mahle.errorDescription()));
        QCOMPARE(brandsOf(*mahle.value, QStringLiteral("OC90")), QStringList{"MAHLE"});
        QCOMPARE(brandsOf(*mahle.value, QStringLiteral("W712/75")), QStringList{"MANN-FILTER"});
    }

    void checksEachStatusAgainstItsBounds_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("passes");
        // Shows how far the call got: 1 means it ended at the warm-up, 2 at the login, 3 that the
        // search was sent.
        QTest::addColumn<int>("requestCount");
        const QString warmUp = AutoligaSimulator::warmUpEndpoint;
        const QString login = AutoligaSimulator::loginEndpoint;
        const QString search = AutoligaSimulator::searchEndpoint;
        // The warm-up accepts anything below 400, while the login and the search stop at 299. Each
        // bound is tested from both sides.
        QTest::addRow("warm-up 399") << warmUp << 399 << true << 3;
        QTest::addRow("warm-up 400") << warmUp << 400 << false << 1;
        QTest::addRow("login 299") << login << 299 << true << 3;
        QTest::addRow("login 300") << login << 300 << false << 2;
        QTest::addRow("login 401") << login << 401 << false << 2;
        QTest::addRow("search 299") << search << 299 << true << 3;
        QTest::addRow("search 300") << search << 300 << false << 3;
        QTest::addRow("search 500") << search << 500 << false << 3;
    }

    void checksEachStatusAgainstItsBounds()
    {
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        QFETCH(bool, passes);
        QFETCH(int, requestCount);
        // Only the endpoint named in the row answers with this status; the other two behave as
        // usual, so the outcome depends on that step alone.
        m_portal->setAnswer(endpoint, SimulatedAnswer::httpStatus(status));

        const Outcome outcome = search(QStringLiteral("OC90"), QString());
        QCOMPARE(m_portal->requests().size(), requestCount);
        if (passes) {
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
            QVERIFY(!outcome.value->isEmpty());
            return;
        }
        const auto error = outcome.errorAs<AutoligaPortalError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->kind(), AutoligaPortalError::Kind::http);
        // The error carries the status as a number as well as in its text, and the two have to
        // agree.
        QCOMPARE(error->statusCode(), status);
        QCOMPARE(outcome.errorDescription(), httpText(status));
        verifyNothingRecorded();
    }

    void failsWithoutRecordingAnything_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<SimulatedAnswer>("searchAnswer");
        QTest::addColumn<QString>("errorClass");
        QTest::addColumn<QString>("description");
        // The start of the error's detail line; empty when it has none.
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("requestCount");
        const QString password = AutoligaSimulator::demoPassword;
        // The search answer is left at its default because it is not reached: the login is refused
        // with 401 after two requests.
        QTest::addRow("login refused")
            << "wrong" << SimulatedAnswer() << "portal" << httpText(401) << "" << 2;
        // The body cannot be parsed, so the error is a JSON one. Its detail is compared only by
        // its start, since the rest depends on where parsing stopped.
        QTest::addRow("answer not JSON")
            << password << SimulatedAnswer::withBody("<html>Ошибка</html>") << "json"
            << "ответ не удалось прочитать"
            << "The given data was not valid JSON (" << 3;
        // This is valid JSON, but the rows are a list where the portal's own answer groups them in
        // an object. It therefore counts as an unknown format and not as unreadable.
        QTest::addRow("rows as a list")
            << password << SimulatedAnswer::withBody(R"({"data": {"rows": []}})") << "portal"
            << "Портал Автолиги вернул ответ неизвестного формата."
            << "" << 3;
        // 4096 bytes more than the default limit for a body. The caller sees the same error as for
        // an unknown format.
        QTest::addRow("answer past the body limit")
            << password << SimulatedAnswer::huge(HttpRequest::defaultMaxBodyBytes + 4096) << "portal"
            << "Портал Автолиги вернул ответ неизвестного формата."
            << "" << 3;
        QTest::addRow("answer never comes") << password << SimulatedAnswer::stalled() << "transport"
                                            << "сервер не ответил вовремя"
                                            << "Operation timed out" << 3;
    }

    void failsWithoutRecordingAnything()
    {
        QFETCH(QString, password);
        QFETCH(SimulatedAnswer, searchAnswer);
        QFETCH(QString, errorClass);
        QFETCH(QString, description);
        QFETCH(QString, detail);
        QFETCH(int, requestCount);
        m_credentials->set(passwordAccount, password);
        m_portal->setAnswer(AutoligaSimulator::searchEndpoint, searchAnswer);
        // The stalled answer can end only by timeout, so that row waits 300 ms. The others get 5
        // s, so that a slow machine does not turn their errors into timeouts.
        connectProvider(m_portal->baseUrl(), searchAnswer.stalls ? 300ms : 5s);

        const Outcome outcome = search(QStringLiteral("OC90"), QStringLiteral("MAHLE"));
        // The class is checked first and prints the error's text when it differs, which tells more
        // than a mismatch between two descriptions.
        QVERIFY2(errorClassOf(outcome) == errorClass, qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.errorDescription(), description);
        const QString givenDetail = failureDetail(outcome.error);
        QVERIFY2(detail.isEmpty() ? givenDetail.isEmpty() : givenDetail.startsWith(detail),
                 qPrintable(givenDetail));
        QCOMPARE(m_portal->requests().size(), requestCount);
        verifyNothingRecorded();
    }

    void refusesMissingCredentialsBeforeAnyRequest_data()
    {
        // QVariant separates two cases that a QString would merge: an invalid one means nothing is
        // stored, a valid one may hold an empty string.
        QTest::addColumn<QVariant>("login");
        QTest::addColumn<QVariant>("password");
        const QVariant login = AutoligaSimulator::demoLogin;
        const QVariant password = AutoligaSimulator::demoPassword;
        QTest::addRow("no password stored") << login << QVariant();
        QTest::addRow("no login stored") << QVariant() << password;
        QTest::addRow("empty password") << login << QVariant(QString());
        // The login consists of white space only, so trimming leaves nothing and it counts as
        // missing.
        QTest::addRow("login of white space") << QVariant(" \t\r\n ") << password;
    }

    void refusesMissingCredentialsBeforeAnyRequest()
    {
        QFETCH(QVariant, login);
        QFETCH(QVariant, password);
        // init() has stored the demo login and password. Both are removed first, so that a value
        // absent from the row is really absent from the store.
        m_credentials->remove(loginAccount);
        m_credentials->remove(passwordAccount);
        if (login.isValid())
            m_credentials->set(loginAccount, login.toString());
        if (password.isValid())
            m_credentials->set(passwordAccount, password.toString());

        const Outcome outcome = search(QStringLiteral("OC90"), QString());
        const auto error = outcome.errorAs<AutoligaPortalError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->kind(), AutoligaPortalError::Kind::missingCredentials);
        QCOMPARE(outcome.errorDescription(),
                 QStringLiteral("Укажите логин и пароль портала Автолиги в настройках поставщика."));
        // Not even the warm-up is sent: the credentials are checked before the portal is
        // contacted.
        QCOMPARE(m_portal->requests().size(), 0);
        verifyNothingRecorded();
    }

    void passesAStoreFailureThroughUnchanged()
    {
        // The store itself throws here, which is not the same as having no entry. The error has to
        // arrive with its own type, status and text, not as missing credentials.
        m_credentials->failReadsWith(std::make_exception_ptr(
            KeychainStore::KeychainError(-25308, QStringLiteral("Хранилище заблокировано"))));
        const Outcome outcome = search(QStringLiteral("OC90"), QString());
        const auto error = outcome.errorAs<KeychainStore::KeychainError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->status(), -25308);
        QCOMPARE(outcome.errorDescription(), QStringLiteral("Хранилище заблокировано"));
        QCOMPARE(m_portal->requests().size(), 0);
    }

    void refusesAnAddressItMustNotUse_data()
    {
        QTest::addColumn<QUrl>("baseURL");
        QTest::addRow("none configured") << QUrl();
        // Without a scheme QUrl takes the whole text for a path, so there is no host to connect
        // to.
        QTest::addRow("no scheme") << QUrl(QStringLiteral("portal.example.ru"));
        QTest::addRow("not http") << QUrl(QStringLiteral("ftp://127.0.0.1/"));
        // The password would travel in clear text.
        QTest::addRow("plain http off this machine") << QUrl(QStringLiteral("http://portal.example.ru/"));
    }

    void refusesAnAddressItMustNotUse()
    {
        QFETCH(QUrl, baseURL);
        // Replaces the client that init() connected to the simulator. The stored credentials stay
        // valid, so the address is the only reason to refuse.
        connectProvider(baseURL);
        const Outcome outcome = search(QStringLiteral("OC90"), QString());
        const auto error = outcome.errorAs<AutoligaPortalError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->kind(), AutoligaPortalError::Kind::invalidAddress);
        QCOMPARE(outcome.errorDescription(),
                 QStringLiteral("Не удалось сформировать адрес запроса к порталу Автолиги."));
        verifyNothingRecorded();
    }

    void startsEachCallWithNoCookies()
    {
        // Both calls go through the same client, so any cookie kept between them would show up in
        // the second. Each makes three requests: 0 to 2 belong to the first call, 3 to 5 to the
        // second.
        for (int call = 0; call < 2; ++call) {
            const Outcome outcome = search(QStringLiteral("OC90"), QString());
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        }
        const QList<RecordedRequest> sent = m_portal->requests();
        QCOMPARE(sent.size(), 6);
        QCOMPARE(sent[3].url.path(), AutoligaSimulator::warmUpEndpoint);
        QCOMPARE(sent[3].header("Cookie"), std::nullopt);
        const RecordedRequest& secondLogin = sent[4];
        QCOMPARE(secondLogin.url.path(), AutoligaSimulator::loginEndpoint);
        QVERIFY(!cookieOf(secondLogin, AutoligaSimulator::visitorCookie).isEmpty());
        // The second warm-up has brought a new visitor cookie, and the login uses that one, not
        // the one from the first call.
        QVERIFY(cookieOf(secondLogin, AutoligaSimulator::visitorCookie) !=
                cookieOf(sent[1], AutoligaSimulator::visitorCookie));
        // The first call's session cookie must not come along with the second login, or the portal
        // would see a continued session.
        QCOMPARE(cookieOf(secondLogin, AutoligaSimulator::sessionCookie), QByteArray());
        QVERIFY(cookieOf(sent[5], AutoligaSimulator::sessionCookie) !=
                cookieOf(sent[2], AutoligaSimulator::sessionCookie));
    }

    // Each call asks the factory for its session once it knows where it goes, and the session ends with
    // the call, however the call ends.
    void sendsEachCallThroughASessionOfTheFactory()
    {
        // A QPointer becomes null when its object is destroyed, so the test can see that a jar is
        // gone without touching it.
        QList<QPointer<QNetworkCookieJar>> jars;
        QStringList received;
        const auto newSession = [&jars, &received] {
            auto jar = std::make_unique<WatchedJar>(received);
            // The pointer is noted before the jar moves into the session, because after the move
            // the local variable is empty.
            jars.append(jar.get());
            return std::make_unique<HttpSession>(std::move(jar));
        };
        // Does what connectProvider() does, but gives the client the factory above, so each
        // session it uses has a watched jar.
        const auto connectWith = [&](const QUrl& baseURL) {
            m_client = std::make_unique<AutoligaClient>(baseURL, *m_credentials, 5s, 10s, newSession);
            m_provider = std::make_unique<AutoligaProvider>(*m_client, *m_tracker, *m_context);
        };

        // This address is refused because it is plain http to another host. No jar exists
        // afterwards, so the factory was not asked.
        connectWith(QUrl(QStringLiteral("http://portal.example.ru/")));
        QVERIFY(search(QStringLiteral("OC90"), QString()).errorAs<AutoligaPortalError>());
        QCOMPARE(jars.size(), 0);

        connectWith(m_portal->baseUrl());
        const Outcome found = search(QStringLiteral("OC90"), QString());
        QVERIFY2(!found.failed(), qPrintable(found.errorDescription()));
        // Makes the next call fail late, after its login has succeeded, so the second session is
        // one that ends in an error.
        m_portal->setAnswer(AutoligaSimulator::searchEndpoint, SimulatedAnswer::withBody("<html>"));
        QVERIFY(search(QStringLiteral("OC90"), QString()).errorAs<PortalJsonError>());

        QCOMPARE(jars.size(), 2);
        // One call succeeded and the other failed, and both jars are gone while the client still
        // exists: the sessions end with the calls, not with the client.
        QVERIFY(jars[0].isNull() && jars[1].isNull());
        // Each login set the session cookie once in a watched jar. This shows that the requests
        // really went through the factory's sessions and not through another one.
        QCOMPARE(received.count(QString::fromUtf8(AutoligaSimulator::sessionCookie)), 2);
    }

    void followsRedirectsOnlyWithinThePortal_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("toAnotherOrigin");
        QTest::addRow("search within the portal") << AutoligaSimulator::searchEndpoint << false;
        QTest::addRow("login within the portal") << AutoligaSimulator::loginEndpoint << false;
        QTest::addRow("login to another origin") << AutoligaSimulator::loginEndpoint << true;
    }

    void followsRedirectsOnlyWithinThePortal()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, toAnotherOrigin);
        // A second simulator has its own port, and a different port is enough to make it another
        // origin.
        AutoligaSimulator elsewhere;
        QVERIFY(elsewhere.listen());
        const QUrl target = (toAnotherOrigin ? elsewhere.baseUrl() : m_portal->baseUrl()).resolved(endpoint);
        // Only the next request to the endpoint is redirected. When it leads back to the same
        // endpoint, the second request gets the ordinary answer instead of going round in a loop.
        m_portal->redirectNext(endpoint, target);

        const Outcome outcome = search(QStringLiteral("OC90"), QString());
        // The login body holds the password: it never reaches another origin.
        QCOMPARE(elsewhere.requests().size(), 0);
        if (!toAnotherOrigin) {
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
            // One request was redirected and one followed it. The login row succeeds as a whole,
            // so its credentials arrived with the second request too.
            QCOMPARE(m_portal->requests(endpoint).size(), 2);
            return;
        }
        const auto error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        // Qt reports a redirect that its policy does not allow with this code, so the refusal
        // reaches the caller as a transport error, not as a portal error.
        QCOMPARE(error->code(), QNetworkReply::InsecureRedirectError);
        // The call ends at the redirected login: the search is not sent.
        QCOMPARE(m_portal->requestPaths(), (QStringList{AutoligaSimulator::warmUpEndpoint, endpoint}));
        verifyNothingRecorded();
    }
};

KORVALA_TEST(AutoligaProviderTest)
#include "AutoligaProviderTest.moc"
