#pragma once

#include "model/SupplierOffer.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>

class AutoligaPortalSearchContext;
class CredentialStore;
class KVPortalIDStabilityTracker;

// The Autoliga customer portal: per search, a session of its own that warms up on the portal's front
// page, logs in with the stored login and password, asks for one article and closes again, taking every
// cookie with it. Nothing of one call survives into the next, so two calls may run side by side.
//
// Failures of its own are AutoligaPortalError; credential-store errors, TransportError and the reader's
// PortalJsonError pass through unchanged. The password travels only in the login body to the portal's
// origin and is never logged.
class AutoligaProvider {
public:
    // The portal's own limits: no byte for a minute, or the whole load past 65 seconds.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{60'000};
    static constexpr std::chrono::milliseconds defaultTotalTimeout{65'000};

    static inline const QString loginPath = QStringLiteral("/api/v2/customer/login/");
    static inline const QString searchPath = QStringLiteral("/api/v2/client/search/");

    // The credential store, the tracker and the search context must outlive every call.
    AutoligaProvider(QUrl baseURL, CredentialStore& credentials, KVPortalIDStabilityTracker& tracker,
                     AutoligaPortalSearchContext& searchContext,
                     std::chrono::milliseconds idleTimeout = defaultIdleTimeout,
                     std::chrono::milliseconds totalTimeout = defaultTotalTimeout);

    AutoligaProvider(const AutoligaProvider&) = delete;
    AutoligaProvider& operator=(const AutoligaProvider&) = delete;

    // The process's portal client over the build settings' URL, the keychain and the shared tracker and
    // search context; created on first use.
    [[nodiscard]] static AutoligaProvider& shared();

    [[nodiscard]] const QUrl& baseURL() const { return m_baseURL; }

    // The portal's offers for the article (sent trimmed), narrowed to the brand unless it is empty. Each
    // offer carries the article and brand exactly as given, and so do the tracker's query key and the
    // search context's record; both are fed only after a successful answer.
    [[nodiscard]] QCoro::Task<QList<SupplierOffer>> search(QString article, QString brand) const;

private:
    // What one call needs, copied before its first suspension so that the call never touches the
    // provider afterwards.
    struct Call {
        QUrl baseURL;
        CredentialStore* credentials;
        KVPortalIDStabilityTracker* tracker;
        AutoligaPortalSearchContext* searchContext;
        std::chrono::milliseconds idleTimeout;
        std::chrono::milliseconds totalTimeout;
    };

    static QCoro::Task<QList<SupplierOffer>> run(Call call, QString article, QString brand);

    QUrl m_baseURL;
    CredentialStore& m_credentials;
    KVPortalIDStabilityTracker& m_tracker;
    AutoligaPortalSearchContext& m_searchContext;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_totalTimeout;
};
