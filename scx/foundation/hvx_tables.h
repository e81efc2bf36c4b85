#pragma once
// The host's table block as the library keeps it for its whole lifetime.

#include <cstdint>

#include "halvex/table_block.h"

namespace hvx {

using halvex::HostFunctionTables;

// Keeps the block in the library's global and answers its version word (0 for no block).
int32_t StoreHostTables(HostFunctionTables* block);

// The kept block; null until the host handed one over.
HostFunctionTables* HostTables();

}  // namespace hvx
