#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/HttpSession.h"
#include "suppliers/autopiter/AutopiterRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class CredentialStore;
class QLockFile;

// The Autopiter SOAP 1.1 service: every call is a POST of one envelope to the endpoint. Autopiter
// authorizes a customer by the session cookie "AuthCoocies", so the client keeps its cookies in the jar of
// its own session (persistent in the app), asks "IsAuthorization" before every business call and logs in
// with the stored user ID and password only when the session is no longer accepted.
//
// The service keeps one session per account: a login ends the session every other call is using, and the
// account is often shared by several devices, or by the app and the command line. So the client has at most
// one login in flight, which every call that finds the session gone awaits instead of logging in itself,
// and a call never clears a cookie newer than the one the service refused. Processes over the same cookie
// file log in one at a time (a lock file beside it), and one that waited uses the session the other stored
// instead of logging in again. A session lost to another login after the credentials were accepted is won
// back (a fresh cookie from the file, or a login) after a short random back-off, and the refused call made
// again, until the call's deadline; only a refused login blames the credentials.
//
// Every failure of its own is an AutopiterError; network failures (TransportError) and credential-store
// failures pass through unchanged. Lives on the main thread; calls are suspensions, so several are in
// flight at once (the search's price requests, and a cart check beside a search). The password travels
// only in the "Authorization" body and the cookie only in the jar; neither is ever logged.
class AutopiterClient {
    struct AuthorizationState;

public:
    static constexpr std::chrono::milliseconds defaultIdleTimeout{45'000};
    static constexpr std::chrono::milliseconds defaultTotalTimeout{90'000};
    // How long a search keeps winning back a session that other logins with the account take from it.
    static constexpr std::chrono::milliseconds defaultSessionRetryWindow{30'000};

    // The session cookie's name, as the service spells it; compared ignoring case.
    static inline const QString authCookieName = QStringLiteral("AuthCoocies");

    // The client sends through the session, which it owns, and reads the session's cookie jar: ending the
    // client cancels its calls. The endpoint is the service URL itself (its path "/v2/price"); the
    // namespace prefixes every SOAPAction. The credential store must outlive every call. A request context
    // taken from the client has its deadline sessionRetryWindow later.
    AutopiterClient(std::unique_ptr<HttpSession> session, QUrl endpoint, QString soapNamespace,
                    CredentialStore& credentials, std::chrono::milliseconds idleTimeout = defaultIdleTimeout,
                    std::chrono::milliseconds totalTimeout = defaultTotalTimeout,
                    std::chrono::milliseconds sessionRetryWindow = defaultSessionRetryWindow);

    AutopiterClient(const AutopiterClient&) = delete;
    AutopiterClient& operator=(const AutopiterClient&) = delete;

    // The jar the client's session keeps its cookies in: only the session cookie goes to the file.
    [[nodiscard]] static std::unique_ptr<QNetworkCookieJar> makeCookieJar(const QString& filePath);

    [[nodiscard]] const QUrl& endpoint() const { return m_endpoint; }

    // The raw "FindCatalog" answer for the trimmed number; empty text, without any request, when the
    // number is blank.
    QCoro::Task<QString> findCatalog(QString number);
    // The raw "GetPriceId" answer: the price list of one catalog article, in roubles; searchCross 1 adds
    // the offers of its cross-references.
    QCoro::Task<QString> getPriceId(qint64 articleID, int searchCross);
    // Afterwards the cookie session is authorized: checked, and logged into when it was not.
    QCoro::Task<void> ensureAuthorized();

    // Whether the jar holds a session cookie for the endpoint.
    [[nodiscard]] bool hasAuthCookie() const;
    void clearAuthCookies();
    // New credentials were saved: the session made with the old ones must not serve another search. Drops
    // every cookie of the endpoint, in memory and in the file; a login already in flight (with the old
    // credentials) does not leave its cookie behind either.
    void forgetSession();
    // Opens the connection to the service ahead of a search.
    void preconnect() const { m_session->preconnect(m_endpoint); }

    // Everything a call needs, copied out of the client before its first suspension, so that a call never
    // touches the client after it has waited. The jar goes with the session; a call that finds it gone
    // fails as cancelled. The deadline starts when the context is taken: a search takes one for all its
    // requests, so its lost sessions are won back until the search's own deadline.
    struct RequestContext {
        HttpSession::Sender sender;
        QUrl endpoint;
        QString soapNamespace;
        std::chrono::milliseconds idleTimeout;
        std::chrono::milliseconds totalTimeout;
        QPointer<QNetworkCookieJar> jar;
        CredentialStore* credentials;
        std::shared_ptr<AuthorizationState> authorization;
        QDeadlineTimer deadline;
        // The lock file the processes over the jar's file log in under; empty for a jar in memory.
        QString loginLockPath;
    };

    [[nodiscard]] RequestContext requestContext() const;

    // The calls above over a request context taken earlier, for a caller that suspends in between.
    static QCoro::Task<QString> findCatalog(RequestContext context, QString number);
    static QCoro::Task<QString> getPriceId(RequestContext context, qint64 articleID, int searchCross);

    // The same answers read: the catalog's items (none, without any request, for a blank number), and one
    // article's price list as convert makes it. Reading and convert run on a worker thread; convert must
    // touch nothing but its own captures.
    static QCoro::Task<QList<AutopiterCatalogItem>> findCatalogItems(RequestContext context, QString number);
    using PriceConversion = std::function<QList<SupplierOffer>(QList<AutopiterPriceItem>)>;
    static QCoro::Task<QList<SupplierOffer>> getPriceOffers(RequestContext context, qint64 articleID,
                                                            int searchCross, PriceConversion convert);

    // The pieces of the wire format, apart so that they are tested as the service must see them.
    // "&" first, so that the entities put in afterwards stay intact.
    [[nodiscard]] static QString xmlEscape(QString text);
    [[nodiscard]] static QByteArray envelope(const QString& action, const QString& soapNamespace,
                                             const QString& body);
    // Reads "<element>true|false|1|0</element>" (trimmed, any case) out of an answer; anything else fails
    // with invalidSOAPResponse naming the element.
    [[nodiscard]] static bool parseBoolResult(const QString& element, const QByteArray& answer);

private:
    // The exchange alone, and what its answer means: the body of a 2xx, else the error it stands for.
    static QCoro::Task<HttpResponse> post(RequestContext context, QString action, QString body);
    [[nodiscard]] static QByteArray answerBody(const HttpResponse& response, const QString& action);
    static QCoro::Task<QByteArray> soapCall(RequestContext context, QString action, QString body);
    // A business call whose answer, the body bytes, is handed to read on a worker thread.
    template<typename Read>
    static QCoro::Task<std::invoke_result_t<Read&, const QByteArray&>>
    businessCall(RequestContext context, QString action, QString body, Read read);
    [[nodiscard]] static QString catalogBody(const QString& number);
    [[nodiscard]] static QString priceBody(qint64 articleID, int searchCross);
    static QCoro::Task<void> ensureAuthorized(RequestContext context);
    // Whether a business call refused with the session whose cookie value was `sentWith` lost it: a login is
    // in flight, a newer session came, or the service no longer knows it.
    static QCoro::Task<bool> sessionWasLost(RequestContext context, QByteArray sentWith);
    // After the `attempt`th loss of the session `lost`: waits a little, then awaits the login in flight, or
    // takes a newer session that came meanwhile, or logs in. Past the deadline, fails with sessionTaken.
    static QCoro::Task<void> winSessionBack(RequestContext context, QByteArray lost, int attempt);
    // After the service refused the session whose cookie value was `rejected`: awaits the login in flight,
    // or uses a newer session that came meanwhile, or logs in.
    static QCoro::Task<void> sharedLogin(RequestContext context, QByteArray rejected);
    // The login of sharedLogin, under the lock of every process over the same cookie file: again while
    // another login takes each session it makes, until the deadline.
    static QCoro::Task<void> loginUntilDeadline(RequestContext context, QByteArray rejected);
    // Fails with sessionTaken when the credentials were accepted but the session was gone at once.
    static QCoro::Task<void> login(RequestContext context);
    // Holds the lock file of the call's jar once it is had; null for a jar in memory, or when the lock
    // cannot be made at all (then the login goes ahead unguarded: a session lost to another process's login
    // is won back like any other, where refusing to log in would fail the search outright).
    static QCoro::Task<std::shared_ptr<QLockFile>> lockLogins(RequestContext context);
    // A random pause before another try, short and growing with the attempt, never past the deadline.
    static QCoro::Task<void> backOff(QDeadlineTimer deadline, int attempt);
    static QCoro::Task<std::pair<QString, QString>> loadCredentials(RequestContext context);
    static QCoro::Task<void> authorize(RequestContext context, QString userID, QString password);
    static QCoro::Task<bool> isAuthorized(RequestContext context);
    // The value of the session cookie the jar holds for the endpoint; empty when there is none.
    [[nodiscard]] static QByteArray authCookieValue(const RequestContext& context);
    // The same after reading the cookie file again, for what another process stored there.
    [[nodiscard]] static QByteArray storedAuthCookieValue(const RequestContext& context);
    [[nodiscard]] static bool hasAuthCookie(const RequestContext& context);
    static void clearAuthCookies(const RequestContext& context);

    std::unique_ptr<HttpSession> m_session;
    QUrl m_endpoint;
    QString m_soapNamespace;
    CredentialStore& m_credentials;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_totalTimeout;
    std::chrono::milliseconds m_sessionRetryWindow;
    QString m_loginLockPath;
    std::shared_ptr<AuthorizationState> m_authorization;
};
