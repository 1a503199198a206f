#pragma once

#include "cart/CartFreshnessCheck.h"
#include "search/SearchPipeline.h"

#include <functional>

class AutoEuroClient;
class AutopiterClient;
class AutopiterProvider;
class AutoligaProvider;

// The suppliers' real calls, over the process-wide clients and the build settings.
namespace SupplierWiring {

// Whom a search asks.
[[nodiscard]] SupplierList realSuppliers();
// The same over clients of the caller's, which must outlive every search made with them.
[[nodiscard]] SupplierList suppliersOver(AutoEuroClient& autoEuro, AutopiterProvider& autopiter,
                                         const AutoligaProvider& portal);
// Whom the cart's freshness check asks.
[[nodiscard]] CartCheckSuppliers realFreshnessCalls();

// What must follow the storing of a supplier's credentials, in the app or on the command line: the AutoEuro
// client drops the key it read, the Autopiter client the session the old user ID logged into (in memory and
// in its cookie file). The portal keeps nothing between searches.
void credentialsSaved(SupplierKind kind);
// The same over clients of the caller's, which must outlive the function.
[[nodiscard]] std::function<void(SupplierKind)> credentialsSavedOver(AutoEuroClient& autoEuro,
                                                                     AutopiterClient& autopiter);

} // namespace SupplierWiring
