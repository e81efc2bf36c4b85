#pragma once
// The 2048 fixed values in (0, 1) that separate equal contraction costs, read cyclically by one
// cursor that every generation puts back at the first value.

#include <cstdint>

namespace scx {

inline constexpr uint32_t kTieBreakCount = 2048;

// Value `i` of the table (i below kTieBreakCount).
float TieBreakValue(uint32_t i);
// The value at the cursor; the cursor moves on by one and wraps after the last value.
float NextTieBreak();
// Puts the cursor back at the first value.
void ResetTieBreakCursor();

}  // namespace scx
