#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/autoliga/AutoligaClient.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>

class AutoligaPortalSearchContext;
class KVPortalIDStabilityTracker;

// The Autoliga portal in a search, and in the cart's freshness check: a session of the call's own (warm-up
// and login), one search request for the article, the answer read into offers, which the identity
// tracker and the search context are told about.
//
// Failures of its own are AutoligaPortalError; credential-store errors, TransportError and the reader's
// PortalJsonError pass through unchanged.
class AutoligaProvider {
public:
    // The client, the tracker and the search context must outlive every call.
    AutoligaProvider(AutoligaClient& client, KVPortalIDStabilityTracker& tracker,
                     AutoligaPortalSearchContext& searchContext);

    AutoligaProvider(const AutoligaProvider&) = delete;
    AutoligaProvider& operator=(const AutoligaProvider&) = delete;

    // The portal's offers for the article (sent trimmed), narrowed to the brand unless it is empty. Each
    // offer carries the article and brand exactly as given, and so do the tracker's query key and the
    // search context's record; both are fed only after a successful answer.
    [[nodiscard]] QCoro::Task<QList<SupplierOffer>> search(QString article, QString brand) const;
    // The same for a brand not known yet: the session is opened at once, and the search request waits
    // for the brand. A brand that never comes (a cancelled future) is taken as empty.
    [[nodiscard]] QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> brand) const;

private:
    // What one search needs, taken before its first suspension so that the search never touches the
    // provider or its client afterwards: the client's request context and whom to tell of the answer.
    struct SearchDependencies {
        AutoligaClient::RequestContext requestContext;
        KVPortalIDStabilityTracker* tracker;
        AutoligaPortalSearchContext* origins;
    };

    [[nodiscard]] SearchDependencies searchDependencies() const;
    static QCoro::Task<QList<SupplierOffer>> run(SearchDependencies dependencies, QString article,
                                                 QFuture<QString> brand);

    AutoligaClient& m_client;
    KVPortalIDStabilityTracker& m_tracker;
    AutoligaPortalSearchContext& m_searchContext;
};
