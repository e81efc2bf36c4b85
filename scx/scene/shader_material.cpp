/*
 * Copies one palette material into a plain struct, so that a shader can use its values without
 * holding a reference to the resource.
 */
#include "scx/scene/shader_material.h"

#include "scx/scene/material_resource.h"
#include "scx/scene/palette.h"

namespace scx {

ResultCode ReadShaderMaterial(PaletteInterface& materials, uint32_t index, ShaderMaterial* out) {
    MaterialResourceInterface* material = nullptr;
    ResultCode result =
        materials.GetResourcePtr(index, &MaterialResourceInterface::kIid, reinterpret_cast<void**>(&material));
    if (Failed(result)) return result;
    // Values gather in a local copy, so a getter that fails midway leaves *out untouched;
    // ReadMaterial can then try another entry with the same struct.
    ShaderMaterial read;
    result = material->GetEmission(&read.emission);
    if (Succeeded(result)) result = material->GetAmbient(&read.ambient);
    if (Succeeded(result)) result = material->GetDiffuse(&read.diffuse);
    if (Succeeded(result)) result = material->GetSpecular(&read.specular);
    if (Succeeded(result)) result = material->GetOpacity(&read.opacity);
    if (Succeeded(result)) result = material->GetReflectivity(&read.reflectivity);
    if (Succeeded(result)) result = material->GetTransparent(&read.transparent);
    material->Release();
    if (Succeeded(result)) *out = read;
    return result;
}

}  // namespace scx
