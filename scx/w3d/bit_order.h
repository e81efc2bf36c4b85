#pragma once
// Bit reversal: the stream holds bits least significant first, the coder settles them most
// significant first.

#include <array>
#include <cstdint>

namespace scx {

inline constexpr std::array<uint8_t, 256> kReversedBytes = [] {
    std::array<uint8_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t reversed = 0;
        for (uint32_t bit = 0; bit < 8; ++bit) reversed |= (b >> bit & 1) << (7 - bit);
        table[b] = uint8_t(reversed);
    }
    return table;
}();

inline uint8_t ReverseByte(uint8_t value) { return kReversedBytes[value]; }

// The low `count` bits of `value` (count <= 16, no bits above them) in reverse order.
inline uint32_t ReverseLowBits(uint32_t value, uint32_t count) {
    const uint32_t reversed16 = uint32_t(kReversedBytes[value & 0xFF]) << 8 | kReversedBytes[value >> 8 & 0xFF];
    return reversed16 >> (16 - count);
}

}  // namespace scx
