/*
 * Plain records for lights, materials, texture units and clip planes that hold usable defaults as
 * soon as they are constructed. The layer's setters write into them, and SetLightType builds a
 * fresh LightRecord to get the default cone back.
 */
#pragma once
// The pipeline records a render layer keeps, with their defaults.

#include <cstdint>

#include "scx/scene/render_values.h"

namespace scx {

struct LightRecord {
    uint32_t type = kLightPoint;
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    // This default, cosineOfCutoff and spotExponent belong together: the cosine of 180 degrees is
    // -1. SetLightAttribute accepts 0 to 90 degrees, so 180 comes back just through the defaults.
    float spotCutoff = 180.0f;  // degrees
    float spotExponent = 0.0f;
    float range = 1000000.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    uint32_t spotDecay = 0;
    float cosineOfCutoff = -1.0f;
};

struct MaterialRecord {
    float ambient[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float emission[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
};

struct TextureUnitRecord {
    uint32_t blendSource = kBlendSourceConstant;
    float blendConstant = 0.5f;
    uint32_t repeat[2] = {1, 1};  // S and T: 1 repeats, 0 clamps
    uint32_t function = kTextureMultiply;
    uint32_t boundTexture = 0;
    uint32_t unit = 0;
    uint32_t enabled = 0;
};

struct ClipPlaneRecord {
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float point[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace scx
