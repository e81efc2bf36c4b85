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

// tint x specularColor / specularSum per component, `kept`'s component where the sum is not above 0.
Triple SpecularRatio(const PassValues& values, const Triple& kept);
// Each per-light buffer times the colour, clamped.
void ScaleLightBuffers(Vector* const* lights, int32_t count, const Triple& color);
// The buffers after the diffuse ones, as given: environment, facing, transparency, reflection, tint
// mean and ambient.
void FillTermBuffers(halvex::v7::HostPassBuffers& buffers, const PassValues& values);

// Every buffer the host handed over, in this order: the specular size and colour, the specular
// light buffers times that colour (clamped), the colour clamped, the diffuse colour (clamped) and
// the diffuse light buffers times the unclamped one (clamped), then the term buffers.
void FillPassBuffers(halvex::v7::HostPassBuffers& buffers, const PassValues& values);

}  // namespace vaporel
