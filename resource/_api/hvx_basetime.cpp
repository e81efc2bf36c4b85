#include "hvx_basetime.h"

#include <cmath>
#include <cstdint>

namespace hvx {
namespace {

constexpr float kSmallest = 0.001f;
constexpr float kWholeLimit = 2147483648.0f;  // 2^31

uint32_t WholeDivisor(uint32_t x, uint32_t y) {
    while (y != 0) {
        const uint32_t r = x % y;
        x = y;
        y = r;
    }
    return x;
}

// Euclid with remainders; stops once a remainder is within kSmallest of 0.
float RealDivisor(float a, float b) {
    float r;
    do {
        r = std::fmod(a, b);
        a = b;
        b = r;
    } while (r > kSmallest);
    return a;
}

}  // namespace

BaseTime BaseTime::FromSeconds(double seconds) {
    BaseTime time{static_cast<float>(std::floor(seconds * 1000.0 + 0.5)), 1000.0f};
    time.Reduce();
    return time;
}

float BaseTime::ToSeconds() const { return numerator / denominator; }

void BaseTime::Reduce() {
    const float a = std::fabs(numerator);
    const float b = std::fabs(denominator);
    if (a < kSmallest || b < kSmallest) {
        *this = BaseTime{};
        return;
    }
    // A denominator below 1 has no whole part to divide by: it takes the remainder path.
    const bool whole = a < kWholeLimit && b >= 1.0f && b < kWholeLimit;
    const float divisor = whole ? static_cast<float>(WholeDivisor(static_cast<uint32_t>(a), static_cast<uint32_t>(b)))
                                : RealDivisor(a, b);
    numerator /= divisor;
    denominator /= divisor;
}

}  // namespace hvx
