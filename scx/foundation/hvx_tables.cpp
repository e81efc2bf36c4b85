/*
 * A single global pointer holds the block; each store replaces it, null included, without taking
 * ownership.
 */
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {
HostFunctionTables* g_hostTables = nullptr;
}

int32_t StoreHostTables(HostFunctionTables* block) {
    g_hostTables = block;
    return block ? block->Version() : 0;
}

HostFunctionTables* HostTables() { return g_hostTables; }

}  // namespace hvx
