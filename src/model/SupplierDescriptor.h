#pragma once

// A supplier's descriptor is taken from its row in the supplier table; code that needs only the
// descriptor may include it by this name.
#include "model/SupplierTable.h"
