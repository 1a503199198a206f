/*
 * Runs HttpSession against servers on the local machine and checks both what the caller gets back
 * and what the server received. A typical test scripts the server's answers, builds a request with
 * getWithKey, and hands the send task to runTask, which turns a value or a thrown error into a
 * TaskOutcome to compare. Tests with a _data slot run once for each row of its table. The servers,
 * sessions and captured values are locals of the test, so cookies, connections and request counts
 * start from nothing each time.
 */
#include "suppliers/HttpSession.h"

#include "suppliers/TransportError.h"
#include "support/ScriptedHttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Answer = ScriptedHttpServer::Answer;

// The method stays at HttpRequest's default, so a test that needs a POST sets it afterwards. The
// "key" header stands for a supplier credential: the redirect tests look for it on the receiving
// server. The idle time of 5 s ends a request that hangs, and tests about timing replace it.
HttpRequest getWithKey(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    request.headers = {{QByteArrayLiteral("key"), QByteArrayLiteral("secret-key")}};
    request.idleTimeout = 5s;
    return request;
}

// The delay goes into the Answer unchanged, which is how the timing tests make a server slow.
// Called with no arguments, this is a 200 with the body "{}" and no delay.
Answer ok(const QByteArray& body = QByteArrayLiteral("{}"), std::chrono::milliseconds delay = 0ms)
{
    return {ScriptedHttpServer::response(200, body), delay, false};
}

// Sends and waits, ending the session (when asked) while the request is still open.
QCoro::Task<HttpResponse> sendThenEnd(std::unique_ptr<HttpSession> session, HttpRequest request,
                                      std::chrono::milliseconds endAfter)
{
    // A QCoro task starts running when it is called, so the request is under way before the sleep
    // begins and not only at the co_await at the end.
    auto pending = session->send(std::move(request));
    co_await QCoro::sleepFor(endAfter);
    // The task is still held here while its session is destroyed. The await below must therefore
    // finish with the cancellation error, which this coroutine passes on to its caller, and must
    // not hang.
    session.reset();
    co_return co_await pending;
}

// Starts every request before waiting for the first one, so they compete for connections. The
// statuses come back in the order of the requests, whatever order the answers arrive in.
QCoro::Task<QList<int>> sendAll(HttpSession::Sender sender, QList<HttpRequest> requests)
{
    // The tasks are kept here until they are awaited, because each one holds the only handle to
    // the result of its request.
    std::vector<QCoro::Task<HttpResponse>> pending;
    for (HttpRequest& request : requests)
        pending.push_back(sender.send(std::move(request)));
    QList<int> statuses;
    // An answer without a status becomes -1, so it cannot be counted as a 200. A failed request
    // throws from its await and fails the whole batch.
    for (auto& task : pending)
        statuses.append((co_await task).statusCode.value_or(-1));
    co_return statuses;
}

} // namespace

class HttpSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers the two ways a session loses its network manager: the session is destroyed along with
    // its own, or a borrowed one is destroyed while the session lives on.
    void endingTheSessionCancelsItsOpenRequests_data()
    {
        QTest::addColumn<bool>("ownsManager");
        QTest::addRow("own manager") << true;
        QTest::addRow("borrowed manager destroyed") << false;
    }
    void endingTheSessionCancelsItsOpenRequests()
    {
        QFETCH(bool, ownsManager);
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        // The request has to be still open when the 200 ms are over, so the script gives no
        // response bytes.
        server.setScript([](const auto&) { return Answer{{}, 0ms, true}; });

        TaskOutcome<HttpResponse> outcome;
        // Filled only for the borrowed manager: in the other case the session no longer exists and
        // nothing more can be sent through it.
        std::optional<TaskOutcome<HttpResponse>> later;
        if (ownsManager) {
            outcome =
                runTask(sendThenEnd(std::make_unique<HttpSession>(), getWithKey(server.url("/slow")), 200ms));
        } else {
            auto manager = std::make_unique<QNetworkAccessManager>();
            const HttpSession session(*manager);
            auto pending = session.send(getWithKey(server.url("/slow")));
            // The timer needs a running event loop, so it fires while runTask below is waiting.
            // The lambda may take the manager by reference because runTask returns before this
            // block ends.
            QTimer::singleShot(200ms, [&manager] { manager.reset(); });
            outcome = runTask(std::move(pending));
            // A session whose manager is gone refuses further requests the same way.
            later = runTask(session.send(getWithKey(server.url("/again"))));
            QCOMPARE(later->errorAs<TransportError>()->code(), QNetworkReply::OperationCanceledError);
        }
        QVERIFY(outcome.failed());
        // The request would give up on its own only after 5 s. Ended at 200 ms, it has to report a
        // cancellation and not a timeout.
        QCOMPARE(outcome.errorAs<TransportError>()->code(), QNetworkReply::OperationCanceledError);
        // Whether the open exchange or the refused send notices it, a cancellation reads the same.
        QCOMPARE(outcome.errorDescription(), QStringLiteral("запрос отменён"));
        QCOMPARE(failureDetail(outcome.error), QStringLiteral("Operation canceled"));
        if (later) {
            QCOMPARE(later->errorDescription(), outcome.errorDescription());
            QCOMPARE(failureDetail(later->error), failureDetail(outcome.error));
        }
        // Only the request to /slow reached the server; the later send to /again was refused
        // before anything went out.
        QCOMPARE(server.requests().size(), 1);
    }

    // A connection opened ahead (when the search field gets focus) carries the search's first request:
    // nothing is sent until then, and no second connection is opened for it.
    void aConnectionOpenedAheadCarriesTheFirstRequest()
    {
        // A bare TCP server is used here because the test must see connections and received bytes
        // separately: a connection with no request on it is the state being checked.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> connections;
        QByteArray received;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time. Otherwise a second connection could be missed and the count of 1
            // would prove nothing.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connections.append(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
                    received += socket->readAll();
                    // The head may arrive in pieces, so the text is gathered until the blank line
                    // that ends it. A GET has no body, so the answer can be written at that point.
                    if (received.contains("\r\n\r\n"))
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                });
            }
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/search").arg(server.serverPort()));
        const HttpSession session;
        session.preconnect(url);
        QTRY_COMPARE(connections.size(), 1);
        // The connection is up, but bytes sent along with it could still be on their way. The
        // short wait gives them time to arrive, so that the emptiness check means something.
        QTest::qWait(50);
        QVERIFY(received.isEmpty());

        const auto outcome = runTask(session.send(getWithKey(url)));
        QVERIFY(!outcome.failed());
        QCOMPARE(outcome.value->body, QByteArray("ok"));
        QVERIFY(received.startsWith("GET /search"));
        // Still 1 after the answer: the request went over the connection that preconnect opened.
        QCOMPARE(connections.size(), 1);
    }

    // A redirect is followed or refused by where it leads and whether the request carries a
    // credential. A request with a credential may move within its origin but not to another port;
    // one without may move to the other server.
    void credentialsStayWithinTheirOrigin_data()
    {
        QTest::addColumn<QString>("target"); // where the first server redirects
        QTest::addColumn<bool>("carriesCredential");
        QTest::addColumn<bool>("followed");
        QTest::addRow("same origin") << "same" << true << true;
        QTest::addRow("other origin") << "other" << true << false;
        QTest::addRow("other host, nothing of the user's") << "other" << false << true;
        // Refused even with no credential to protect. As the hop is never made, the row needs no
        // outside network.
        QTest::addRow("plain http off loopback") << "http://example.com/x" << false << false;
    }
    void credentialsStayWithinTheirOrigin()
    {
        QFETCH(QString, target);
        QFETCH(bool, carriesCredential);
        QFETCH(bool, followed);
        ScriptedHttpServer first;
        ScriptedHttpServer second;
        QVERIFY(first.listen());
        QVERIFY(second.listen()); // another port: another origin
        const QUrl location = target == QLatin1String("same")    ? first.url("/moved")
                              : target == QLatin1String("other") ? second.url("/moved")
                                                                 : QUrl(target);
        first.setScript([&location](const ScriptedHttpServer::Request& request) {
            if (request.target == "/moved")
                return ok("moved here");
            // 307 is one of the redirects that keep the method, so nothing about the request
            // changes except its target.
            return Answer{ScriptedHttpServer::response(307, {}, {"Location: " + location.toEncoded()}), 0ms,
                          false};
        });
        second.setScript([](const auto&) { return ok("elsewhere"); });

        HttpSession session;
        HttpRequest request = getWithKey(first.url("/start"));
        request.carriesCredential = carriesCredential;
        const auto outcome = runTask(session.send(request));
        if (followed) {
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
            QCOMPARE(outcome.value->statusCode, 200);
        } else {
            QCOMPARE(outcome.errorAs<TransportError>()->code(), QNetworkReply::InsecureRedirectError);
            QVERIFY(second.requests().isEmpty());
        }
        // The flag decides, not the header alone: getWithKey adds "key" in every row, and a
        // request marked as carrying nothing of the user's may take it along. In the rows where
        // the second server is never reached, the loop has nothing to check.
        for (const auto& received : second.requests())
            QVERIFY(!carriesCredential || !received.headers.contains("key"));
    }

    // A server that keeps redirecting within its origin is given up on after Qt's limit, with a text that
    // says so, instead of a status of the redirect or Qt's bare "Unknown error".
    void givesUpOnARedirectLoop_data()
    {
        QTest::addColumn<bool>("carriesCredential");
        QTest::addColumn<bool>("pingPong"); // between two paths, or back to the same one
        QTest::addRow("same path, with a credential") << true << false;
        QTest::addRow("two paths, with a credential") << true << true;
        QTest::addRow("same path, nothing of the user's") << false << false;
    }
    void givesUpOnARedirectLoop()
    {
        QFETCH(bool, carriesCredential);
        QFETCH(bool, pingPong);
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([pingPong](const ScriptedHttpServer::Request& request) {
            // With pingPong, /a leads to /b and /b back to /a. Without it, /a leads to itself. No
            // path ends the chain, so only the redirect limit can.
            const QByteArray next = pingPong && request.target == "/a" ? "/b" : "/a";
            return Answer{ScriptedHttpServer::response(302, {}, {"Location: " + next}), 0ms, false};
        });
        HttpSession session;
        HttpRequest request = getWithKey(server.url("/a"));
        request.carriesCredential = carriesCredential;
        const auto outcome = runTask(session.send(request));
        // If the loop ever ends in an answer, the message gives its status and the number of
        // requests made, which shows how far the chain was followed.
        QVERIFY2(outcome.failed(), qPrintable(QStringLiteral("an answer with status %1 after %2 requests")
                                                  .arg(outcome.value ? outcome.value->statusCode.value_or(-1) : -1)
                                                  .arg(server.requests().size())));
        const auto error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QCOMPARE(error->code(), QNetworkReply::TooManyRedirectsError);
        QCOMPARE(outcome.errorDescription(),
                 QStringLiteral("Поставщик перенаправляет запрос по кругу (слишком много перенаправлений)."));
        // The first request plus each redirect allowed: with Qt's default of 50 the server sees
        // 51. The same count is expected with and without a credential, so both cases must keep to
        // one limit.
        QCOMPARE(server.requests().size(), 1 + QNetworkRequest().maximumRedirectsAllowed());
        QCOMPARE(session.openExchangeCount(), 0);
    }

    // A followed redirect keeps or drops the method as a browser does, and the next hop carries the
    // cookie that the redirect set.
    void followsARedirectAsABrowserDoes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method"); // of the request that reaches the target
        // 302 and 303 turn the POST into a GET without a body, while 307 and 308 repeat it as it
        // was. The table pins both groups.
        QTest::addRow("302 of a POST") << 302 << QByteArray("GET");
        QTest::addRow("303 of a POST") << 303 << QByteArray("GET");
        QTest::addRow("307 of a POST") << 307 << QByteArray("POST");
        QTest::addRow("308 of a POST") << 308 << QByteArray("POST");
    }
    void followsARedirectAsABrowserDoes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([status](const ScriptedHttpServer::Request& request) {
            if (request.target == "/moved")
                return ok("moved here");
            // Every path except /moved gets the redirect, with a relative Location that must be
            // resolved against the request's address. The cookie comes on the redirect itself, so
            // it has to be stored before the next hop is built.
            return Answer{
                ScriptedHttpServer::response(status, {}, {"Location: /moved", "Set-Cookie: hop=1; Path=/"}),
                0ms, false};
        });
        HttpSession session;
        HttpRequest request = getWithKey(server.url("/login"));
        request.method = HttpRequest::Method::post;
        request.body = "user=u";
        const auto outcome = runTask(session.send(request));
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->statusCode, 200);
        QCOMPARE(outcome.value->body, QByteArray("moved here"));
        QCOMPARE(server.requests().size(), 2);
        // Requests are listed as they arrived: 0 is the POST to /login, 1 the hop to /moved. The
        // size check above must come first, or the index could be out of range.
        const ScriptedHttpServer::Request& followed = server.requests().at(1);
        QCOMPARE(followed.method, method);
        // The body goes with the method: "user=u" is repeated for 307 and 308, and nothing is sent
        // once the method has become GET.
        QCOMPARE(followed.body, method == "POST" ? QByteArray("user=u") : QByteArray());
        QCOMPARE(followed.headers.value("key"), QByteArray("secret-key"));
        QCOMPARE(followed.headers.value("cookie"), QByteArray("hop=1"));
    }

    // Qt does not read a head of more than 100 fields. That is an answer nobody can read, known at once: it
    // must neither wait for the idle time nor read as a transport failure.
    void refusesAnOverlongHeadAtOnce_data()
    {
        QTest::addColumn<int>("extraFields");
        QTest::addColumn<bool>("readable");
        // Together with the length field, 99 extra fields make 100, the most Qt reads. The next
        // row makes 102 and is over the limit.
        QTest::addRow("99 fields and the length") << 99 << true;
        QTest::addRow("101 fields and the length") << 101 << false;
        QTest::addRow("5000 fields") << 5000 << false;
    }
    void refusesAnOverlongHeadAtOnce()
    {
        QFETCH(int, extraFields);
        QFETCH(bool, readable);
        QList<QByteArray> lines;
        for (int i = 0; i < extraFields; ++i)
            lines.append("X-Field-" + QByteArray::number(i) + ": " + QByteArray::number(i));
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([&lines](const auto&) {
            return Answer{ScriptedHttpServer::response(200, "{}", lines), 0ms, false};
        });
        HttpSession session;
        HttpRequest request = getWithKey(server.url("/x"));
        // Far above the 5 s allowed below, so a request that ended only through its idle timeout
        // would fail the clock check.
        request.idleTimeout = 30s;
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runTask(session.send(request));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // An unreadable head still counts as an answer, so no error is thrown. The caller can tell
        // it by the missing status and the empty body.
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        if (readable) {
            QCOMPARE(outcome.value->statusCode, 200);
            QCOMPARE(outcome.value->body, QByteArray("{}"));
        } else {
            QCOMPARE(outcome.value->statusCode, std::nullopt);
            QVERIFY(outcome.value->body.isEmpty());
        }
        QCOMPARE(session.openExchangeCount(), 0);
    }

    // Behind Qt's six connections a slow server delays the later requests; it must not time them out.
    void theIdleTimeDoesNotCountTheWaitForAConnection()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([](const auto&) { return ok("{}", 300ms); });
        HttpSession session;
        QList<HttpRequest> requests;
        // Six at a time, 30 requests take five rounds of 300 ms. If the idle time ran from send(),
        // the third round, which ends at about 900 ms, would already break the 800 ms limit.
        for (int i = 0; i < 30; ++i) {
            HttpRequest request = getWithKey(server.url(QStringLiteral("/item/%1").arg(i)));
            request.idleTimeout = 800ms; // 5 rounds of 300 ms: the last ones wait 1.2 s for a connection
            requests.append(request);
        }
        const auto outcome = runTask(sendAll(session.sender(), requests));
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        // Together with the request count below, this shows that each request was answered with a
        // 200 and that none was sent twice.
        QCOMPARE(outcome.value->count(200), 30);
        QCOMPARE(server.requests().size(), 30);
    }

    void timesOut_data()
    {
        QTest::addColumn<std::chrono::milliseconds>("serverDelay");
        QTest::addColumn<std::chrono::milliseconds>("idle");
        QTest::addColumn<std::optional<std::chrono::milliseconds>>("total");
        // With no whole-load limit set, only the idle time of 200 ms can end the request.
        QTest::addRow("silent server") << 60'000ms << 200ms << std::optional<std::chrono::milliseconds>();
        // The idle time is as long as the server's delay, so the 200 ms limit on the whole load
        // has to act by itself. Both limits report the same TimeoutError.
        QTest::addRow("whole-load limit") << 60'000ms << 60'000ms << std::optional(200ms);
    }
    void timesOut()
    {
        QFETCH(std::chrono::milliseconds, serverDelay);
        QFETCH(std::chrono::milliseconds, idle);
        QFETCH(std::optional<std::chrono::milliseconds>, total);
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([serverDelay](const auto&) { return ok("{}", serverDelay); });
        HttpSession session;
        HttpRequest request = getWithKey(server.url("/slow"));
        request.idleTimeout = idle;
        request.totalTimeout = total;
        const auto outcome = runTask(session.send(request));
        QCOMPARE(outcome.errorAs<TransportError>()->code(), QNetworkReply::TimeoutError);
        QCOMPARE(session.openExchangeCount(), 0);
    }

    // What arrived decides between an answer (any status) and a transport failure.
    void readsStatusesAndRefusesBrokenBodies_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status"); // 0: a transport failure
        QTest::addRow("500 with a body") << ScriptedHttpServer::response(500, "fault") << 500;
        QTest::addRow("407 is a status like any other") << ScriptedHttpServer::response(407, {}) << 407;
        // The head promises 100 bytes and the connection closes after a few. A 200 has arrived by
        // then, but a partial body must not pass for a complete answer.
        QTest::addRow("body cut short")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"DATA\": [")
            << 0;
        // The gzip header is valid and the data after it is not. QByteArrayLiteral takes its
        // length from the literal, so the zero byte does not cut the body short.
        QTest::addRow("broken gzip") << ScriptedHttpServer::response(
                                            200, QByteArrayLiteral("\x1f\x8b\x08\x00garbage-not-deflate"),
                                            {"Content-Encoding: gzip"})
                                     << 0;
    }
    void readsStatusesAndRefusesBrokenBodies()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([raw](const auto&) { return Answer{raw, 0ms, false}; });
        HttpSession session;
        const auto outcome = runTask(session.send(getWithKey(server.url("/x"))));
        if (status == 0) {
            QVERIFY(outcome.errorAs<TransportError>());
        } else {
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
            QCOMPARE(outcome.value->statusCode, status);
        }
    }

    // The body is 8 MiB against a limit of 64 KiB, 128 times too long. That is no failure: the
    // status is kept, the body comes back empty and bodyTooLarge is set. A caller has to look at
    // the flag, since an empty body alone could also be a real answer.
    void stopsReadingAtTheBodyLimit()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        const QByteArray body(8 * 1024 * 1024, 'x');
        server.setScript([&body](const auto&) { return ok(body); });
        HttpSession session;
        HttpRequest request = getWithKey(server.url("/huge"));
        request.maxBodyBytes = 64 * 1024;
        const auto outcome = runTask(session.send(request));
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QVERIFY(outcome.value->bodyTooLarge);
        QVERIFY(outcome.value->body.isEmpty());
        QCOMPARE(outcome.value->statusCode, 200);
    }

    // Cookies set in one session are never sent by another.
    void sessionsKeepTheirCookiesApart()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.setScript([](const ScriptedHttpServer::Request& request) {
            if (request.target == "/login")
                return Answer{ScriptedHttpServer::response(200, {}, {"Set-Cookie: session=abc; Path=/"}), 0ms,
                              false};
            return ok();
        });
        // Both sessions are alive at once and talk to the same server, so only separate cookie
        // jars can keep session=abc out of the second one's request.
        HttpSession first;
        HttpSession second;
        // Each request is finished before the next begins, which fixes the order the checks below
        // rely on: login, search by the first session, search by the second.
        QVERIFY(!runTask(first.send(getWithKey(server.url("/login")))).failed());
        QVERIFY(!runTask(first.send(getWithKey(server.url("/search")))).failed());
        QVERIFY(!runTask(second.send(getWithKey(server.url("/search")))).failed());
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests()[1].headers.value("cookie"), QByteArray("session=abc"));
        QVERIFY(!server.requests()[2].headers.contains("cookie"));
    }
};

// Q_OBJECT is used inside a .cpp, so the generated moc code has to be included below, after the
// class is defined.
KORVALA_TEST(HttpSessionTest)
#include "HttpSessionTest.moc"
