/*
 * Blocks of host memory are taken and returned through function table entries looked up on each
 * call, and HostAllocated routes class-level new and delete through the same pair. The three hooks
 * start out bound to the C heap, so a block must go back through the family it came from.
 */
#include "scx/foundation/memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "scx/foundation/hvx_tables.h"

namespace scx {

AllocateHookFunction AllocateHook = &std::malloc;
FreeHookFunction FreeHook = &std::free;
ReallocateHookFunction ReallocateHook = &std::realloc;

void* MemAlloc(uint32_t size) {
    const auto allocate = hvx::HostTables()->General()->Get<halvex::general::Allocate>();
    return allocate(size == 0 ? 1 : size, 0, nullptr);
}

void MemFree(void* block) {
    hvx::HostTables()->General()->Get<halvex::general::Free>()(block);
}

void MemFreeAndClear(void** variable) {
    if (*variable) MemFree(*variable);
    *variable = nullptr;
}

void MemFill(void* block, uint32_t count, uint8_t value) {
    auto* bytes = static_cast<uint8_t*>(block);
    // Multiplying copies the byte into all four positions: 0xAB gives 0xABABABAB. For a count of
    // 10, two words cover bytes 0 to 7 and the last loop sets bytes 8 and 9.
    const uint32_t word = 0x01010101u * value;
    const uint32_t words = count / 4;
    for (uint32_t i = 0; i < words; ++i) std::memcpy(bytes + 4 * i, &word, 4);
    for (uint32_t i = words * 4; i < count; ++i) bytes[i] = value;
}

void* HostAllocated::operator new(std::size_t size) noexcept {
    // The cast below would otherwise cut a larger size down to a small block.
    if (size > std::numeric_limits<uint32_t>::max()) return nullptr;
    return MemAlloc(static_cast<uint32_t>(size));
}

void HostAllocated::operator delete(void* block) noexcept {
    if (block) MemFree(block);
}

}  // namespace scx
