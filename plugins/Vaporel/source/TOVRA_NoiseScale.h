#pragma once
// The effective noise scale of a TOVRA record: the noise type's base scale at the detail, times the
// user's factor.

#include "TOVRA_Settings.h"

namespace vaporel::tovra {

// Sets noiseScale = base scale of the type at the detail x noiseScaleFactor. Types outside 1 to 31,
// and type 27, have no base scale: noiseScale is multiplied by the factor again.
void NoiseScaleMapping(TovraSettings& settings, int32_t noiseType, float detail);

}  // namespace vaporel::tovra
