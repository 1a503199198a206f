/*
 * Exercises AutopiterClient against a simulated service, from the escaping of text and the reading
 * of booleans up to sessions that several clients share. The rig starts before a test row and
 * stops after it, and holds the simulator, the credential store and the client. A networked test
 * arranges answers, credentials or rival logins first, then runs a client coroutine to its end
 * with runTask and compares both the outcome and the actions the simulator recorded. Those lists
 * show how far a call got: a check of the session, a login with a second check if there was none,
 * then the real request.
 */
#include "suppliers/autopiter/AutopiterClient.h"

#include "AutopiterTestRig.h"
#include "model/SupplierTable.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/TransportError.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace std::chrono_literals;

using ActionAnswers = QList<std::pair<QString, SimulatedAnswer>>;
// Lets a test table carry the type through QMetaType. The alias is needed here because the comma
// inside std::pair would otherwise split the macro's argument in two.
Q_DECLARE_METATYPE(ActionAnswers)

namespace {

const QString userIDAccount = CredentialAccounts::autopiterUserID();
const QString passwordAccount = CredentialAccounts::autopiterPassword();
// The action names serve both as keys for setAnswer and as the strings compared with the
// simulator's record; expectedEnvelope also uses them as element names.
const QString isAuthorization = AutopiterSimulator::isAuthorizationAction;
const QString authorization = AutopiterSimulator::authorizationAction;
const QString findCatalog = AutopiterSimulator::findCatalogAction;
const QString getPriceId = AutopiterSimulator::getPriceIdAction;

// The document the service expects, written out line by line.
QByteArray expectedEnvelope(const QString& action, const QString& body)
{
    // Each arg() binds to its own literal before the parts are joined, so a percent sign in the
    // body is never taken for a placeholder. Only the first line of a body gets the six spaces;
    // further lines must come with whatever indentation is expected, and an empty body leaves a
    // line of six spaces. No newline follows the closing tag.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<soap:Envelope\n"
                           "  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
                           "  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                           "  <soap:Body>\n") +
            QStringLiteral("    <%1 xmlns=\"http://www.autopiter.ru/\">\n").arg(action) +
            QStringLiteral("      %1\n").arg(body) + QStringLiteral("    </%1>\n").arg(action) +
            QStringLiteral("  </soap:Body>\n"
                           "</soap:Envelope>"))
        .toUtf8();
}

// Takes an ordinary answer and replaces only its status, so a body can be paired with an error
// code or with 200.
SimulatedAnswer answerWith(int status, QByteArray body)
{
    SimulatedAnswer answer = SimulatedAnswer::withBody(std::move(body));
    answer.status = status;
    return answer;
}

// The action names the result element, not the request being answered. Passing another action
// therefore gives an answer that lacks the element the client looks for, which one of the failure
// rows relies on.
SimulatedAnswer resultOf(const QString& action, const QString& result)
{
    return SimulatedAnswer::withBody(AutopiterSimulator::resultAnswer(action, result));
}

// Permission bits only: the mask drops the file type, so a regular file with st_mode 0100600 gives
// 0600. A path that can't be read gives -1, which equals no mode, so a missing file fails the
// comparison instead of passing for one without permissions.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 0777);
}

// Global because a Qt message handler is a plain function pointer and has no argument through
// which a test object could be reached. It outlives a single test, so whoever captures has to
// clear it first.
QStringList capturedMessages;

// Both calls run at once; what each answered (its size) or its failure, in that order.
QCoro::Task<QStringList> bothAnswers(QCoro::Task<QString> first, QCoro::Task<QString> second)
{
    // A QCoro task starts when it is created, so both calls are already under way when this is
    // entered; the loop only collects them in order. The tasks are taken by value to keep them
    // alive in this coroutine's frame while it is suspended.
    QStringList outcomes;
    // Pointers, because a task can be moved but not copied, and a braced list of the tasks
    // themselves would need copies.
    for (QCoro::Task<QString>* call : {&first, &second}) {
        try {
            // An answer with text becomes "1" and an empty one "0"; the length itself is not kept.
            // The catch stands inside the loop so that a failure of the first call doesn't keep
            // the second from being awaited.
            outcomes.append(QString::number((co_await *call).size() > 0));
        } catch (const std::exception& error) {
            outcomes.append(describeError(error));
        }
    }
    co_return outcomes;
}

// Stores the message whatever its type or category and passes nothing on, so while it is installed
// nothing reaches the test's own log. That is why it should be installed only around the call
// under test.
void captureMessage(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& message)
{
    capturedMessages.append(message);
}

} // namespace

// One rig serves all tests of the class, made afresh in init and torn down in cleanup, so no test
// may count on a session or a recorded request left by another. The class stands outside the
// unnamed namespace, and its slots are found by name: a name ending in _data supplies the rows of
// the slot with the same stem.
class AutopiterClientTest : public QObject {
    Q_OBJECT

    AutopiterTestRig m_rig;

    // Drops the answer, so that both calls have one type and tests can name them in a table
    // column; what remains to check is the failure and the recorded requests. Any name but
    // "catalog" means the price list. The operation is read before the first suspension, so the
    // reference isn't needed after that.
    QCoro::Task<> runOperation(const QString& operation)
    {
        if (operation == QLatin1String("catalog"))
            co_await m_rig.client->findCatalog(QStringLiteral("OC90"));
        else
            co_await m_rig.client->getPriceId(1003481, 1);
    }

private Q_SLOTS:
    // Qt Test runs this before each data row, not just once per function. A failed check here
    // keeps the row's body from running without a simulator.
    void init() { QVERIFY(m_rig.start(5s, 10s)); }

    // Runs after a row even if one of its checks failed and returned early, so the tests need no
    // teardown of their own.
    void cleanup() { m_rig.stop(); }

    // The order counts: were the ampersand replaced last, "<" would first become "&lt;" and then
    // "&amp;lt;". The first row has all five characters and would show it.
    void escapesTheFiveCharactersAmpersandFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addRow("all five") << R"(<a href="x">Tom's & Jerry's</a>)"
                                  << "&lt;a href=&quot;x&quot;&gt;Tom&apos;s &amp; Jerry&apos;s&lt;/a&gt;";
        // The input is plain text, not markup: an entity in it is escaped like anything else, so
        // that the service reads back the same characters.
        QTest::addRow("an entity already written") << "&lt;&amp;"
                                                   << "&amp;lt;&amp;amp;";
        QTest::addRow("nothing to escape") << "Фильтр W 712/75"
                                           << "Фильтр W 712/75";
    }
    void escapesTheFiveCharactersAmpersandFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(AutopiterClient::xmlEscape(text), escaped);
    }

    void readsBooleanResults_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result"); // "true", "false" or the failure's description
        const QString notBoolean =
            QStringLiteral("Некорректный SOAP-ответ Autopiter: IsAuthorizationResult.");
        // The surrounding white space and the letter case of the value don't matter, and the
        // element may stand inside another one.
        QTest::addRow("capitals and white space")
            << QByteArray("<r><IsAuthorizationResult> \n TRUE\t</IsAuthorizationResult></r>") << "true";
        QTest::addRow("one") << QByteArray("<IsAuthorizationResult>1</IsAuthorizationResult>") << "true";
        QTest::addRow("False") << QByteArray("<IsAuthorizationResult>False</IsAuthorizationResult>")
                               << "false";
        QTest::addRow("zero") << QByteArray("<IsAuthorizationResult>0</IsAuthorizationResult>") << "false";
        // The two values differ on purpose: a reader that took the last element would answer true.
        QTest::addRow("the first of two") << QByteArray("<IsAuthorizationResult>false</IsAuthorizationResult>"
                                                        "<IsAuthorizationResult>true</IsAuthorizationResult>")
                                          << "false";
        QTest::addRow("yes") << QByteArray("<IsAuthorizationResult>yes</IsAuthorizationResult>")
                             << notBoolean;
        QTest::addRow("empty") << QByteArray("<IsAuthorizationResult></IsAuthorizationResult>") << notBoolean;
        // This and the next row fix that the opening tag must match exactly. Neither a namespace
        // prefix nor an attribute is skipped over, even though the value inside is a good one.
        QTest::addRow("with a prefix")
            << QByteArray("<a:IsAuthorizationResult>true</a:IsAuthorizationResult>") << notBoolean;
        QTest::addRow("with an attribute")
            << QByteArray("<IsAuthorizationResult xsi:type=\"xsd:boolean\">true</IsAuthorizationResult>")
            << notBoolean;
        QTest::addRow("other letter case")
            << QByteArray("<isauthorizationresult>true</isauthorizationresult>") << notBoolean;
        QTest::addRow("not closed") << QByteArray("<IsAuthorizationResult>true") << notBoolean;
        // Both tags and a good value are there, but the closing tag has to come after the opening
        // one.
        QTest::addRow("closed before opened")
            << QByteArray("</IsAuthorizationResult>true<IsAuthorizationResult>") << notBoolean;
        // The byte 0xff can't occur in UTF-8. The result element before it is whole, yet the
        // answer is refused altogether.
        QTest::addRow("not UTF-8") << QByteArray("<IsAuthorizationResult>true</IsAuthorizationResult>\xff")
                                   << notBoolean;
        // 0xd0 opens a two-byte character whose second byte never comes. It has its own row
        // because a decoder that expects more input may hold such a byte back without reporting an
        // error, unlike the 0xff above.
        QTest::addRow("cut inside a character")
            << QByteArray("<IsAuthorizationResult>true</IsAuthorizationResult>\xd0") << notBoolean;
    }
    void readsBooleanResults()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        // Neither path can pass by mistake: a value returned where a failure was due gives "true"
        // or "false", which differs from the error text, and an exception where a value was due
        // gives a description that differs from "true" and "false".
        try {
            const bool value =
                AutopiterClient::parseBoolResult(QStringLiteral("IsAuthorizationResult"), answer);
            QCOMPARE(value ? QStringLiteral("true") : QStringLiteral("false"), result);
        } catch (const AutopiterError& error) {
            QCOMPARE(error.kind(), AutopiterError::Kind::invalidSOAPResponse);
            QCOMPARE(error.description(), result);
        }
    }

    // Every byte of every action's request, the headers, the trimmed user ID, the password exactly as
    // stored but escaped; and the service, which reads the document as XML, accepts the login.
    void sendsEachActionAsTheServiceExpects()
    {
        // Contains all five characters that need escaping and ends in a space. The simulator is
        // given the raw text, so the login passes only if unescaping the request restores it
        // exactly, the last space included.
        const QString password = QStringLiteral("p<a&\"s'> ");
        m_rig.simulator->setAcceptedCredentials(AutopiterSimulator::demoUserID, password);
        m_rig.credentials->set(userIDAccount, QStringLiteral(" \t") + AutopiterSimulator::demoUserID +
                                                  QStringLiteral(" \r\n"));
        m_rig.credentials->set(passwordAccount, password);

        const auto catalog = runTask(m_rig.client->findCatalog(QStringLiteral("  oc-90 <&>\n")));
        QVERIFY2(catalog.value, qPrintable(catalog.errorDescription()));
        QVERIFY(catalog.value->contains(QLatin1String("SearchCatalogModel")));
        // The smallest 64-bit number, which shows that the article ID is not narrowed on its way
        // into the request. It is written as a subtraction because 9223372036854775808 alone
        // doesn't fit the signed type, and the minus sign is not part of a literal.
        const auto prices = runTask(m_rig.client->getPriceId(-9223372036854775807LL - 1, 0));
        QVERIFY2(prices.value, qPrintable(prices.errorDescription()));

        // The first call finds no session, so it checks, logs in, checks again and only then
        // searches. The second finds the session valid and needs a single check before its own
        // request.
        QCOMPARE(m_rig.simulator->actions(), (QStringList{isAuthorization, authorization, isAuthorization,
                                                          findCatalog, isAuthorization, getPriceId}));
        // The later lines of a body start at the left margin because expectedEnvelope indents only
        // the first. The check has no parameters, hence the empty body.
        const QHash<QString, QString> bodies{
            {isAuthorization, QString()},
            {authorization, QStringLiteral("<UserID>712345</UserID>\n"
                                           "<Password>p&lt;a&amp;&quot;s&apos;&gt; </Password>\n"
                                           "<Save>true</Save>")},
            {findCatalog, QStringLiteral("<Number>oc-90 &lt;&amp;&gt;</Number>")},
            {getPriceId, QStringLiteral("<ArticleId>-9223372036854775808</ArticleId>\n"
                                        "<DetailUid xsi:nil=\"true\" />\n"
                                        "<Currency>РУБ</Currency>\n"
                                        "<SearchCross>0</SearchCross>\n"
                                        "<MinSalesRating>0</MinSalesRating>\n"
                                        "<MinRealTimeInProc>0</MinRealTimeInProc>")},
        };
        // Goes through all six requests, so the three checks are compared as well as the login and
        // the two calls.
        for (const RecordedRequest& request : m_rig.simulator->requests()) {
            const QString action = AutopiterSimulator::actionOf(request);
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.url.path(), QStringLiteral("/v2/price"));
            QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
            QCOMPARE(request.header("SOAPAction"), ("http://www.autopiter.ru/" + action).toUtf8());
            QCOMPARE(request.body, expectedEnvelope(action, bodies.value(action)));
        }
    }

    void blankNumberAsksNothing()
    {
        // The outcome has a value, and that value is empty: a blank number counts as a search
        // without results, not as a failure. Not even the session check is sent.
        const auto outcome = runTask(m_rig.client->findCatalog(QStringLiteral(" \n\t ")));
        QVERIFY(outcome.value);
        QVERIFY(outcome.value->isEmpty());
        QVERIFY(m_rig.simulator->requests().isEmpty());
    }

    void failsWithItsOwnError_data()
    {
        QTest::addColumn<QString>("operation");
        // A QVariant rather than a string, to tell an entry that isn't in the store (an invalid
        // variant) from one that is there but empty.
        QTest::addColumn<QVariant>("userID");
        QTest::addColumn<QVariant>("password");
        QTest::addColumn<ActionAnswers>("answers");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        // The exact actions in order, which show at which step the client gave up and that it sent
        // nothing after the failure.
        QTest::addColumn<QStringList>("sent");

        const QVariant user = AutopiterSimulator::demoUserID;
        const QVariant password = AutopiterSimulator::demoPassword;
        const QString missing = QStringLiteral("Не указаны User ID или пароль Autopiter.");
        const QString rejected = QStringLiteral("Autopiter отклонил авторизацию.");
        const QStringList check{isAuthorization};
        const QStringList login{isAuthorization, authorization};
        const QStringList loginAndCheck{isAuthorization, authorization, isAuthorization};
        using Kind = AutopiterError::Kind;

        // One check is sent although nothing is stored: the client asks about the session first
        // and reads the credentials only when it has to log in.
        QTest::addRow("nothing stored") << "catalog" << QVariant() << QVariant() << ActionAnswers()
                                        << int(Kind::missingCredentials) << missing << check;
        // The user ID is trimmed before it is tested for being empty, so white space alone counts
        // as missing and no login is tried.
        QTest::addRow("user ID of white space") << "price" << QVariant(" \r\n") << password << ActionAnswers()
                                                << int(Kind::missingCredentials) << missing << check;
        QTest::addRow("empty password") << "catalog" << user << QVariant("") << ActionAnswers()
                                        << int(Kind::missingCredentials) << missing << check;
        QTest::addRow("wrong password") << "catalog" << user << QVariant("wrong") << ActionAnswers()
                                        << int(Kind::authorizationRejected) << rejected << login;
        // The replaced login answer says true but sets no cookie. Without a cookie there is no
        // session to use, so the client stops there and doesn't go on to the second check.
        QTest::addRow("login true without the cookie")
            << "catalog" << user << password
            << ActionAnswers{{authorization, resultOf(authorization, "true")}}
            << int(Kind::missingAuthorizationCookie)
            << "Autopiter подтвердил авторизацию, но не вернул AuthCoocies." << login;
        // "yes" is neither true nor false. The client must not take it for false, which would
        // start a login.
        QTest::addRow("check answered yes: no login")
            << "catalog" << user << password
            << ActionAnswers{{isAuthorization, resultOf(isAuthorization, "yes")}}
            << int(Kind::invalidSOAPResponse) << "Некорректный SOAP-ответ Autopiter: IsAuthorizationResult."
            << check;
        // The login is answered with IsAuthorizationResult. That name ends in AuthorizationResult,
        // so a search that left out the opening bracket would wrongly find a value here.
        QTest::addRow("login answer without its result")
            << "catalog" << user << password
            << ActionAnswers{{authorization, resultOf(isAuthorization, "true")}}
            << int(Kind::invalidSOAPResponse) << "Некорректный SOAP-ответ Autopiter: AuthorizationResult."
            << login;
        // Each run of white space in the body becomes one space: the line break and three spaces
        // inside the fault text turn into a single one, and the newline at the end disappears
        // before the full stop is added.
        QTest::addRow("multi-line SOAP fault with status 500")
            << "catalog" << user << password
            << ActionAnswers{{isAuthorization,
                              answerWith(500,
                                         "<soap:Fault>\n  <faultcode>soap:Server</faultcode>\n"
                                         "\t<faultstring>Сервис\r\n   временно недоступен</faultstring>\n"
                                         "</soap:Fault>\n")}}
            << int(Kind::invalidSOAPResponse)
            << "Некорректный SOAP-ответ Autopiter: HTTP 500: <soap:Fault> <faultcode>soap:Server</faultcode> "
               "<faultstring>Сервис временно недоступен</faultstring> </soap:Fault>."
            << check;
        // With no body there is nothing to quote, so the failure is of the kind that names only
        // the status.
        QTest::addRow("status 503 without a body")
            << "catalog" << user << password << ActionAnswers{{isAuthorization, answerWith(503, "")}}
            << int(Kind::httpStatus) << "Autopiter вернул HTTP 503." << check;
        // Once white space is collapsed nothing is left, so this has to come out like an empty
        // body and not as a quotation of blanks.
        QTest::addRow("status 500 with white space only")
            << "price" << user << password << ActionAnswers{{isAuthorization, answerWith(500, " \r\n\t ")}}
            << int(Kind::httpStatus) << "Autopiter вернул HTTP 500." << check;
        // A body that can't be decoded isn't quoted either; the status alone is reported, and the
        // broken bytes don't hide it.
        QTest::addRow("error body not UTF-8")
            << "catalog" << user << password
            << ActionAnswers{{authorization, answerWith(502, "\xff\xfe oops")}} << int(Kind::httpStatus)
            << "Autopiter вернул HTTP 502." << login;
        // An error on the real request comes only after login and second check have succeeded, so
        // four actions are recorded. It isn't repeated.
        QTest::addRow("catalog refused")
            << "catalog" << user << password << ActionAnswers{{findCatalog, answerWith(404, "Not Found")}}
            << int(Kind::invalidSOAPResponse) << "Некорректный SOAP-ответ Autopiter: HTTP 404: Not Found."
            << (loginAndCheck + QStringList{findCatalog});
        // 0xc3 must be followed by a continuation byte, and 0x28 is an ordinary bracket. The
        // status is 200, so the error names the action where the rows above name the HTTP status.
        QTest::addRow("catalog answer not UTF-8")
            << "catalog" << user << password
            << ActionAnswers{{findCatalog, answerWith(200, "<a>\xc3\x28</a>")}}
            << int(Kind::invalidSOAPResponse) << "Некорректный SOAP-ответ Autopiter: FindCatalog."
            << (loginAndCheck + QStringList{findCatalog});
        QTest::addRow("price answer not UTF-8")
            << "price" << user << password << ActionAnswers{{getPriceId, answerWith(200, "<a>\xff</a>")}}
            << int(Kind::invalidSOAPResponse) << "Некорректный SOAP-ответ Autopiter: GetPriceId."
            << (loginAndCheck + QStringList{getPriceId});
        // An answer of 20,971,520 bytes ends in the same error as an undecodable one: the client
        // gives up on it instead of returning a part of it.
        QTest::addRow("catalog answer over the size limit")
            << "catalog" << user << password
            << ActionAnswers{{findCatalog, SimulatedAnswer::huge(qint64(20) * 1024 * 1024)}}
            << int(Kind::invalidSOAPResponse) << "Некорректный SOAP-ответ Autopiter: FindCatalog."
            << (loginAndCheck + QStringList{findCatalog});
    }
    void failsWithItsOwnError()
    {
        QFETCH(QString, operation);
        QFETCH(QVariant, userID);
        QFETCH(QVariant, password);
        QFETCH(ActionAnswers, answers);
        QFETCH(int, kind);
        QFETCH(QString, description);
        QFETCH(QStringList, sent);
        // The rig starts with credentials that work, which is why other tests can log in without
        // storing any. A row that wants an entry missing has to remove it.
        const auto store = [this](const QString& account, const QVariant& value) {
            if (value.isValid())
                m_rig.credentials->set(account, value.toString());
            else
                m_rig.credentials->remove(account);
        };
        store(userIDAccount, userID);
        store(passwordAccount, password);
        // Answers replace the simulator's own behaviour only for the actions listed; the others,
        // such as the login before a refused search, go on as usual.
        for (const auto& [action, answer] : answers)
            m_rig.simulator->setAnswer(action, answer);

        const auto outcome = runTask(runOperation(operation));
        // Yields nothing if the call succeeded or failed with another type, so it must be checked
        // before it is used. The message then tells what happened instead.
        const auto error = outcome.errorAs<AutopiterError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(outcome.errorDescription(), description);
        QCOMPARE(m_rig.simulator->actions(), sent);
    }

    // An error page of megabytes becomes a short readable excerpt in the error, never the whole page. (Of
    // this one's 10 MB only the head is read, and it ends in the middle of a letter.)
    void quotesOnlyTheBeginningOfAHugeErrorPage()
    {
        m_rig.credentials->set(userIDAccount, AutopiterSimulator::demoUserID);
        m_rig.credentials->set(passwordAccount, AutopiterSimulator::demoPassword);
        // 31 bytes in UTF-8, since a Cyrillic letter takes two. 10,000,000 / 31 gives 322,580
        // whole copies, 9,999,980 bytes, and with the 8 bytes of the opening the page has
        // 9,999,988.
        const QByteArray paragraph = QStringLiteral("<p>Сбой сервиса</p>\n").toUtf8();
        m_rig.simulator->setAnswer(
            isAuthorization,
            answerWith(500, "<html>\n\n" + paragraph.repeated(10'000'000 / paragraph.size())));
        const auto outcome = runTask(runOperation(QStringLiteral("catalog")));
        const auto error = outcome.errorAs<AutopiterError>();
        // Shortened, so that a description that did contain the page wouldn't flood the test log.
        QVERIFY2(error, qPrintable(outcome.errorDescription().left(200)));
        QCOMPARE(error->kind(), AutopiterError::Kind::invalidSOAPResponse);
        const QString description = outcome.errorDescription();
        // The bound covers the whole description, the fixed words in front of the quotation
        // included.
        QVERIFY2(description.size() < 400, qPrintable(QString::number(description.size())));
        QVERIFY(description.startsWith(QStringLiteral(
            "Некорректный SOAP-ответ Autopiter: HTTP 500: <html> <p>Сбой сервиса</p> <p>Сбой")));
        // The ellipsis marks the cut, and the sentence's full stop follows it. A cut inside a
        // letter must not make the body count as undecodable, which would have lost the excerpt.
        QVERIFY(description.endsWith(QStringLiteral("….")));
    }

    void passesCredentialStoreFailuresThrough()
    {
        // The error has to reach the caller with its own type and status, not turned into missing
        // credentials: a store that can't be read says nothing about what it holds.
        m_rig.credentials->failReadsWith(std::make_exception_ptr(
            KeychainStore::KeychainError(-25308, QStringLiteral("Хранилище заблокировано"))));
        const auto outcome = runTask(m_rig.client->findCatalog(QStringLiteral("OC90")));
        const auto error = outcome.errorAs<KeychainStore::KeychainError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->status(), -25308);
        // The check went out before the store was read; after the failed read no login follows.
        QCOMPARE(m_rig.simulator->actions(), QStringList{isAuthorization});
    }

    // The user reads a fixed Russian text for each kind of failure; Qt's own words are only the detail.
    void passesTransportFailuresThrough_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        // Only a part, matched without regard to letter case. For the two time limits it is also
        // the only thing that differs: code and description are the same, and the detail names the
        // limit that ran out.
        QTest::addColumn<QString>("detail"); // a part of the detail
        QTest::addRow("connection refused")
            << "refused" << int(QNetworkReply::ConnectionRefusedError) << "не удалось подключиться к серверу"
            << "Connection refused";
        QTest::addRow("host not found")
            << "unknown host" << int(QNetworkReply::HostNotFoundError) << "сервер не найден"
            << "korvala-test.invalid";
        QTest::addRow("TLS to a plain server")
            << "plain server" << int(QNetworkReply::SslHandshakeFailedError)
            << "не удалось установить защищённое соединение"
            << "SSL";
        QTest::addRow("idle time-out")
            << "idle" << int(QNetworkReply::TimeoutError) << "сервер не ответил вовремя"
            << "Operation timed out (idle limit";
        QTest::addRow("whole-load time-out")
            << "total" << int(QNetworkReply::TimeoutError) << "сервер не ответил вовремя"
            << "Operation timed out (whole-exchange limit";
        QTest::addRow("login never answered")
            << "login" << int(QNetworkReply::TimeoutError) << "сервер не ответил вовремя"
            << "Operation timed out";
    }
    void passesTransportFailuresThrough()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, detail);
        // A plain HTTP server, for the TLS case: whatever comes in, it answers in clear text.
        QTcpServer plain;
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left. The clear text sent back is no TLS record, which makes the client's handshake
        // fail at once instead of waiting for its time limit.
        connect(&plain, &QTcpServer::newConnection, this, [&plain] {
            while (QTcpSocket* socket = plain.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                });
            }
        });
        // Listening without a port lets the system pick a free one; closing the server then leaves
        // a port number on which nobody accepts connections.
        if (situation == QLatin1String("refused")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            // A new client is connected in each branch, since the address and the two limits are
            // handed over there: first the idle limit, then the one for the whole exchange.
            m_rig.connectClient(QUrl(QStringLiteral("http://127.0.0.1:%1/v2/price").arg(port)), 5s, 10s);
        } else if (situation == QLatin1String("unknown host")) {
            // The name can never resolve (RFC 2606); https, since plain http goes to this machine only.
            m_rig.connectClient(QUrl(QStringLiteral("https://korvala-test.invalid/v2/price")), 4s, 4s);
        } else if (situation == QLatin1String("plain server")) {
            QVERIFY(plain.listen(QHostAddress::LocalHost));
            m_rig.connectClient(QUrl(QStringLiteral("https://127.0.0.1:%1/v2/price").arg(plain.serverPort())),
                                4s, 4s);
        } else if (situation == QLatin1String("idle")) {
            // Each limit is the only one that can end the call within the test's 5 s.
            m_rig.simulator->setAnswer(isAuthorization, SimulatedAnswer::stalled());
            m_rig.connectClient(m_rig.simulator->endpointUrl(), 300ms, 8s);
        } else if (situation == QLatin1String("total")) {
            m_rig.simulator->setAnswer(isAuthorization, SimulatedAnswer::stalled());
            m_rig.connectClient(m_rig.simulator->endpointUrl(), 8s, 400ms);
        } else {
            // The check is answered normally and only the login hangs, so this shows that the
            // limits hold for the login request too.
            m_rig.simulator->setAnswer(authorization, SimulatedAnswer::stalled());
            m_rig.connectClient(m_rig.simulator->endpointUrl(), 300ms, 8s);
        }

        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(m_rig.client->findCatalog(QStringLiteral("OC90")));
        const auto error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(int(error->code()), code);
        QCOMPARE(error->description(), description);
        QVERIFY2(error->detail().contains(detail, Qt::CaseInsensitive), qPrintable(error->detail()));
        QVERIFY(clock.elapsed() < 5000);
    }

    // Neither the session cookie nor the password may travel in clear text off this machine: nothing is
    // sent, and the password is not even read.
    void refusesAPlainHttpEndpointElsewhere()
    {
        m_rig.connectClient(QUrl(QStringLiteral("http://127.0.0.2:9/v2/price")), 5s, 10s);
        const auto outcome = runTask(m_rig.client->findCatalog(QStringLiteral("OC90")));
        QVERIFY2(outcome.errorAs<TransportError>(), qPrintable(outcome.errorDescription()));
        // Zero reads show that the refusal comes before the client gets as far as needing a login.
        QCOMPARE(m_rig.credentials->readCount(), 0);
    }

    void reusesTheSessionUntilTheServiceEndsIt()
    {
        QVERIFY(!runTask(m_rig.client->findCatalog(QStringLiteral("OC90"))).failed());
        QVERIFY(!runTask(m_rig.client->getPriceId(1003481, 1)).failed());
        QCOMPARE(m_rig.simulator->actions(), (QStringList{isAuthorization, authorization, isAuthorization,
                                                          findCatalog, isAuthorization, getPriceId}));
        // One login reads two entries, user ID and password. The second call used the session and
        // read nothing.
        QCOMPARE(m_rig.credentials->readCount(), 2);

        // Ends the sessions on the service's side only. The client still holds its cookie and can
        // learn of the end only by asking, so the next list starts with a check and then logs in
        // anew.
        m_rig.simulator->expireSessions();
        m_rig.simulator->clearRequests();
        QVERIFY(!runTask(m_rig.client->findCatalog(QStringLiteral("OC90"))).failed());
        QCOMPARE(m_rig.simulator->actions(),
                 (QStringList{isAuthorization, authorization, isAuthorization, findCatalog}));
        // Two reads more than before: the credentials are fetched again for the new login, not
        // remembered from the first.
        QCOMPARE(m_rig.credentials->readCount(), 4);
    }

    // After a restart the saved session is used again without a login; the file that holds it is the
    // owner's alone.
    void keepsTheSessionAcrossRestarts()
    {
        QVERIFY(!runTask(m_rig.client->ensureAuthorized()).failed());
        // Group and others have no rights to the file, nor to the directory around it. Each
        // comparison also fails if its path doesn't exist, as modeOf then gives -1.
        QCOMPARE(modeOf(m_rig.jarPath()), 0600);
        QCOMPARE(modeOf(QFileInfo(m_rig.jarPath()).absolutePath()), 0700);

        // Stands for the restart: the new client has only the saved file to learn the session
        // from.
        m_rig.connectClient(m_rig.simulator->endpointUrl(), 5s, 10s);
        m_rig.simulator->clearRequests();
        // Asked before any request, so the cookie can have come only from the file.
        QVERIFY(m_rig.client->hasAuthCookie());
        const auto outcome = runTask(m_rig.client->ensureAuthorized());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(m_rig.simulator->actions(), QStringList{isAuthorization});
        QVERIFY(
            m_rig.simulator->requests().constFirst().header("Cookie").value_or("").contains("AuthCoocies="));
        // Both reads belong to the login before the restart.
        QCOMPARE(m_rig.credentials->readCount(), 2);
    }

    // The cookie counts under its name in any letter case, and every such cookie goes before a login, so
    // an old one can never pass for the new login's.
    void recognisesTheSessionCookieInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("cookieName");
        QTest::addColumn<bool>("recognised");
        QTest::addRow("as the service spells it") << "AuthCoocies" << true;
        QTest::addRow("capitals") << "AUTHCOOCIES" << true;
        QTest::addRow("lower case") << "authcoocies" << true;
        // One letter away from the service's spelling and easily mistaken for it: letter case is
        // forgiven, another spelling isn't.
        QTest::addRow("another name") << "AuthCookies" << false;
    }
    void recognisesTheSessionCookieInAnyLetterCase()
    {
        QFETCH(QString, cookieName);
        QFETCH(bool, recognised);
        m_rig.simulator->setCookieName(cookieName);
        const auto login = runTask(m_rig.client->ensureAuthorized());
        QCOMPARE(m_rig.client->hasAuthCookie(), recognised);
        // The simulator did accept the login, but its cookie has a name the client doesn't count.
        // No session exists, so the second half of the test can't apply.
        if (!recognised) {
            QCOMPARE(login.errorAs<AutopiterError>()->kind(),
                     AutopiterError::Kind::missingAuthorizationCookie);
            return;
        }
        QVERIFY2(!login.failed(), qPrintable(login.errorDescription()));

        // The client now holds a dead cookie, and the next login is answered true without a new
        // one. If the old cookie were left in place, it would be taken for the new login's and the
        // failure would go unnoticed.
        m_rig.simulator->expireSessions();
        m_rig.simulator->setAnswer(authorization, resultOf(authorization, QStringLiteral("true")));
        const auto relogin = runTask(m_rig.client->ensureAuthorized());
        const auto error = relogin.errorAs<AutopiterError>();
        QVERIFY2(error, qPrintable(relogin.errorDescription()));
        QCOMPARE(error->kind(), AutopiterError::Kind::missingAuthorizationCookie);
        QVERIFY(!m_rig.client->hasAuthCookie());
    }

    // A device clock a month fast: the session cookie, valid for 30 days by the service's clock, has
    // expired by this one's the moment it comes. The user is told to look at the clock.
    void saysTheClockIsWrongWhenTheSessionCookieComesExpired()
    {
        // Instead of moving this machine's clock ahead, the simulator's is set back 31 days. A
        // cookie valid for 30 days from then ran out a day ago by the local clock.
        m_rig.simulator->setClockOffset(std::chrono::hours(-24 * 31));
        const auto outcome = runTask(m_rig.client->findCatalog(QStringLiteral("OC90")));
        const auto error = outcome.errorAs<AutopiterError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->kind(), AutopiterError::Kind::expiredAuthorizationCookie);
        QVERIFY2(outcome.errorDescription().endsWith(QStringLiteral("проверьте дату и время на устройстве.")),
                 qPrintable(outcome.errorDescription()));

        // Once the clock is right, the same login passes, and a login that sets no cookie at all is still
        // told apart from one whose cookie came dead.
        m_rig.simulator->setClockOffset(std::chrono::seconds(0));
        QVERIFY(!runTask(m_rig.client->ensureAuthorized()).failed());
        m_rig.simulator->expireSessions();
        m_rig.simulator->setAnswer(authorization, resultOf(authorization, QStringLiteral("true")));
        const auto without = runTask(m_rig.client->ensureAuthorized());
        QCOMPARE(without.errorAs<AutopiterError>()->kind(), AutopiterError::Kind::missingAuthorizationCookie);
    }

    // Another device with the same account logs in between this client's login and its call, three times
    // over. The credentials were accepted each time, so the client pauses a little, logs in again and makes
    // the refused call once more, until it passes.
    void winsBackASessionOtherLoginsTake_data()
    {
        QTest::addColumn<QString>("operation");
        // With 0 the check after the login already finds the session gone. With 1 that check still
        // passes and the real request is the one refused, so the client must recover at either
        // point.
        QTest::addColumn<int>("uses"); // requests a session serves before the other login ends it
        QTest::addRow("catalog, each session ended as its login answers") << "catalog" << 0;
        QTest::addRow("catalog, each session ended after its login's check") << "catalog" << 1;
        QTest::addRow("price list, each session ended after its login's check") << "price" << 1;
    }
    void winsBackASessionOtherLoginsTake()
    {
        QFETCH(QString, operation);
        QFETCH(int, uses);
        // Three logins lose their session and the fourth keeps it, hence four login requests
        // below.
        m_rig.simulator->setRivalLogins(3, uses);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(runOperation(operation));
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(m_rig.simulator->requests(authorization).size(), 4);
        QCOMPARE(m_rig.simulator->actions().constLast(), operation == u"catalog" ? findCatalog : getPriceId);
        // Three pauses of at least 25 ms before the logins that followed a lost session.
        QVERIFY2(clock.elapsed() >= 75, qPrintable(QString::number(clock.elapsed())));
    }

    // Other logins take every session, or the service never accepts the new one: once the call's deadline
    // has passed, it says that the session was taken (the credentials were accepted, so it does not blame
    // them), having tried again with pauses between, not in a tight loop.
    void saysTheSessionWasTakenOnceTheDeadlinePassed_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("uses"); // as above; -1: IsAuthorization is always false
        QTest::addRow("every session ended as its login answers") << "catalog" << 0;
        QTest::addRow("every session ended after its login's check") << "price" << 1;
        QTest::addRow("the service never accepts the new session") << "price" << -1;
    }
    void saysTheSessionWasTakenOnceTheDeadlinePassed()
    {
        QFETCH(QString, operation);
        QFETCH(int, uses);
        // The window has to be set before connectClient, because a client that already exists
        // isn't the one to get it. A short window keeps the test brief.
        m_rig.sessionRetryWindow = 1500ms;
        m_rig.connectClient(m_rig.simulator->endpointUrl(), 5s, 10s);
        // No rival is needed here: the login succeeds each time with a cookie, but the check keeps
        // saying false. Without a deadline the client would log in for ever.
        if (uses < 0)
            m_rig.simulator->setAnswer(isAuthorization, resultOf(isAuthorization, QStringLiteral("false")));
        else
            m_rig.simulator->setRivalLogins(1'000'000, uses);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(runOperation(operation));
        const auto error = outcome.errorAs<AutopiterError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->kind(), AutopiterError::Kind::sessionTaken);
        QCOMPARE(outcome.errorDescription(),
                 QStringLiteral("сессию занял другой вход с этим аккаунтом; повторите поиск"));
        // The lower bound shows that the client used its whole window before giving up, the upper
        // one that it stopped soon after and didn't wait for a limit of the connection.
        QVERIFY2(clock.elapsed() >= 1500 && clock.elapsed() < 4000,
                 qPrintable(QString::number(clock.elapsed())));
        const auto logins = m_rig.simulator->requests(authorization).size();
        // At least three logins prove that it tried again. Fewer than thirty in 1500 ms means that
        // they lie roughly 50 ms or more apart; a constant pause of 25 ms would leave room for up
        // to 60.
        QVERIFY2(logins >= 3 && logins < 30, qPrintable(QString::number(logins)));
    }

    // Two processes on one profile (here two clients over one cookie file) find no session at once: one
    // logs in, the other waits for that login and takes the session it stored instead of ending it with a
    // login of its own.
    void processesOverOneCookieFileLogInOnce()
    {
        // The delay keeps the first login under way long enough for the second client to find no
        // session as well; otherwise it might simply see the finished one.
        m_rig.simulator->setLatency(20ms);
        const std::unique_ptr<AutopiterClient> other =
            m_rig.otherProcessClient(m_rig.simulator->endpointUrl(), 5s, 10s);
        const auto outcome = runTask(
            bothAnswers(m_rig.client->findCatalog(QStringLiteral("OC90")), other->getPriceId(1003481, 1)));
        QVERIFY(outcome.value);
        // "1" stands for an answer with text, so both calls succeeded and neither came back empty.
        QCOMPARE(*outcome.value, (QStringList{"1", "1"}));
        // The one login is the point of the test: two would mean that the second client had ended
        // the session of the first.
        QCOMPARE(m_rig.simulator->requests(authorization).size(), 1);
    }

    // Another process logged in and stored its session within one tick of the file clock, the file keeping
    // its size, so the file looks unchanged: this client still finds that session there rather than
    // logging in over it.
    void takesTheSessionAnotherProcessStoredUnnoticed()
    {
        QVERIFY(!runTask(m_rig.client->ensureAuthorized()).failed());
        const qint64 sizeBefore = QFileInfo(m_rig.jarPath()).size();
        const QDateTime stampBefore = QFileInfo(m_rig.jarPath()).lastModified();
        const std::unique_ptr<AutopiterClient> other =
            m_rig.otherProcessClient(m_rig.simulator->endpointUrl(), 5s, 10s);
        // Without this the other client would find the first one's session valid and wouldn't log
        // in, so the file would keep the old cookie.
        other->clearAuthCookies();
        QVERIFY(!runTask(other->ensureAuthorized()).failed());
        QCOMPARE(m_rig.simulator->requests(authorization).size(), 2);
        // The file must be open for its time to be set; this mode allows it without truncating the
        // saved cookies.
        QFile file(m_rig.jarPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stampBefore, QFileDevice::FileModificationTime));
        file.close();
        // Confirms the situation itself: size and time are what the first client last saw, so
        // neither can tell it that the content has changed.
        QCOMPARE(QFileInfo(m_rig.jarPath()).size(), sizeBefore);
        QCOMPARE(QFileInfo(m_rig.jarPath()).lastModified(), stampBefore);

        m_rig.simulator->clearRequests();
        const auto catalog = runTask(m_rig.client->findCatalog(QStringLiteral("OC90")));
        QVERIFY2(catalog.value, qPrintable(catalog.errorDescription()));
        // A single check and no login: the first client picked up the stored session although the
        // file looked the same to it.
        QCOMPARE(m_rig.simulator->actions(), (QStringList{isAuthorization, findCatalog}));
        // And the other process's session lives on.
        QVERIFY(!runTask(other->getPriceId(1003481, 1)).failed());
        QVERIFY(m_rig.simulator->requests(authorization).isEmpty());
    }

    void neverLogsTheSecrets()
    {
        capturedMessages.clear();
        // The previous handler is put back before the first check, because a failed check returns
        // from the function at once and would leave the capturing one installed for the tests that
        // follow.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const auto outcome = runTask(m_rig.client->findCatalog(QStringLiteral("OC90")));
        qInstallMessageHandler(previous);
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        // The last request is the search, made with the session, so its header carries the token.
        // Everything after the first equals sign is taken.
        const QByteArray cookie = m_rig.simulator->requests().constLast().header("Cookie").value_or("");
        const QString token = QString::fromUtf8(cookie.mid(cookie.indexOf('=') + 1));
        // An empty token would be contained in any message and make the checks below fail for the
        // wrong reason; this reports a missing cookie as such.
        QVERIFY(!token.isEmpty());
        for (const QString& message : std::as_const(capturedMessages)) {
            QVERIFY2(!message.contains(token), qPrintable(message));
            QVERIFY2(!message.contains(AutopiterSimulator::demoPassword), qPrintable(message));
        }
    }
};

// The class is defined in a source file, so the code moc generates for it has to be included in
// the same file, after the definition.
KORVALA_TEST(AutopiterClientTest)
#include "AutopiterClientTest.moc"
