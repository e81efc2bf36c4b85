#pragma once
// The 2048 fixed values in (0, 1) that separate equal contraction costs, read cyclically by a
// cursor of each generation that starts at the first value, so that equal input gives equal output
// whichever generations ran before or beside it.

#include <cstdint>

namespace scx {

inline constexpr uint32_t kTieBreakCount = 2048;

// Value `i` of the table (i below kTieBreakCount).
float TieBreakValue(uint32_t i);

class TieBreakCursor {
public:
    // The value at the cursor; the cursor moves on by one and wraps after the last value.
    float Next() {
        const float value = TieBreakValue(next_);
        next_ = next_ + 1 == kTieBreakCount ? 0 : next_ + 1;
        return value;
    }
    // The value the draw `ahead` draws after the next one takes; the cursor stays where it is.
    float Ahead(uint32_t ahead) const { return TieBreakValue(uint32_t((uint64_t(next_) + ahead) % kTieBreakCount)); }
    // Moves the cursor on as `draws` draws would.
    void Skip(uint32_t draws) { next_ = uint32_t((uint64_t(next_) + draws) % kTieBreakCount); }

private:
    uint32_t next_ = 0;
};

}  // namespace scx
