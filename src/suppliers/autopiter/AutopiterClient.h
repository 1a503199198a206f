#pragma once

#include "suppliers/HttpSession.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <utility>

class CredentialStore;

// The Autopiter SOAP 1.1 service: every call is a POST of one envelope to the endpoint. Autopiter
// authorizes a customer by the session cookie "AuthCoocies", so the client keeps its cookies in the jar of
// its own session (persistent in the app), asks "IsAuthorization" before every business call and logs in
// with the stored user ID and password only when the session is no longer accepted.
//
// Every failure of its own is an AutopiterError; network failures (TransportError) and credential-store
// failures pass through unchanged. Lives on the main thread; calls are suspensions, so several are in
// flight at once and each makes its own authorization check. The password travels only in the
// "Authorization" body and the cookie only in the jar; neither is ever logged.
class AutopiterClient {
public:
    static constexpr std::chrono::milliseconds defaultIdleTimeout{45'000};
    static constexpr std::chrono::milliseconds defaultTotalTimeout{90'000};

    // The session cookie's name, as the service spells it; compared ignoring case.
    static inline const QString authCookieName = QStringLiteral("AuthCoocies");

    // The client sends through the session, which it owns, and reads the session's cookie jar: ending the
    // client cancels its calls. The endpoint is the service URL itself (its path "/v2/price"); the
    // namespace prefixes every SOAPAction. The credential store must outlive every call.
    AutopiterClient(std::unique_ptr<HttpSession> session, QUrl endpoint, QString soapNamespace,
                    CredentialStore& credentials, std::chrono::milliseconds idleTimeout = defaultIdleTimeout,
                    std::chrono::milliseconds totalTimeout = defaultTotalTimeout);

    AutopiterClient(const AutopiterClient&) = delete;
    AutopiterClient& operator=(const AutopiterClient&) = delete;

    // The process's client over the build settings and the keychain, with its cookies in the app's
    // private data directory; created on first use.
    [[nodiscard]] static AutopiterClient& shared();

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

    // The pieces of the wire format, apart so that they are tested as the service must see them.
    // "&" first, so that the entities put in afterwards stay intact.
    [[nodiscard]] static QString xmlEscape(QString text);
    [[nodiscard]] static QByteArray envelope(const QString& action, const QString& soapNamespace,
                                             const QString& body);
    // Reads "<element>true|false|1|0</element>" (trimmed, any case) out of an answer; anything else fails
    // with invalidSOAPResponse naming the element.
    [[nodiscard]] static bool parseBoolResult(const QString& element, const QByteArray& answer);

private:
    // Everything a call needs, copied out of the client before its first suspension, so that a call never
    // touches the client after it has waited. The jar goes with the session; a call that finds it gone
    // fails as cancelled.
    struct CallContext {
        HttpSession::Sender sender;
        QUrl endpoint;
        QString soapNamespace;
        std::chrono::milliseconds idleTimeout;
        std::chrono::milliseconds totalTimeout;
        QPointer<QNetworkCookieJar> jar;
        CredentialStore* credentials;
    };

    [[nodiscard]] CallContext context() const;
    static QCoro::Task<QByteArray> soapCall(CallContext context, QString action, QString body);
    static QCoro::Task<void> ensureAuthorized(CallContext context);
    static QCoro::Task<std::pair<QString, QString>> loadCredentials(CallContext context);
    static QCoro::Task<void> authorize(CallContext context, QString userID, QString password);
    static QCoro::Task<bool> isAuthorized(CallContext context);
    [[nodiscard]] static bool hasAuthCookie(const CallContext& context);
    static void clearAuthCookies(const CallContext& context);

    std::unique_ptr<HttpSession> m_session;
    QUrl m_endpoint;
    QString m_soapNamespace;
    CredentialStore& m_credentials;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_totalTimeout;
};
