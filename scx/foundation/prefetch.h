#pragma once
// A hint to bring a cache line in ahead of its use.

namespace scx {

// GCC counts __builtin_prefetch as no effect at all, so a call to a function that only prefetches
// is dropped unless the function happens to be inlined first; the empty volatile statement keeps
// every such call.
[[gnu::always_inline]] inline void PrefetchLine(const void* address) {
    __builtin_prefetch(address);
    asm volatile("");
}

}  // namespace scx
