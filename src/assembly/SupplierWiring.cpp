/*
 * Gives the search, the cart check and the saving of credentials their suppliers from one
 * process-wide list, so that new credentials reach the suppliers the next search asks. The two
 * functions that take clients build the same wiring over the caller's objects instead.
 */
#include "assembly/SupplierWiring.h"

#include "assembly/ProcessSuppliers.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroSupplier.h"
#include "suppliers/autoliga/AutoligaSupplier.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"
#include "suppliers/autopiter/AutopiterSupplier.h"

namespace SupplierWiring {

SupplierList realSuppliers()
{
    return ProcessSuppliers::all();
}

SupplierList suppliersOver(AutoEuroClient& autoEuro, AutopiterProvider& autopiter, const AutoligaProvider& portal)
{
    // The nulls stand where the process-wide list passes its Autopiter client and its portal
    // search context.
    return SupplierList({std::make_shared<AutoEuroSupplier>(autoEuro),
                         std::make_shared<AutopiterSupplier>(autopiter, nullptr),
                         std::make_shared<AutoligaSupplier>(portal, nullptr)});
}

CartCheckSuppliers realFreshnessCalls()
{
    return CartCheckSuppliers{ProcessSuppliers::all(), {}};
}

std::function<void(SupplierKind)> credentialsSavedOver(AutoEuroClient& autoEuro, AutopiterClient& autopiter)
{
    return [euro = &autoEuro, piter = &autopiter](SupplierKind kind) {
        // The portal's kind matches neither branch, so nothing happens for it.
        if (kind == SupplierKind::autoEuro)
            euro->resetCachedAPIKey();
        else if (kind == SupplierKind::autopiter)
            piter->forgetSession();
    };
}

void credentialsSaved(SupplierKind kind)
{
    if (const std::shared_ptr<Supplier> supplier = ProcessSuppliers::all().find(kind))
        supplier->credentialsSaved();
}

} // namespace SupplierWiring
