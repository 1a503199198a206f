#pragma once

#include "search/SearchPipeline.h"
#include "ui/cart/CartFreshnessCheck.h"

class AutoEuroClient;
class AutopiterProvider;
class AutoligaProvider;

// The suppliers' real calls, over the process-wide clients and the build settings.
namespace SupplierWiring {

// What a search asks each supplier.
[[nodiscard]] SupplierSearchCalls realSuppliers();
// The same calls over clients of the caller's, which must outlive every search made with them.
[[nodiscard]] SupplierSearchCalls suppliersOver(AutoEuroClient& autoEuro, AutopiterProvider& autopiter,
                                                const AutoligaProvider& portal);
// What the cart's freshness check asks each supplier.
[[nodiscard]] CartFreshnessCalls realFreshnessCalls();

} // namespace SupplierWiring
