/*
 * Computes the derived shading terms that need no record type, in double precision and narrowed on
 * storing.
 */
#include "shader_Precompute.h"

namespace vaporel {

void DeriveOrenNayar(float roughness, float& roughnessSquared, float& termA, float& termB) {
    const double s2 = double{roughness} * roughness;
    roughnessSquared = static_cast<float>(s2);
    // Roughness 0 gives A = 1 and B = 0; the added constants keep both divisors above 0.
    termA = static_cast<float>(1.0 - 0.5 * s2 / (s2 + 0.33));
    termB = static_cast<float>(0.45 * s2 / (s2 + 0.09));
}

void DeriveBalance(float balance, float& half, float& rest) {
    half = static_cast<float>(0.5 * balance);
    rest = static_cast<float>(1.0 - 0.5 * balance);
}

// Five rendered steps give 2 / 4 = 0.5. The subtraction is done in 64 bits so that it cannot
// overflow.
float JitterStepSize(int32_t steps) { return 2.0f / static_cast<float>(int64_t{RenderedSteps(steps)} - 1); }

}  // namespace vaporel
