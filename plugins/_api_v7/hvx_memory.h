#pragma once
// Memory of the version-7 edition: blocks from the host allocator (general slot 0, size alone).

#include <cstddef>
#include <cstdint>

#include "scx/foundation/memory.h"

namespace hvx7 {

// A block of at least `size` bytes (0 is raised to 1); null when the host has no memory.
void* MemAlloc(uint32_t size);
void MemFree(void* block);
// Frees the block the variable holds, if any, and sets the variable to null.
void MemFreeAndClear(void** variable);
template <typename T>
void MemFreeAndClear(T** variable) {
    void* block = *variable;
    MemFreeAndClear(&block);
    *variable = nullptr;
}
using scx::MemFill;
// Base of the classes whose objects live in host memory and whose deleting destructor frees them
// with MemFree: `new` answers null when the host cannot allocate.
struct HostAllocated {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// Copies `count` bytes forwards, whole 32-bit words first; the ranges must not overlap.
void MemCopy(const void* source, void* destination, uint32_t count);

}  // namespace hvx7
