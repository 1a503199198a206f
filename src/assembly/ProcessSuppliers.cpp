#include "assembly/ProcessSuppliers.h"

#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/PersistentCookieJar.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroSupplier.h"
#include "suppliers/autoliga/AutoligaClient.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/AutoligaSupplier.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"
#include "suppliers/autopiter/AutopiterSupplier.h"

#include <QNetworkAccessManager>

namespace {

std::shared_ptr<Supplier> autoEuro()
{
    // Requests go through the process's shared manager (its cookies and connections), which the app
    // never destroys.
    static auto* manager = new QNetworkAccessManager();
    static auto* client = new AutoEuroClient(std::make_unique<HttpSession>(*manager),
                                             QUrl(BuildSettings::supplierUrl(SupplierKind::autoEuro)), KeychainStore::shared());
    return std::make_shared<AutoEuroSupplier>(*client);
}

std::shared_ptr<Supplier> autopiter()
{
    // Its own manager over a jar that keeps the session cookie across launches, so an accepted session is
    // reused instead of logging in at every start.
    static auto* client = new AutopiterClient(
        std::make_unique<HttpSession>(
            AutopiterClient::makeCookieJar(PersistentCookieJar::defaultFilePath(QStringLiteral("autopiter.cookies")))),
        QUrl(BuildSettings::supplierUrl(SupplierKind::autopiter)),
        BuildSettings::value("KORVALA_AUTOPITER_NAMESPACE"), KeychainStore::shared());
    static auto* provider = new AutopiterProvider(*client);
    return std::make_shared<AutopiterSupplier>(*provider, client);
}

std::shared_ptr<Supplier> autoliga()
{
    // Holds no session, only where to go, with whose credentials, and whom to tell: each call makes a
    // session of its own, a manager over a fresh in-memory jar, that ends with the call.
    static auto* client = new AutoligaClient(
        QUrl(BuildSettings::supplierUrl(SupplierKind::autoliga)), KeychainStore::shared(), AutoligaClient::defaultIdleTimeout,
        AutoligaClient::defaultTotalTimeout, &AutoligaClient::ownSession);
    static auto* provider = new AutoligaProvider(*client, KVPortalIDStabilityTracker::shared(),
                                                 AutoligaPortalSearchContext::shared());
    return std::make_shared<AutoligaSupplier>(*provider, &AutoligaPortalSearchContext::shared());
}

} // namespace

namespace ProcessSuppliers {

const SupplierList& all()
{
    static const auto* suppliers = new SupplierList({autoEuro(), autopiter(), autoliga()});
    return *suppliers;
}

} // namespace ProcessSuppliers
