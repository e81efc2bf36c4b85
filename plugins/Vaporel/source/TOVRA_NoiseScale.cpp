/*
 * Updates a record's noiseScale in place, passing its current value in as well.
 */
#include "TOVRA_NoiseScale.h"

#include "shader_NoiseTypes.h"

namespace vaporel::tovra {

void NoiseScaleMapping(TovraSettings& settings, int32_t noiseType, float detail) {
    settings.noiseScale = ScaledBumpStep(noiseType, detail, settings.noiseScaleFactor, settings.noiseScale);
}

}  // namespace vaporel::tovra
