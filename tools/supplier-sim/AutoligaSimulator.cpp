/*
 * Plays the portal's three steps over HTTP: a warm-up page, a login and a search. Each handler
 * first calls recordOrRedirect(), which may use up the request on a pending redirect, then makes
 * its own checks and ends in refuse() or reply(). The steps are tied together by cookies: the
 * warm-up puts a token into m_visitors, the login wants that token and puts another into
 * m_sessions, and the search wants the second one. A client therefore has to call them in this
 * order and send the cookies back. Replaced answers are looked up only after the checks have
 * passed.
 */
#include "supplier-sim/AutoligaSimulator.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

const QByteArray portalJsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray htmlType = QByteArrayLiteral("text/html; charset=utf-8");

QByteArray newToken()
{
    // The buffer starts uninitialized and is filled as 32-bit words, so its size must stay a
    // multiple of 4: 16 bytes are 4 words and give 32 hex characters.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

QByteArray cookieHeader(const QByteArray& name, const QByteArray& value)
{
    // Path=/ makes the client send the cookie to the other endpoints too. Without it a cookie set
    // by the login would default to the login's own path and never reach the search.
    return name + '=' + value + QByteArrayLiteral("; Path=/; HttpOnly");
}

// The value of the named cookie in the request's Cookie header, empty when it has none.
QByteArray cookieValue(const RecordedRequest& request, const QByteArray& name)
{
    // For "a=1; alg_visitor=ab12" the second pair is trimmed to "alg_visitor=ab12", its "=" is at
    // 11, the 11 characters before it match the name and "ab12" is returned. Only the first "="
    // splits, so a value may contain more of them.
    for (const QByteArray& pair : request.header("Cookie").value_or(QByteArray()).split(';')) {
        const QByteArray trimmed = pair.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals > 0 && trimmed.left(equals) == name)
            return trimmed.mid(equals + 1);
    }
    // No stored token is empty, so a request without the cookie fails the lookups in m_visitors
    // and m_sessions.
    return {};
}

QByteArray failureBody(const QString& message)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

AutoligaSimulator::AutoligaSimulator(QObject* parent)
    : QObject(parent)
{
    QHttpServer& http = m_server.http();
    http.route(warmUpEndpoint, QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   serveWarmUp(request, std::move(responder));
               });
    http.route(loginEndpoint, QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   serveLogin(request, std::move(responder));
               });
    http.route(searchEndpoint, QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   serveSearch(request, std::move(responder));
               });
}

bool AutoligaSimulator::listen(quint16 port)
{
    return m_server.listen(port);
}

QUrl AutoligaSimulator::baseUrl() const
{
    return m_server.url(QStringLiteral("/"));
}

QList<RecordedRequest> AutoligaSimulator::requests(const QString& endpoint) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_server.requests())
        if (request.url.path() == endpoint)
            matching.append(request);
    return matching;
}

QStringList AutoligaSimulator::requestPaths() const
{
    QStringList paths;
    for (const RecordedRequest& request : m_server.requests())
        paths.append(request.url.path());
    return paths;
}

QByteArray AutoligaSimulator::searchAnswer(const QJsonObject& groups)
{
    qsizetype total = 0;
    // The total counts rows, not groups: 2 own rows and 3 analogs give 5. A group that is not an
    // array adds 0.
    for (const QJsonValue& group : groups)
        total += group.toArray().size();
    const QJsonObject data{{QStringLiteral("total"), total}, {QStringLiteral("rows"), groups}};
    return QJsonDocument(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// `recorded` is filled in either case. The responder is moved from only when the result is true,
// so the caller must then return without using it; on false it is still the caller's to answer
// with.
bool AutoligaSimulator::recordOrRedirect(const QString& endpoint, const QHttpServerRequest& request,
                                         QHttpServerResponder& responder, RecordedRequest& recorded)
{
    recorded = m_server.record(request);
    const auto redirect = m_redirects.constFind(endpoint);
    if (redirect == m_redirects.cend())
        return false;
    // Copied out before the erase, which invalidates the iterator. Erasing makes the redirect
    // serve one request only.
    const auto [target, status] = *redirect;
    m_redirects.erase(redirect);
    // The connection ends with the redirect: Qt 6.4's client, following a redirect on a kept-alive
    // connection, often sends the followed request twice and then fails a POST with "Unknown error".
    m_server.deliver(std::move(responder), {}, false,
                     [location = target.toEncoded(), status = status](QHttpServerResponder& to) {
                         to.write(QByteArray(),
                                  {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")},
                                   {QByteArrayLiteral("Location"), location},
                                   {QByteArrayLiteral("Connection"), QByteArrayLiteral("close")}},
                                  static_cast<QHttpServerResponder::StatusCode>(status));
                     });
    return true;
}

void AutoligaSimulator::serveWarmUp(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    RecordedRequest recorded;
    if (recordOrRedirect(warmUpEndpoint, request, responder, recorded))
        return;
    // Each visit gets a new token and the earlier ones stay accepted, so several clients can be
    // logged in side by side.
    const QByteArray visitor = newToken();
    m_visitors.insert(visitor);
    reply(std::move(responder), m_answers.value(warmUpEndpoint),
          QStringLiteral("<!doctype html><html lang=\"ru\"><title>Автолига — личный кабинет</title></html>")
              .toUtf8(),
          htmlType, cookieHeader(visitorCookie, visitor));
}

void AutoligaSimulator::serveLogin(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    RecordedRequest recorded;
    if (recordOrRedirect(loginEndpoint, request, responder, recorded))
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(recorded.body, &parseError);
    const QJsonObject body = document.object();
    // Only the start is compared, so "application/json; charset=utf-8" passes as well.
    const bool isJson = recorded.header("Content-Type").value_or(QByteArray()).startsWith("application/json");
    // The form is checked before the cookie and the credentials, so a malformed body is a 400 even
    // without a visitor cookie. A login sent as a number also ends here.
    if (!isJson || parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !body.value(QStringLiteral("login")).isString() ||
        !body.value(QStringLiteral("password")).isString()) {
        refuse(std::move(responder), 400, QStringLiteral("Некорректный запрос"));
        return;
    }
    if (!m_visitors.contains(cookieValue(recorded, visitorCookie))) {
        refuse(std::move(responder), 401, QStringLiteral("Сессия не начата, обновите страницу"));
        return;
    }
    if (body.value(QStringLiteral("login")).toString() != m_acceptedLogin ||
        body.value(QStringLiteral("password")).toString() != m_acceptedPassword) {
        refuse(std::move(responder), 401, QStringLiteral("Неверный логин или пароль"));
        return;
    }
    // Sessions are not tied to the accepted pair: changing the credentials later leaves those
    // already opened valid.
    const QByteArray session = newToken();
    m_sessions.insert(session);
    const QJsonObject customer{{QStringLiteral("login"), m_acceptedLogin}};
    const QByteArray normalBody =
        QJsonDocument(
            QJsonObject{{QStringLiteral("success"), true},
                        {QStringLiteral("data"), QJsonObject{{QStringLiteral("customer"), customer}}}})
            .toJson(QJsonDocument::Compact);
    reply(std::move(responder), m_answers.value(loginEndpoint), normalBody, portalJsonType,
          cookieHeader(sessionCookie, session));
}

void AutoligaSimulator::serveSearch(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    RecordedRequest recorded;
    if (recordOrRedirect(searchEndpoint, request, responder, recorded))
        return;
    if (!m_sessions.contains(cookieValue(recorded, sessionCookie))) {
        refuse(std::move(responder), 401, QStringLiteral("Требуется авторизация"));
        return;
    }
    const SimulatedAnswer answer = m_answers.value(searchEndpoint);
    // Built only when needed: a replaced answer never touches the catalog.
    QByteArray normalBody;
    // An answer that changes only the status or the delay still carries the catalog's rows.
    if (!answer.body && answer.hugeBodyBytes <= 0) {
        const QString article = recorded.queryItem(QStringLiteral("article")).value_or(QString());
        const QString brand = recorded.queryItem(QStringLiteral("brand")).value_or(QString());
        const bool withAnalogs = recorded.queryItem(QStringLiteral("withAnalogs")) == QStringLiteral("1");
        normalBody = searchAnswer(m_catalog.groups(article, brand, withAnalogs));
    }
    reply(std::move(responder), answer, normalBody, portalJsonType);
}

void AutoligaSimulator::reply(QHttpServerResponder&& responder, const SimulatedAnswer& answer,
                              const QByteArray& normalBody, const QByteArray& contentType,
                              const QByteArray& setCookie)
{
    // The server's answer() is given no cookie, so a reply that sets one is written here directly,
    // which covers only answers sent at once. With a delay of 200 ms, say, the reply goes through
    // answer() and the client gets no cookie, though its token is already stored.
    const bool immediate = !answer.stalls && answer.delay.count() <= 0 && answer.hugeBodyBytes <= 0;
    if (setCookie.isEmpty() || !immediate) {
        m_server.answer(std::move(responder), answer, normalBody, contentType);
        return;
    }
    // The writer holds copies, so it does not depend on the caller's locals if it runs after this
    // function has returned.
    m_server.deliver(std::move(responder), {}, false,
                     [body = answer.body.value_or(normalBody), contentType, setCookie,
                      status = answer.status](QHttpServerResponder& to) {
                         to.write(body,
                                  {{QByteArrayLiteral("Content-Type"), contentType},
                                   {QByteArrayLiteral("Set-Cookie"), setCookie}},
                                  static_cast<QHttpServerResponder::StatusCode>(status));
                     });
}

// Bypasses m_answers, so a replaced answer does not hide a failed check.
void AutoligaSimulator::refuse(QHttpServerResponder&& responder, int status, const QString& message)
{
    m_server.answer(std::move(responder), SimulatedAnswer::httpStatus(status), failureBody(message),
                    portalJsonType);
}
