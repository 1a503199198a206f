#pragma once

#include "search/SearchViewModel.h"

// The suppliers' real search calls, over the process-wide clients and the build settings.
namespace SupplierWiring {

[[nodiscard]] SearchViewModel::Suppliers realSuppliers();

} // namespace SupplierWiring
