#pragma once
// Number conversions the host's readers share.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace halvex {

// Toward zero, saturated at the ends of the range; a non-number becomes 0.
inline int32_t LongFromReal(float real) {
    using Limits = std::numeric_limits<int32_t>;
    if (std::isnan(real)) return 0;
    if (real <= static_cast<float>(Limits::min())) return Limits::min();
    if (real >= static_cast<float>(Limits::max())) return Limits::max();
    return static_cast<int32_t>(real);
}

// A whole number in plain decimal: an optional '-' and digits, nothing before or after them.
// Nothing for any other text (spaces, '+', hex) or a number outside 64 bits.
inline std::optional<int64_t> PlainWholeNumber(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A finite number in plain decimal notation (an optional '-', digits, a point, an exponent).
// Nothing for any other text (spaces, '+', hex), an infinity, a non-number or a number beyond the
// range of a double.
inline std::optional<double> PlainRealNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace halvex
