// General family: the host allocator.
#include "host.h"

namespace halvex {
namespace {

void* GeneralAllocate(uint32_t size, int32_t, const char*) { return Host::Instance().Allocate(size); }
void GeneralFree(void* block) { Host::Instance().Free(block); }

}  // namespace

void InstallGeneralFunctions(GeneralFunctions& table) {
    table.Set<general::Allocate>(&GeneralAllocate);
    table.Set<general::Free>(&GeneralFree);
}

}  // namespace halvex
