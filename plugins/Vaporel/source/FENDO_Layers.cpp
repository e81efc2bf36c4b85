/*
 * Computes the parts of the two-layer surface that do not depend on the thread record's template
 * type. EvaluateLayers takes the noise colours first, since the diffuse light and highlights are
 * multiplied by them, and darkens them at the border when masked. It saves each layer's light
 * vectors before the next layer is lit and mixes the copies at the end.
 */
#include "FENDO_Layers.h"

namespace vaporel::fendo::layers {

Triple NoiseColour(const FendoLayer& layer, float& value) {
    if (!layer.bumpActive || layer.bumpNoiseType == 0 || layer.bumpAmount == 0.0f) return kWhite;
    // Rewrites the caller's value in place: amount -0.5 and value 0.4 give 1 + 0.5 * (0.4 - 1) =
    // 0.7. Only the mix below is clamped, so the stored value may leave 0 to 1.
    value = static_cast<float>(1.0 + std::abs(double{layer.bumpAmount}) * (double{value} - 1.0));
    const Triple colour = Triple(layer.bumpColour) * layer.bumpColourBrightness;
    return colour + (kWhite - colour) * Clamp01(value);
}

void DarkenBorder(const LayerBlend& blend, Triple& first, Triple& second) {
    const double p = blend.borderStrength, q = blend.borderBalance, value = blend.maskValue;
    // The negated test also turns away a NaN strength.
    if (!(p > 0.0) || q == 0.0) return;
    const Vector black{};
    if (q < 0.0 && value < 0.5) {
        // Balance -0.5 puts f at 0.25, so a mask value of 0.375 gives t = 0.5 and half the
        // strength. The f == 0.5 case avoids dividing by zero when q is too small to move f.
        const double f = 0.5 + 0.5 * q;
        const double t = f == 0.5 ? (value >= f ? 1.0 : 0.0) : Clamp01((value - f) / (0.5 - f));
        Vector darkened = first.ToVector();
        first = VectorLerp(darkened, darkened, black, static_cast<float>(p * t));
    } else if (q > 0.0 && value > 0.5) {
        const double g = 0.5 + 0.5 * q;
        // Mirrors the branch above: balance 0.5 gives g = 0.75, and darkening fades from full
        // strength just above 0.5 to none at 0.75.
        const double t = g == 0.5 ? (value >= 0.5 ? 1.0 : 0.0) : Clamp01((value - 0.5) / (g - 0.5));
        Vector darkened = second.ToVector();
        second = VectorLerp(darkened, darkened, black, static_cast<float>(p * (1.0 - t)));
    }
}

void SaveLightVectors(Vector* const* lights, int32_t count, int32_t capacity, Vector* saved) {
    if (!lights || !saved) return;
    for (int32_t i = 0; i < std::min(count, capacity); ++i) {
        // A null light leaves its saved slot as it was.
        if (lights[i]) saved[i] = *lights[i];
    }
}

void BlendLightVectors(Vector* const* lights, int32_t count, int32_t capacity, const Vector* first,
                       const Vector* second, double m) {
    if (!lights || !first || !second) return;
    for (int32_t i = 0; i < std::min(count, capacity); ++i) {
        // With m = 0.25 the light becomes a quarter of layer 1 and three quarters of layer 2.
        if (lights[i]) *lights[i] = Blend(second[i], first[i], m).ToVector();
    }
}

Triple Environment(ShaderThreadData& t, const FendoLayer& channelLayer, const FendoLayer& layer,
                   const v7::HostSample& sample, const Triple& tangent, const Triple& colour) {
    const bool blurred = layer.environmentBlurMode != 0 && layer.anisotropyOn != 0;
    Triple axis = tangent;
    // When X is the smaller roughness, the fan runs along the direction perpendicular to both
    // tangent and normal.
    if (layer.anisotropyRoughnessX < layer.anisotropyRoughnessY) axis = Normalized(Cross(axis, t.shadingNormal));
    return EnvironmentTerm({channelLayer.environmentChannel, channelLayer.environmentChannelParamA,
                            channelLayer.environmentChannelParamB},
                           {blurred, layer.environmentSamples, layer.environmentBlur, &layer.environmentJitterTable},
                           t.jitterIndex, sample, t.shadingNormal, axis.ToVector(), colour);
}

}  // namespace vaporel::fendo::layers
