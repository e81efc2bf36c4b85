#include "shader_PassBuffers.h"

namespace vaporel {

void FillPassBuffers(halvex::v7::HostPassBuffers& buffers, const PassValues& values) {
    if (buffers.specularSizeBuffer) *buffers.specularSizeBuffer = values.specularSize;
    if (buffers.specularColorBuffer) {
        Vector& specular = *buffers.specularColorBuffer;
        if (values.specularRatio) {
            const Triple ratio = values.tint * values.specularColor;
            const Triple sum = values.specularSum;
            if (sum.x > 0.0) specular.x = static_cast<float>(ratio.x / sum.x);
            if (sum.y > 0.0) specular.y = static_cast<float>(ratio.y / sum.y);
            if (sum.z > 0.0) specular.z = static_cast<float>(ratio.z / sum.z);
        }
        for (int32_t i = 0; buffers.specularLightBuffers && i < buffers.specularLightCount; ++i) {
            if (Vector* light = buffers.specularLightBuffers[i]) *light = Clamp01(Triple(*light) * specular).ToVector();
        }
        specular = Clamp01(specular).ToVector();
    }
    if (buffers.diffuseColorBuffer) *buffers.diffuseColorBuffer = Clamp01(values.diffuse).ToVector();
    for (int32_t i = 0; buffers.diffuseLightBuffers && i < buffers.diffuseLightCount; ++i) {
        if (Vector* light = buffers.diffuseLightBuffers[i]) {
            *light = Clamp01(Triple(*light) * values.diffuse).ToVector();
        }
    }
    if (buffers.environmentColorBuffer) *buffers.environmentColorBuffer = values.environment.ToVector();
    if (buffers.facingColorBuffer) *buffers.facingColorBuffer = values.facing.ToVector();
    if (buffers.transparencyBuffer) *buffers.transparencyBuffer = values.transparency.ToVector();
    if (buffers.reflectionColorBuffer) *buffers.reflectionColorBuffer = values.reflection.ToVector();
    if (buffers.tintBuffer) *buffers.tintBuffer = values.tintMean;
    if (buffers.ambientBuffer) *buffers.ambientBuffer = values.ambient.ToVector();
}

}  // namespace vaporel
