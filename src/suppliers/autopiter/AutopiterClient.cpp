#include "suppliers/autopiter/AutopiterClient.h"

#include "model/SupplierTable.h"
#include "suppliers/CredentialReading.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/PersistentCookieJar.h"
#include "suppliers/ReadOffThread.h"
#include "suppliers/TransportError.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterReader.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLockFile>
#include <QNetworkCookie>
#include <QPromise>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString isAuthorizationAction = QStringLiteral("IsAuthorization");
const QString authorizationAction = QStringLiteral("Authorization");
const QString findCatalogAction = QStringLiteral("FindCatalog");
const QString getPriceIdAction = QStringLiteral("GetPriceId");

// Strict: text that is not UTF-8 is no answer of the service, never a text with replacement characters.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeAnswer(const QByteArray& answer, const QString& action)
{
    std::optional<QString> text = decodeUtf8(answer);
    if (!text)
        throw AutopiterError::invalidSOAPResponse(action);
    return std::move(*text);
}

// The beginning of an error answer as one line of text, empty when it is not UTF-8. Only the head of the
// body is read: a fault page can be megabytes of HTML, and the error shows a short excerpt of it anyway.
QString faultText(const QByteArray& body)
{
    constexpr qsizetype headBytes = 16 * 1024;
    // Not stateless: a character cut at the end of the head is left pending, not taken for an error.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString head = decoder.decode(QByteArrayView(body).first(std::min(body.size(), headBytes)));
    if (decoder.hasError())
        return {};
    return head.simplified();
}

bool isAuthCookie(const QNetworkCookie& cookie)
{
    const QString name = QString::fromUtf8(cookie.name());
    return name.compare(AutopiterClient::authCookieName, Qt::CaseInsensitive) == 0;
}

// Statuses with which the service may refuse a call whose session it no longer knows (ASP.NET sends its
// SOAP fault with 500). Anything else is no matter of the session, and asking again would not help.
bool mayBeLostSession(const HttpResponse& response)
{
    return response.statusCode &&
           (*response.statusCode == 500 || *response.statusCode == 401 || *response.statusCode == 403);
}

} // namespace

// What the calls of one client share about its session.
struct AutopiterClient::AuthorizationState {
    // The login that every call finding the session gone awaits; none while nobody logs in.
    std::optional<QFuture<void>> loginInFlight;
    // Counts forgetSession(): a login that began before the latest one must not leave its session behind.
    quint64 forgotten = 0;
};

AutopiterClient::AutopiterClient(std::unique_ptr<HttpSession> session, QUrl endpoint, QString soapNamespace,
                                 CredentialStore& credentials, std::chrono::milliseconds idleTimeout,
                                 std::chrono::milliseconds totalTimeout,
                                 std::chrono::milliseconds sessionRetryWindow)
    : m_session(std::move(session))
    , m_endpoint(std::move(endpoint))
    , m_soapNamespace(std::move(soapNamespace))
    , m_credentials(credentials)
    , m_idleTimeout(idleTimeout)
    , m_totalTimeout(totalTimeout)
    , m_sessionRetryWindow(sessionRetryWindow)
    , m_authorization(std::make_shared<AuthorizationState>())
{
    if (const auto* jar = qobject_cast<const PersistentCookieJar*>(m_session->cookieJar());
        jar && !jar->filePath().isEmpty())
        m_loginLockPath = jar->filePath() + QStringLiteral(".login.lock");
}

std::unique_ptr<QNetworkCookieJar> AutopiterClient::makeCookieJar(const QString& filePath)
{
    return std::make_unique<PersistentCookieJar>(filePath, QStringList{authCookieName});
}

AutopiterClient::RequestContext AutopiterClient::requestContext() const
{
    return {m_session->sender(), m_endpoint,      m_soapNamespace,
            m_idleTimeout,       m_totalTimeout,  m_session->cookieJar(),
            &m_credentials,      m_authorization, QDeadlineTimer(m_sessionRetryWindow),
            m_loginLockPath};
}

QCoro::Task<QString> AutopiterClient::findCatalog(QString number)
{
    return findCatalog(requestContext(), std::move(number));
}

QCoro::Task<QString> AutopiterClient::getPriceId(qint64 articleID, int searchCross)
{
    return getPriceId(requestContext(), articleID, searchCross);
}

QCoro::Task<QString> AutopiterClient::findCatalog(RequestContext context, QString number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        co_return QString();
    co_return co_await businessCall(
        std::move(context), findCatalogAction, catalogBody(trimmed),
        [](const QByteArray& answer) { return decodeAnswer(answer, findCatalogAction); });
}

QCoro::Task<QList<AutopiterCatalogItem>> AutopiterClient::findCatalogItems(RequestContext context,
                                                                           QString number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        co_return QList<AutopiterCatalogItem>();
    co_return co_await businessCall(std::move(context), findCatalogAction, catalogBody(trimmed),
                                    AutopiterReader::readCatalog);
}

QCoro::Task<QString> AutopiterClient::getPriceId(RequestContext context, qint64 articleID, int searchCross)
{
    co_return co_await businessCall(
        std::move(context), getPriceIdAction, priceBody(articleID, searchCross),
        [](const QByteArray& answer) { return decodeAnswer(answer, getPriceIdAction); });
}

QCoro::Task<QList<SupplierOffer>> AutopiterClient::getPriceOffers(RequestContext context, qint64 articleID,
                                                                  int searchCross, PriceConversion convert)
{
    const auto read = [convert = std::move(convert)](const QByteArray& answer) {
        return convert(AutopiterReader::readPrices(answer));
    };
    co_return co_await businessCall(std::move(context), getPriceIdAction, priceBody(articleID, searchCross),
                                    read);
}

QString AutopiterClient::catalogBody(const QString& number)
{
    return QStringLiteral("<Number>") + xmlEscape(number) + QStringLiteral("</Number>");
}

QString AutopiterClient::priceBody(qint64 articleID, int searchCross)
{
    return QStringLiteral("<ArticleId>") + QString::number(articleID) +
                         QStringLiteral("</ArticleId>\n"
                                        "<DetailUid xsi:nil=\"true\" />\n"
                                        "<Currency>РУБ</Currency>\n"
                                        "<SearchCross>") +
                         QString::number(searchCross) +
                         QStringLiteral("</SearchCross>\n"
                                        "<MinSalesRating>0</MinSalesRating>\n"
                                        "<MinRealTimeInProc>0</MinRealTimeInProc>");
}

QCoro::Task<void> AutopiterClient::ensureAuthorized()
{
    return ensureAuthorized(requestContext());
}

template<typename Read>
QCoro::Task<std::invoke_result_t<Read&, const QByteArray&>>
AutopiterClient::businessCall(RequestContext context, QString action, QString body, Read read)
{
    co_await ensureAuthorized(context);
    HttpResponse response;
    for (int attempt = 0;; ++attempt) {
        const QByteArray sentWith = authCookieValue(context);
        response = co_await post(context, action, body);
        if (!mayBeLostSession(response))
            break;
        // The check passed but the call was refused: a login elsewhere for this account (a cart check
        // beside the search, another device, the command line), or the service itself, may have ended the
        // session in between. Only a session that is gone is worth another try.
        const bool lost = co_await sessionWasLost(context, sentWith);
        if (!lost)
            break;
        co_await winSessionBack(context, sentWith, attempt);
    }
    // The only place a business answer is read: a worker checks and reads it, so a large price list never
    // holds up the main thread.
    const auto readAnswer = [action, read = std::move(read)](HttpResponse answer) {
        return read(answerBody(answer, action));
    };
    co_return co_await readOffThread(readAnswer, std::move(response));
}

QCoro::Task<void> AutopiterClient::ensureAuthorized(RequestContext context)
{
    if (const std::optional<QFuture<void>> flight = context.authorization->loginInFlight) {
        co_await *flight;
        co_return;
    }
    // A failed check ends here: logging in after an answer we cannot read would only hide the fault.
    const QByteArray checked = authCookieValue(context);
    if (co_await isAuthorized(context))
        co_return;
    co_await sharedLogin(context, checked);
}

QCoro::Task<bool> AutopiterClient::sessionWasLost(RequestContext context, QByteArray sentWith)
{
    if (context.authorization->loginInFlight)
        co_return true;
    const QByteArray current = storedAuthCookieValue(context);
    if (!current.isEmpty() && current != sentWith)
        co_return true;
    if (!co_await isAuthorized(context))
        co_return true;
    // Accepted now: with a session that came meanwhile the call may pass; with the same one it was refused
    // for something else.
    co_return authCookieValue(context) != sentWith;
}

QCoro::Task<void> AutopiterClient::winSessionBack(RequestContext context, QByteArray lost, int attempt)
{
    if (context.deadline.hasExpired())
        throw AutopiterError::sessionTaken();
    co_await backOff(context.deadline, attempt);
    if (const std::optional<QFuture<void>> flight = context.authorization->loginInFlight) {
        co_await *flight;
        co_return;
    }
    co_await sharedLogin(context, lost);
}

QCoro::Task<void> AutopiterClient::backOff(QDeadlineTimer deadline, int attempt)
{
    // Random, so that two devices that keep pushing each other out part ways; short, since a search waits
    // for it: 25-75 ms at first, up to 8 times that.
    const int scale = 1 << std::min(attempt, 3);
    const std::chrono::milliseconds pause(QRandomGenerator::system()->bounded(25, 76) * scale);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    co_await QCoro::sleepFor(std::min(pause, left));
}

QCoro::Task<void> AutopiterClient::sharedLogin(RequestContext context, QByteArray rejected)
{
    const std::shared_ptr<AuthorizationState> state = context.authorization;
    if (const std::optional<QFuture<void>> flight = state->loginInFlight) {
        co_await *flight;
        co_return;
    }
    // Another call's login ended while this one waited for its refusal (here or in another process over
    // the same file): that session is newer than the refused one, and clearing it would log out every
    // call that uses it.
    const QByteArray current = storedAuthCookieValue(context);
    if (!current.isEmpty() && current != rejected)
        co_return;

    QPromise<void> promise;
    promise.start();
    state->loginInFlight = promise.future();
    // Should this frame end while the login waits (its promise then ends cancelled), the next caller must
    // not wait for a login that nobody runs.
    bool settled = false;
    const auto abandoned = qScopeGuard([state, &settled] {
        if (!settled)
            state->loginInFlight.reset();
    });
    std::exception_ptr failure;
    try {
        co_await loginUntilDeadline(context, rejected);
    } catch (...) {
        failure = std::current_exception();
    }
    settled = true;
    state->loginInFlight.reset();
    // The callers that waited share the outcome, failure included.
    if (failure)
        promise.setException(failure);
    promise.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AutopiterClient::loginUntilDeadline(RequestContext context, QByteArray rejected)
{
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<QLockFile> lock = co_await lockLogins(context);
        // Another process over the same file may have logged in while this one waited for the lock: its
        // session serves this one as well, and a login of ours would end it.
        const QByteArray stored = storedAuthCookieValue(context);
        if (!stored.isEmpty() && stored != rejected) {
            if (co_await isAuthorized(context))
                co_return;
            rejected = stored;
        }
        try {
            co_await login(context);
            co_return;
        } catch (const AutopiterError& error) {
            // Any other failure is the login's own; this one is worth another try while time is left.
            if (error.kind() != AutopiterError::Kind::sessionTaken || context.deadline.hasExpired())
                throw;
        }
        rejected = authCookieValue(context);
        // Not held through the pause: the other process may be the one to log in next.
        lock.reset();
        co_await backOff(context.deadline, attempt);
    }
}

QCoro::Task<std::shared_ptr<QLockFile>> AutopiterClient::lockLogins(RequestContext context)
{
    if (context.loginLockPath.isEmpty())
        co_return std::shared_ptr<QLockFile>();
    // Beside the cookie file, in the owner's directory that the jar makes for it (made here when no
    // cookie was ever stored).
    const QString directory = QFileInfo(context.loginLockPath).absolutePath();
    if (!QFileInfo::exists(directory)) {
        const QString parent = QFileInfo(directory).absolutePath();
        if (QDir().mkpath(parent))
            (void)QDir().mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto lock = std::make_shared<QLockFile>(context.loginLockPath);
    // A login is two exchanges; a lock held longer than that was left by a process that hangs (one that
    // ended is seen at once by its process id).
    lock->setStaleLockTime(2 * context.totalTimeout + 10s);
    for (;;) {
        if (lock->tryLock(0))
            co_return lock;
        if (lock->error() != QLockFile::LockFailedError)
            co_return std::shared_ptr<QLockFile>();
        // The client ended while this waited: nobody is left to log in for.
        if (!context.jar)
            throw TransportError::cancelled();
        // Held by another process's login all this time: it keeps the account's session.
        if (context.deadline.hasExpired())
            throw AutopiterError::sessionTaken();
        co_await QCoro::sleepFor(std::chrono::milliseconds(QRandomGenerator::system()->bounded(10, 31)));
    }
}

QCoro::Task<void> AutopiterClient::login(RequestContext context)
{
    const std::shared_ptr<AuthorizationState> state = context.authorization;
    // New credentials saved while this login ran: its session may be the old account's, so it is made
    // again with what is stored now (once; a second change that quick is the user's to repeat).
    for (int attempt = 0; attempt < 2; ++attempt) {
        const quint64 forgotten = state->forgotten;
        const auto [userID, password] = co_await loadCredentials(context);
        co_await authorize(context, userID, password);
        // The login's own "true" is not enough: the service must accept the new cookie, too. The
        // credentials were accepted, so a session gone at once was ended by another login with them.
        if (!co_await isAuthorized(context))
            throw AutopiterError::sessionTaken();
        if (state->forgotten == forgotten)
            co_return;
    }
}

QCoro::Task<bool> AutopiterClient::isAuthorized(RequestContext context)
{
    const QByteArray answer = co_await soapCall(context, isAuthorizationAction, QString());
    co_return parseBoolResult(QStringLiteral("IsAuthorizationResult"), answer);
}

QCoro::Task<std::pair<QString, QString>> AutopiterClient::loadCredentials(RequestContext context)
{
    // A store failure (KeychainError) passes through as it is.
    const std::optional<CredentialReading::Login> login = co_await CredentialReading::login(
        context.credentials, CredentialAccounts::autopiterUserID(), CredentialAccounts::autopiterPassword());
    if (!login)
        throw AutopiterError::missingCredentials();
    co_return std::pair<QString, QString>(login->user, login->password);
}

QCoro::Task<void> AutopiterClient::authorize(RequestContext context, QString userID, QString password)
{
    // A stale cookie left in the jar would pass the check below although this login set none.
    clearAuthCookies(context);
    const QString body = QStringLiteral("<UserID>") + xmlEscape(userID) +
                         QStringLiteral("</UserID>\n<Password>") + xmlEscape(password) +
                         QStringLiteral("</Password>\n<Save>true</Save>");
    auto* const persistent = qobject_cast<PersistentCookieJar*>(context.jar.data());
    if (persistent)
        (void)persistent->takeExpiredOnArrival(authCookieName);
    const QByteArray answer = co_await soapCall(context, authorizationAction, body);
    if (!parseBoolResult(QStringLiteral("AuthorizationResult"), answer))
        throw AutopiterError::authorizationRejected();
    if (!context.jar)
        throw TransportError::cancelled();
    if (hasAuthCookie(context))
        co_return;
    // The cookie came but was dead on arrival: its expiry lies behind this device's clock, which a
    // service that just issued it would not do unless the clock is far ahead (or far behind).
    if (persistent && persistent->takeExpiredOnArrival(authCookieName))
        throw AutopiterError::expiredAuthorizationCookie();
    throw AutopiterError::missingAuthorizationCookie();
}

QCoro::Task<HttpResponse> AutopiterClient::post(RequestContext context, QString action, QString body)
{
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = context.endpoint;
    request.headers = {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
        {QByteArrayLiteral("SOAPAction"), (context.soapNamespace + action).toUtf8()},
    };
    request.body = envelope(action, context.soapNamespace, body);
    request.idleTimeout = context.idleTimeout;
    request.totalTimeout = context.totalTimeout;
    // Every call carries the session cookie, and the login its password.
    request.carriesCredential = true;

    // Transport failures (TransportError) pass through as they are.
    co_return co_await context.sender.send(std::move(request));
}

QByteArray AutopiterClient::answerBody(const HttpResponse& response, const QString& action)
{
    if (!response.statusCode)
        throw AutopiterError::invalidHTTPResponse();
    if (response.isSuccess()) {
        if (response.bodyTooLarge)
            throw AutopiterError::invalidSOAPResponse(action);
        return response.body;
    }
    // A SOAP fault comes with status 500; its text, on one line, tells the user more than the status.
    const QString text = faultText(response.body);
    if (text.isEmpty())
        throw AutopiterError::httpStatus(*response.statusCode);
    throw AutopiterError::invalidSOAPResponse(
        QStringLiteral("HTTP ") + QString::number(*response.statusCode) + QStringLiteral(": ") + text);
}

QCoro::Task<QByteArray> AutopiterClient::soapCall(RequestContext context, QString action, QString body)
{
    const HttpResponse response = co_await post(context, action, std::move(body));
    co_return answerBody(response, action);
}

bool AutopiterClient::hasAuthCookie() const
{
    return hasAuthCookie(requestContext());
}

void AutopiterClient::clearAuthCookies()
{
    clearAuthCookies(requestContext());
}

void AutopiterClient::forgetSession()
{
    ++m_authorization->forgotten;
    QNetworkCookieJar* const jar = m_session->cookieJar();
    if (!jar)
        return;
    for (const QNetworkCookie& cookie : jar->cookiesForUrl(m_endpoint))
        jar->deleteCookie(cookie);
}

QByteArray AutopiterClient::authCookieValue(const RequestContext& context)
{
    if (!context.jar)
        return {};
    for (const QNetworkCookie& cookie : context.jar->cookiesForUrl(context.endpoint)) {
        if (isAuthCookie(cookie))
            return cookie.value();
    }
    return {};
}

QByteArray AutopiterClient::storedAuthCookieValue(const RequestContext& context)
{
    if (auto* const persistent = qobject_cast<PersistentCookieJar*>(context.jar.data()))
        persistent->reloadFromFile();
    return authCookieValue(context);
}

bool AutopiterClient::hasAuthCookie(const RequestContext& context)
{
    if (!context.jar)
        return false;
    const QList<QNetworkCookie> cookies = context.jar->cookiesForUrl(context.endpoint);
    return std::any_of(cookies.cbegin(), cookies.cend(), isAuthCookie);
}

void AutopiterClient::clearAuthCookies(const RequestContext& context)
{
    if (!context.jar)
        return;
    for (const QNetworkCookie& cookie : context.jar->cookiesForUrl(context.endpoint)) {
        if (isAuthCookie(cookie))
            context.jar->deleteCookie(cookie);
    }
}

QString AutopiterClient::xmlEscape(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'\'', QStringLiteral("&apos;"));
}

QByteArray AutopiterClient::envelope(const QString& action, const QString& soapNamespace, const QString& body)
{
    // The namespace is escaped only so that one holding "&" or a quote cannot break the document; a
    // plain URI comes out unchanged.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<soap:Envelope\n"
                                        "  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
                                        "  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                        "  <soap:Body>\n"
                                        "    <") +
                         action + QStringLiteral(" xmlns=\"") + xmlEscape(soapNamespace) +
                         QStringLiteral("\">\n      ") + body + QStringLiteral("\n    </") + action +
                         QStringLiteral(">\n"
                                        "  </soap:Body>\n"
                                        "</soap:Envelope>");
    return text.toUtf8();
}

bool AutopiterClient::parseBoolResult(const QString& element, const QByteArray& answer)
{
    const std::optional<QString> text = decodeUtf8(answer);
    if (!text)
        throw AutopiterError::invalidSOAPResponse(element);
    const QString opening = u'<' + element + u'>';
    const QString closing = QStringLiteral("</") + element + u'>';
    const qsizetype start = text->indexOf(opening);
    const qsizetype end = start < 0 ? -1 : text->indexOf(closing, start + opening.size());
    if (end < 0)
        throw AutopiterError::invalidSOAPResponse(element);
    const QString value = text->mid(start + opening.size(), end - start - opening.size()).trimmed().toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    throw AutopiterError::invalidSOAPResponse(element);
}
