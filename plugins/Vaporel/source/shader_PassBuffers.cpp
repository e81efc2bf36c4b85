/*
 * Writes the parts of a sample's surface colour into the output buffers the host supplies.
 * FillPassBuffers runs the whole sequence, and a null buffer pointer is skipped. The specular
 * colour buffer is both input and output: its content can survive into the result and scales the
 * specular lights before it is clamped.
 */
#include "shader_PassBuffers.h"

namespace vaporel {

Triple SpecularRatio(const PassValues& values, const Triple& kept) {
    const Triple ratio = values.tint * values.specularColor;
    const Triple sum = values.specularSum;
    // A sum of 0, below 0 or not-a-number fails the test, so no division by it takes place. For
    // example, tint 0.5, colour 0.8 and sum 0.4 give 1.
    return {sum.x > 0.0 ? ratio.x / sum.x : kept.x, sum.y > 0.0 ? ratio.y / sum.y : kept.y,
            sum.z > 0.0 ? ratio.z / sum.z : kept.z};
}

void ScaleLightBuffers(Vector* const* lights, int32_t count, const Triple& color) {
    // Both the list and its single entries may be null; a null list ends the loop at once.
    for (int32_t i = 0; lights && i < count; ++i) {
        if (Vector* light = lights[i]) *light = Clamp01(Triple(*light) * color).ToVector();
    }
}

void FillTermBuffers(halvex::v7::HostPassBuffers& buffers, const PassValues& values) {
    if (buffers.environmentColorBuffer) *buffers.environmentColorBuffer = values.environment.ToVector();
    if (buffers.facingColorBuffer) *buffers.facingColorBuffer = values.facing.ToVector();
    if (buffers.transparencyBuffer) *buffers.transparencyBuffer = values.transparency.ToVector();
    if (buffers.reflectionColorBuffer) *buffers.reflectionColorBuffer = values.reflection.ToVector();
    if (buffers.tintBuffer) *buffers.tintBuffer = values.tintMean;
    if (buffers.ambientBuffer) *buffers.ambientBuffer = values.ambient.ToVector();
}

void FillPassBuffers(halvex::v7::HostPassBuffers& buffers, const PassValues& values) {
    if (buffers.specularSizeBuffer) *buffers.specularSizeBuffer = values.specularSize;
    if (buffers.specularColorBuffer) {
        Vector& specular = *buffers.specularColorBuffer;
        if (values.specularRatio) specular = SpecularRatio(values, specular).ToVector();
        // The lights need the colour before its clamp: a light of 0.25 under a colour of 2 becomes
        // 0.5, but would stay 0.25 if the clamp came first.
        ScaleLightBuffers(buffers.specularLightBuffers, buffers.specularLightCount, specular);
        specular = Clamp01(specular).ToVector();
    }
    if (buffers.diffuseColorBuffer) *buffers.diffuseColorBuffer = Clamp01(values.diffuse).ToVector();
    // Takes the colour from the values and not from the buffer, so it also runs when there is no
    // diffuse colour buffer.
    ScaleLightBuffers(buffers.diffuseLightBuffers, buffers.diffuseLightCount, values.diffuse);
    FillTermBuffers(buffers, values);
}

}  // namespace vaporel
