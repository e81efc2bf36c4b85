#include "scx/authoring/prm_tie_break.h"

#include <array>

namespace scx {
namespace {

// The first eight values are fixed; the others come from a 32-bit linear congruential sequence
// (x' = 1664525 x + 1013904223, seeded with 20021) whose top 23 bits give (bits + 0.5) / 2^23.
constexpr std::array<float, kTieBreakCount> MakeTable() {
    std::array<float, kTieBreakCount> table{0.366527f, 0.996918f, 0.525498f, 0.758171f,
                                            0.871914f, 0.794183f, 0.640828f, 0.549181f};
    uint32_t state = 20021u;
    for (uint32_t i = 8; i < kTieBreakCount; ++i) {
        state = 1664525u * state + 1013904223u;
        table[i] = (float(state >> 9) + 0.5f) / 8388608.0f;
    }
    return table;
}

constexpr std::array<float, kTieBreakCount> kTable = MakeTable();
}  // namespace

float TieBreakValue(uint32_t i) { return kTable[i]; }

}  // namespace scx
