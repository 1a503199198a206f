#pragma once

#include "suppliers/Supplier.h"

// The process's suppliers over its clients, built from the build settings and the keychain on first use
// and never destroyed: a search or a check may hold them across every wait.
namespace ProcessSuppliers {

[[nodiscard]] const SupplierList& all();

} // namespace ProcessSuppliers
