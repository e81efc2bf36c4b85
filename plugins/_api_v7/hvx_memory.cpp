/*
 * Takes blocks from the host's allocator and gives them back to it, both for plain memory and for
 * objects of classes based on HostAllocated. Such blocks must return through MemFree, not through
 * the C++ runtime.
 */
#include "_api_v7/hvx_memory.h"

#include <cstring>

#include "_api_v7/hvx_tables.h"

namespace hvx7 {

void* MemAlloc(uint32_t size) { return HostSlot<v7::general::Allocate>()(size == 0 ? 1 : size); }

void MemFree(void* block) { HostSlot<v7::general::Free>()(block); }

void MemFreeAndClear(void** variable) {
    if (*variable) MemFree(*variable);
    *variable = nullptr;
}

void* HostAllocated::operator new(std::size_t size) noexcept {
    // Without this test the cast would wrap: a request for 4 GiB plus 16 bytes would get a 16-byte
    // block.
    return size > UINT32_MAX ? nullptr : MemAlloc(static_cast<uint32_t>(size));
}

void HostAllocated::operator delete(void* block) noexcept {
    if (block) MemFree(block);
}

void MemCopy(const void* source, void* destination, uint32_t count) {
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    // For a count of 10 this gives 2 words: bytes 0 to 7 go in the first loop, 8 and 9 in the
    // second.
    const uint32_t words = count / 4;
    for (uint32_t i = 0; i < words; ++i) std::memcpy(to + 4 * i, from + 4 * i, 4);
    for (uint32_t i = words * 4; i < count; ++i) to[i] = from[i];
}

}  // namespace hvx7
