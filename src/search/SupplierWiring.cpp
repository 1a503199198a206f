#include "search/SupplierWiring.h"

#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autopiter/AutopiterProvider.h"

namespace {

QCoro::Task<QList<SupplierOffer>> searchAutoEuro(QString article)
{
    // The provider lives in this frame for as long as its search runs.
    AutoEuroProvider provider(AutoEuroClient::shared());
    co_return co_await provider.search(std::move(article));
}

// The process-wide clients and providers are never destroyed, so calls on them may outlive any screen.
QCoro::Task<QList<SupplierOffer>> searchAutopiter(QString article)
{
    return AutopiterProvider::shared().search(std::move(article));
}

QCoro::Task<QList<SupplierOffer>> searchPortal(QString article, QString brand)
{
    return AutoligaProvider::shared().search(std::move(article), std::move(brand));
}

} // namespace

namespace SupplierWiring {

SupplierSearchCalls realSuppliers()
{
    SupplierSearchCalls suppliers;
    suppliers.autoEuro = searchAutoEuro;
    suppliers.autopiter = searchAutopiter;
    suppliers.autoliga = searchPortal;
    return suppliers;
}

CartFreshnessCalls realFreshnessCalls()
{
    CartFreshnessCalls calls;
    calls.useAutoEuroClient(AutoEuroClient::shared());
    calls.autopiter = searchAutopiter;
    calls.autoligaPortal = searchPortal;
    calls.useOrigins(AutoligaPortalSearchContext::shared());
    return calls;
}

} // namespace SupplierWiring
