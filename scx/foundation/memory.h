#pragma once
// Memory entry points: objects and ordinary blocks come from the host allocator; growable buffers go
// through three hooks bound to the C runtime heap.

#include <cstddef>
#include <cstdint>

namespace scx {

// A block of at least `size` bytes from the host (0 is raised to 1); null when the host has none.
void* MemAlloc(uint32_t size);
// Returns a block obtained from MemAlloc to the host.
void MemFree(void* block);
// Frees the block the variable holds, if any, and sets the variable to null.
void MemFreeAndClear(void** variable);
template <typename T>
void MemFreeAndClear(T** variable) {
    void* block = *variable;
    MemFreeAndClear(&block);
    *variable = nullptr;
}
// Sets `count` bytes to `value`: whole 32-bit words first, then the remaining bytes.
void MemFill(void* block, uint32_t count, uint8_t value);

using AllocateHookFunction = void* (*)(size_t size);
using FreeHookFunction = void (*)(void* block);
using ReallocateHookFunction = void* (*)(void* block, size_t size);

extern AllocateHookFunction AllocateHook;
extern FreeHookFunction FreeHook;
extern ReallocateHookFunction ReallocateHook;

// Base of every class whose objects live in host memory: `new` answers null when the host cannot
// allocate (no exception), `delete` gives the block back.
struct HostAllocated {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

}  // namespace scx
