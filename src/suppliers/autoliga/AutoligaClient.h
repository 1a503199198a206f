#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/HttpSession.h"
#include "suppliers/autoliga/AutoligaRecords.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class CredentialStore;

// The Autoliga customer portal's transport and session: per call, a session of its own that warms up on
// the portal's front page and logs in with the stored login and password; the search request then goes
// through that session, and its answer is read into rows on a worker thread. The session's cookies live
// in a jar of its own and go with it, so nothing of one call survives into the next and two calls may run
// side by side.
//
// Failures of its own are AutoligaPortalError; credential-store errors, TransportError and the reader's
// PortalJsonError pass through unchanged. The password travels only in the login body to the portal's
// origin and is never logged.
class AutoligaClient {
public:
    // The portal's own limits: no byte for a minute, or the whole load past 65 seconds.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{60'000};
    static constexpr std::chrono::milliseconds defaultTotalTimeout{65'000};

    static inline const QString loginPath = QStringLiteral("/api/v2/customer/login/");
    static inline const QString searchPath = QStringLiteral("/api/v2/client/search/");

    // Makes the HTTP session of one call, on the client's thread, when the call opens it; the call's
    // cookies are the session's jar's, so a session must not share its jar with another. Whatever the
    // factory captures must outlive every call.
    using SessionFactory = std::function<std::unique_ptr<HttpSession>()>;
    // A session that owns a manager of its own over a fresh in-memory jar.
    [[nodiscard]] static std::unique_ptr<HttpSession> ownSession();

    // The credential store must outlive every call.
    AutoligaClient(QUrl baseURL, CredentialStore& credentials,
                   std::chrono::milliseconds idleTimeout = defaultIdleTimeout,
                   std::chrono::milliseconds totalTimeout = defaultTotalTimeout,
                   SessionFactory newSession = &AutoligaClient::ownSession);

    AutoligaClient(const AutoligaClient&) = delete;
    AutoligaClient& operator=(const AutoligaClient&) = delete;

    [[nodiscard]] const QUrl& baseURL() const { return m_baseURL; }

    // Everything a call needs, taken out of the client before the first suspension, so that a call never
    // touches the client after it has waited.
    struct RequestContext {
        QUrl baseURL;
        CredentialStore* credentials;
        std::chrono::milliseconds idleTimeout;
        std::chrono::milliseconds totalTimeout;
        SessionFactory newSession;
    };

    [[nodiscard]] RequestContext requestContext() const;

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
    static QCoro::Task<Session> openSession(RequestContext context);
    // An answer's offers as convert made them of its rows, and what the identity tracker records of it.
    struct ConvertedAnswer {
        QList<SupplierOffer> offers;
        KVPortalIDStabilityTracker::Reading identities;
    };
    // convert runs on a worker thread, on the rows of the answer it has just read there: it must touch
    // nothing but its own captures.
    using OfferConversion = std::function<QList<SupplierOffer>(QList<AutoligaPortalRow>)>;
    // The portal's answer for the article (sent as given), narrowed to the brand unless it is empty, read
    // (AutoligaReader) and converted on a worker.
    static QCoro::Task<ConvertedAnswer> searchOffers(RequestContext context, Session session, QString article,
                                                     QString brand, OfferConversion convert);

private:
    QUrl m_baseURL;
    CredentialStore& m_credentials;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_totalTimeout;
    SessionFactory m_newSession;
};
