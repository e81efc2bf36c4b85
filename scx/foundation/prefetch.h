#pragma once
// Hints to bring cache lines in ahead of their use.

#include <cstddef>

namespace scx {

// GCC counts __builtin_prefetch as no effect at all, so a call to a function that only prefetches
// is dropped unless the function happens to be inlined first; the empty volatile statement keeps
// every such call.
[[gnu::always_inline]] inline void PrefetchLine(const void* address) {
    __builtin_prefetch(address);
    asm volatile("");
}

// Every line of a run of bytes.
[[gnu::always_inline]] inline void PrefetchLines(const void* first, std::size_t bytes) {
    constexpr std::size_t kLine = 64;
    const char* const begin = static_cast<const char*>(first);
    for (std::size_t offset = 0; offset < bytes; offset += kLine) PrefetchLine(begin + offset);
    if (bytes) PrefetchLine(begin + bytes - 1);
}

}  // namespace scx
