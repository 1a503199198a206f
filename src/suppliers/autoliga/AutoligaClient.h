#pragma once

#include "suppliers/HttpSession.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

class CredentialStore;

// The Autoliga customer portal's transport and session: per call, a session of its own that warms up on
// the portal's front page and logs in with the stored login and password; the search request then goes
// through that session. The session's cookies live in a jar of its own and go with it, so nothing of one
// call survives into the next and two calls may run side by side.
//
// Failures of its own are AutoligaPortalError; credential-store errors and TransportError pass through
// unchanged. The password travels only in the login body to the portal's origin and is never logged.
class AutoligaClient {
public:
    // The portal's own limits: no byte for a minute, or the whole load past 65 seconds.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{60'000};
    static constexpr std::chrono::milliseconds defaultTotalTimeout{65'000};

    static inline const QString loginPath = QStringLiteral("/api/v2/customer/login/");
    static inline const QString searchPath = QStringLiteral("/api/v2/client/search/");

    // The credential store must outlive every call.
    AutoligaClient(QUrl baseURL, CredentialStore& credentials,
                   std::chrono::milliseconds idleTimeout = defaultIdleTimeout,
                   std::chrono::milliseconds totalTimeout = defaultTotalTimeout);

    AutoligaClient(const AutoligaClient&) = delete;
    AutoligaClient& operator=(const AutoligaClient&) = delete;

    [[nodiscard]] const QUrl& baseURL() const { return m_baseURL; }

    // Everything a call needs, taken out of the client before the first suspension, so that a call never
    // touches the client after it has waited.
    struct Call {
        QUrl baseURL;
        CredentialStore* credentials;
        std::chrono::milliseconds idleTimeout;
        std::chrono::milliseconds totalTimeout;
    };

    [[nodiscard]] Call call() const;

    // One call's logged-in session. Copies share it; its cookies end with the last copy, on every way out
    // of the frames that hold one.
    class Session {
    public:
        [[nodiscard]] HttpSession::Sender sender() const { return m_session->sender(); }

    private:
        friend class AutoligaClient;
        explicit Session(std::shared_ptr<const HttpSession> session)
            : m_session(std::move(session))
        {}
        std::shared_ptr<const HttpSession> m_session;
    };

    // Refuses an address the password must not travel to before the password is even read, then reads
    // the credentials (an absent item reads as empty), warms up and logs in.
    static QCoro::Task<Session> openSession(Call call);
    // The body of the portal's answer for the article (sent as given), narrowed to the brand unless it is
    // empty.
    static QCoro::Task<QByteArray> search(Call call, Session session, QString article, QString brand);

private:
    QUrl m_baseURL;
    CredentialStore& m_credentials;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_totalTimeout;
};
