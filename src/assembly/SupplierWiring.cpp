/*
 * Fills the structs of callables through which the search and the cart's freshness check reach the
 * suppliers, and tells clients to drop what they hold once new credentials are stored. The search
 * calls and the credentials reaction come in two forms: one resolves the process-wide objects
 * through shared(), the other captures the addresses of objects the caller passes in and must keep
 * alive. Both forms of the AutoEuro search go through one coroutine, which builds a provider for a
 * single search.
 */
#include "assembly/SupplierWiring.h"

#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"

namespace {

// The client outlives the search (the caller's promise); the provider lives in this frame for as long as
// its search runs.
QCoro::Task<QList<SupplierOffer>> searchAutoEuroWith(AutoEuroClient* client, QString article)
{
    AutoEuroProvider provider(*client);
    // Awaited here instead of handing the inner task back: a plain return would destroy the
    // provider while its search is still waiting.
    co_return co_await provider.search(std::move(article));
}

QCoro::Task<QList<SupplierOffer>> searchAutoEuro(QString article)
{
    return searchAutoEuroWith(&AutoEuroClient::shared(), std::move(article));
}

// The process-wide clients and providers are never destroyed, so calls on them may outlive any screen.
QCoro::Task<QList<SupplierOffer>> searchAutopiter(QString article)
{
    return AutopiterProvider::shared().search(std::move(article));
}

// The freshness check already knows the brand, so it passes text; the search passes a future
// instead, and the type of the second argument picks the provider's overload.
QCoro::Task<QList<SupplierOffer>> searchPortal(QString article, QString brand)
{
    return AutoligaProvider::shared().search(std::move(article), std::move(brand));
}

QCoro::Task<QList<SupplierOffer>> searchPortalOnceHinted(QString article, QFuture<QString> brandHint)
{
    return AutoligaProvider::shared().search(std::move(article), std::move(brandHint));
}

} // namespace

namespace SupplierWiring {

SupplierSearchCalls realSuppliers()
{
    SupplierSearchCalls suppliers;
    suppliers.autoEuro = searchAutoEuro;
    suppliers.autopiter = searchAutopiter;
    suppliers.autoliga = searchPortalOnceHinted;
    // The portal opens a session of its own for every search, so no connection of it can be opened ahead.
    suppliers.preconnect = [](SupplierKind supplier) {
        if (supplier == SupplierKind::autoEuro)
            AutoEuroClient::shared().preconnect();
        else if (supplier == SupplierKind::autopiter)
            AutopiterClient::shared().preconnect();
    };
    return suppliers;
}

// The lambdas hold plain pointers and take no ownership. No preconnect is set, so these calls open
// no connection ahead of a search.
SupplierSearchCalls suppliersOver(AutoEuroClient& autoEuro, AutopiterProvider& autopiter,
                                  const AutoligaProvider& portal)
{
    SupplierSearchCalls suppliers;
    suppliers.autoEuro = [client = &autoEuro](QString article) {
        return searchAutoEuroWith(client, std::move(article));
    };
    suppliers.autopiter = [provider = &autopiter](QString article) {
        return provider->search(std::move(article));
    };
    suppliers.autoliga = [provider = &portal](QString article, QFuture<QString> brandHint) {
        return provider->search(std::move(article), std::move(brandHint));
    };
    return suppliers;
}

CartFreshnessCalls realFreshnessCalls()
{
    CartFreshnessCalls calls;
    calls.useAutoEuroClient(AutoEuroClient::shared());
    calls.autopiter = searchAutopiter;
    calls.autoligaPortal = searchPortal;
    // The same context the shared portal provider is built with, so the check looks origins up
    // where that provider was told to report.
    calls.useOrigins(AutoligaPortalSearchContext::shared());
    return calls;
}

std::function<void(SupplierKind)> credentialsSavedOver(AutoEuroClient& autoEuro, AutopiterClient& autopiter)
{
    return [euro = &autoEuro, piter = &autopiter](SupplierKind kind) {
        switch (kind) {
        case SupplierKind::autoEuro:
            euro->resetCachedAPIKey();
            break;
        case SupplierKind::autopiter:
            piter->forgetSession();
            break;
        case SupplierKind::autoliga:
            break;
        }
    };
}

void credentialsSaved(SupplierKind kind)
{
    // Unlike the function above, this looks the client up at the time of the call and touches just
    // the one whose credentials changed.
    switch (kind) {
    case SupplierKind::autoEuro:
        AutoEuroClient::shared().resetCachedAPIKey();
        break;
    case SupplierKind::autopiter:
        AutopiterClient::shared().forgetSession();
        break;
    case SupplierKind::autoliga:
        break;
    }
}

} // namespace SupplierWiring
