#include "search/SupplierWiring.h"

namespace SupplierWiring {

SearchViewModel::Suppliers realSuppliers()
{
    // Clients not yet connected stay empty: their runs fail with a message and contact nobody.
    return {};
}

} // namespace SupplierWiring
