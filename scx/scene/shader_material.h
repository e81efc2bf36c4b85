#pragma once
// What the shaders read of a material of the material palette.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

class PaletteInterface;

struct ShaderMaterial {
    Vector3 emission;
    Vector3 ambient;
    Vector3 diffuse;
    Vector3 specular;
    float opacity = 1.0f;
    float reflectivity = 0.0f;
    uint32_t transparent = 0;
};

// The material at `index` of the material palette; the palette's failures as it answers them.
ResultCode ReadShaderMaterial(PaletteInterface& materials, uint32_t index, ShaderMaterial* out);

}  // namespace scx
