#pragma once
// Number conversions the host's readers share.

#include <cmath>
#include <cstdint>
#include <limits>

namespace halvex {

// Toward zero, saturated at the ends of the range; a non-number becomes 0.
inline int32_t LongFromReal(float real) {
    using Limits = std::numeric_limits<int32_t>;
    if (std::isnan(real)) return 0;
    if (real <= static_cast<float>(Limits::min())) return Limits::min();
    if (real >= static_cast<float>(Limits::max())) return Limits::max();
    return static_cast<int32_t>(real);
}

}  // namespace halvex
