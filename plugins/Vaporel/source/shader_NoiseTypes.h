#pragma once
// What the shaders derive from a noise type: the finite-difference step of a bump (TOVRA keeps it as
// its noise scale) at a detail value, and which noise gadgets of a dialog the type uses.

#include <cstdint>

namespace vaporel {

// The type's base step at the detail times the scale, as a float. A base step is linear in the
// detail from 0 to 5 and from 5 to 12 (a negative detail counts as 0) and constant above 12; type
// 27, whose noise is a constant, and types outside 1 to 31 take `current` as their base, so their
// step grows by the scale at every call.
float ScaledBumpStep(int32_t noiseType, float detail, float scale, float current);

// The record's bump step from the type and detail, with its own scale.
template <typename S>
void ComputeBumpStep(S& s, int32_t noiseType, float detail) {
    s.bumpSampleStep = ScaledBumpStep(noiseType, detail, s.bumpSampleStepScale, s.bumpSampleStep);
}

// Whether the type reads the detail value (and the dialog enables its gadget and the companion), and
// whether it reads the noise option.
bool NoiseTypeTakesDetail(int32_t noiseType);
bool NoiseTypeTakesOption(int32_t noiseType);

}  // namespace vaporel
