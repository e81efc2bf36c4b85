#pragma once
// The 16-bit interval of the arithmetic coder, shared by encoding and decoding: both narrow it the
// same way and differ only in what they do with the bits it settles.

#include <algorithm>
#include <bit>
#include <cstdint>

namespace scx {

struct CoderInterval {
    uint32_t low = 0;
    uint32_t high = 0xFFFF;
    uint32_t underflow = 0;  // straddling steps whose bits are still pending

    bool Idle() const { return low == 0 && high == 0xFFFF && underflow == 0; }

    // Narrows the interval to the symbol with cumulative count `below`, count `count` and total
    // `total`, then renormalises. `settle(bits, n, pending)` receives the n leading bits that low
    // and high came to share (most significant first in the low n bits of `bits`) together with
    // the pending underflow count, which the first of those bits resolves.
    template <typename Settle>
    void Narrow(uint32_t below, uint32_t count, uint32_t total, Settle&& settle) {
        const uint32_t range = high - low + 1;
        high = low + range * (below + count) / total - 1;
        low = low + range * below / total;

        // Leading bits that low and high agree on are final.
        const uint32_t shared = std::countl_zero(uint16_t(low ^ high));
        if (shared > 0) {
            settle(low >> (16 - shared), shared, underflow);
            underflow = 0;
            low = (low << shared) & 0xFFFF;
            high = ((high << shared) | ((1u << shared) - 1)) & 0xFFFF;
        }
        // While low = 01... and high = 10..., the interval straddles the middle: widen it and
        // remember the step.
        const uint32_t straddle = std::min(std::countl_one(uint32_t(low << 17)),
                                           std::countl_zero(uint32_t(high << 17) | 0x1FFFFu));
        if (straddle > 0) {
            low = (low << straddle) & 0x7FFF;
            high = ((high << straddle) & 0x7FFF) | 0x8000 | ((1u << straddle) - 1);
            underflow += straddle;
        }
    }
};

}  // namespace scx
