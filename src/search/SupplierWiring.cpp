#include "search/SupplierWiring.h"

#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"

namespace {

QCoro::Task<QList<SupplierOffer>> searchAutoEuro(QString article)
{
    // The provider lives in this frame for as long as its search runs.
    AutoEuroProvider provider(AutoEuroClient::shared());
    co_return co_await provider.search(std::move(article));
}

} // namespace

namespace SupplierWiring {

SupplierSearchCalls realSuppliers()
{
    // Suppliers not yet connected stay empty: their runs fail with a message and contact nobody.
    SupplierSearchCalls suppliers;
    suppliers.autoEuro = searchAutoEuro;
    return suppliers;
}

} // namespace SupplierWiring
