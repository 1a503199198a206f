#pragma once

#include "search/SearchPipeline.h"

// The suppliers' real search calls, over the process-wide clients and the build settings.
namespace SupplierWiring {

[[nodiscard]] SupplierSearchCalls realSuppliers();

} // namespace SupplierWiring
