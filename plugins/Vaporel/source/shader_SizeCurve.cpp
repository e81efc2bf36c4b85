/*
 * Turns a specular size into its curve value in place, choosing one of three ranges by size. Each
 * range first scales the size to a position clamped to 0..1, then evaluates a power or has the
 * host interpolate a table.
 */
#include "shader_SizeCurve.h"

#include <algorithm>
#include <cmath>

#include "_api_v7/hvx_tables.h"

namespace vaporel {
namespace {

constexpr int32_t kCurveValues = 21;
constexpr float kSmallSizes[kCurveValues] = {0.0f,   0.04f,  0.0525f, 0.06f,   0.07f, 0.08f,  0.09f,
                                             0.1f,   0.105f, 0.11f,   0.1125f, 0.1275f, 0.13f, 0.1325f,
                                             0.14f,  0.145f, 0.1475f, 0.155f,  0.1625f, 0.1675f, 0.17f};
constexpr float kLargeSizes[kCurveValues] = {0.0f,  0.17f, 0.225f, 0.27f, 0.32f, 0.36f,  0.4f,
                                             0.41f, 0.42f, 0.44f,  0.45f, 0.48f, 0.49f,  0.51f,
                                             0.52f, 0.535f, 0.55f, 0.565f, 0.58f, 0.595f, 0.61f};
// -ln(0.7) / ln(2): 0.7 at half the first range.
const double kPowerExponent = -std::log(0.7) * 1.442695040888964;

float Limited(double u) { return static_cast<float>(std::clamp(u, 0.0, 1.0)); }

// The value is the position on entry and the curve's result on return.
void HostCurve(float& value, const float (&table)[kCurveValues]) {
    value = hvx7::HostSlot<halvex::v7::shading::CurveSpline>()(value, table, kCurveValues);
}

}  // namespace

void SpecularSizeCurve(float& value) {
    const double size = value;
    // Size 0.025 gives position 0.5, so 0.11 * 0.7 = 0.077; a negative size is clamped to 0 and
    // gives 0.
    if (size < 0.05) {
        value = static_cast<float>(0.11 * std::pow(double{Limited(20.0 * size)}, kPowerExponent));
    } else if (size < 0.1) {
        value = Limited(10.0 * size);
        HostCurve(value, kSmallSizes);
    } else {
        // Position 1 is reached at size 2, so larger sizes share the table's end.
        value = Limited(0.5 * size);
        HostCurve(value, kLargeSizes);
    }
}

}  // namespace vaporel
