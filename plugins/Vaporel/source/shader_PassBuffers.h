#pragma once
// The host's per-component output buffers of a sample, as the shaders fill them from the parts of
// their surface colour.

#include "halvex/v7/sample.h"
#include "shader_Triple.h"

namespace vaporel {

struct PassValues {
    float specularSize;
    bool specularRatio;  // put tint x specularColor / specularSum where the sum is above 0
    Vector specularColor, specularSum;
    Triple tint, diffuse, environment, facing, transparency, reflection, ambient;
    float tintMean;
};

// Every buffer the host handed over, in this order: the specular size and colour, the specular
// light buffers times that colour (clamped), the colour clamped, the diffuse colour (clamped) and
// the diffuse light buffers times it (clamped), then environment, facing, transparency, reflection,
// tint mean and ambient as given.
void FillPassBuffers(halvex::v7::HostPassBuffers& buffers, const PassValues& values);

}  // namespace vaporel
