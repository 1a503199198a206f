#pragma once

#include "search/SearchPipeline.h"
#include "ui/cart/CartFreshnessCheck.h"

// The suppliers' real calls, over the process-wide clients and the build settings.
namespace SupplierWiring {

// What a search asks each supplier.
[[nodiscard]] SupplierSearchCalls realSuppliers();
// What the cart's freshness check asks each supplier.
[[nodiscard]] CartFreshnessCalls realFreshnessCalls();

} // namespace SupplierWiring
