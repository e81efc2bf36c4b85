// FENDO's surface: each layer's noise colour, diffuse light, highlights, reflection colour,
// environment and edge colour, blended by the layer weight of the normal perturbation; the sample's
// colour, its reflection and the host's multipass outputs.
#include <algorithm>
#include <cmath>

#include "FENDO_Render.h"
#include "_api_v7/hvx_tables.h"
#include "shader_Environment.h"
#include "shader_Lighting.h"
#include "shader_PassBuffers.h"
#include "shader_Render.h"
#include "shader_Shading.h"
#include "shader_Triple.h"

namespace vaporel::fendo {
namespace {

constexpr double kThird = 1.0 / 3.0;
const Triple kWhite(1.0, 1.0, 1.0);
constexpr const ShadingFields<FendoLayer>& kFields = kShadingFields<FendoLayer>;

// lerp(layer 2's value, layer 1's value, m): layer 1 weighs m.
Triple Blend(const Triple& second, const Triple& first, double m) { return second + (first - second) * m; }

// What one layer gives the sample.
struct LayerTerms {
    bool on = false;            // the layer is on and weighs enough for its diffuse and highlight work
    Triple noise = kWhite;      // F
    Triple diffuseColour;       // Dc
    Triple diffuse;             // D
    Vector tangent{0.0f, 1.0f, 0.0f};
    Triple highlight;           // Sc, unshadowed
    Triple shadowedHighlight;   // SP
    Triple highlightWeight;     // W
    Triple reflection;          // E
    Triple environmentColour;   // RC
    Triple environment;         // R
    Triple edge;                // A
};

// The noise colour of a layer with the noise value v (rewritten as 1 + |amount| (v - 1)): the bump
// colour blended toward white as the value rises.
Triple NoiseColour(const FendoLayer& layer, float& value) {
    if (!layer.bumpActive || layer.bumpNoiseType == 0 || layer.bumpAmount == 0.0f) return kWhite;
    value = static_cast<float>(1.0 + std::abs(double{layer.bumpAmount}) * (double{value} - 1.0));
    const Triple colour = Triple(layer.bumpColour) * layer.bumpColourBrightness;
    return colour + (kWhite - colour) * Clamp01(value);
}

// Copies the host's per-light vectors, up to the buffer's capacity.
void SaveLightVectors(Vector* const* lights, int32_t count, int32_t capacity, Vector* saved) {
    if (!lights || !saved) return;
    for (int32_t i = 0; i < std::min(count, capacity); ++i) {
        if (lights[i]) saved[i] = *lights[i];
    }
}

// Each per-light vector the blend of the two layers' saved copies.
void BlendLightVectors(Vector* const* lights, int32_t count, int32_t capacity, const Vector* first,
                       const Vector* second, double m) {
    if (!lights || !first || !second) return;
    for (int32_t i = 0; i < std::min(count, capacity); ++i) {
        if (lights[i]) *lights[i] = Blend(second[i], first[i], m).ToVector();
    }
}

// The layer's diffuse light: the Oren-Nayar callback or the host's, through the bias ramp, times
// the weighted colour, the amount and the noise colour.
void Diffuse(ShaderThreadData& t, const FendoLayer& layer, HostSample* sample, ShaderInstanceData* block,
             Vector* saved, LayerTerms& terms) {
    t.settings = &layer;
    Vector light{};
    IlluminateSample<ShaderThreadData>(light, sample, block, layer);
    if (const v7::HostPassBuffers* buffers = sample->passBuffers) {
        SaveLightVectors(buffers->diffuseLightBuffers, buffers->diffuseLightCount, t.diffuseCapacity, saved);
    }
    Triple lit = light;
    if (layer.diffuseBias != 0.0f) {
        lit = PerComponent(lit, [&](double c) { return Remap(c, layer.diffuseBiasLow, layer.diffuseBiasHigh); });
    }
    terms.diffuseColour = Triple(layer.diffuseWeightedColour) * layer.diffuseAmount * terms.noise;
    terms.diffuse = terms.diffuseColour * lit;
}

// The layer's highlights through the host's illumination with its highlight model; the host's
// shadowed sum over the model's weight lets that share of the highlight through.
void Highlight(ShaderThreadData& t, const FendoLayer& layer, HostSample* sample, ShaderInstanceData* block,
               const Triple& view, double edge, Vector* saved, LayerTerms& terms) {
    const Vector shadowed = IlluminateSpecular(t, layer, sample, block, view, edge, Triple());
    terms.tangent = t.tangent;
    terms.highlightWeight = t.highlightWeight;
    terms.highlight = Triple(t.highlight) * terms.noise;
    terms.shadowedHighlight = ShadowRatio(shadowed, t.highlightWeight) * terms.highlight;
    if (const v7::HostPassBuffers* buffers = sample->passBuffers) {
        SaveLightVectors(buffers->specularLightBuffers, buffers->specularLightCount, t.highlightCapacity, saved);
    }
}

// The layer's environment: the channel (layer 1's, for both layers) along the reflection ray, or
// blurred along the fan about the highlights' tangent. Only the blurred lookups take the layer's
// environment colour.
void Environment(ShaderThreadData& t, const FendoSettings& s, const FendoLayer& layer, const HostSample& sample,
                 const Triple& tangent, double edge, LayerTerms& terms) {
    terms.environmentColour = ScaledColorAt(layer, kFields.environment, edge);
    const bool blurred = layer.environmentBlurMode != 0 && layer.anisotropyOn != 0;
    Triple axis = tangent;
    if (layer.anisotropyRoughnessX < layer.anisotropyRoughnessY) axis = Normalized(Cross(axis, t.shadingNormal));
    terms.environment = EnvironmentTerm(
        {s.layer1.environmentChannel, s.layer1.environmentChannelParamA, s.layer1.environmentChannelParamB},
        {blurred, layer.environmentSamples, layer.environmentBlur, &layer.environmentJitterTable}, t.jitterIndex,
        sample, t.shadingNormal, axis.ToVector(), blurred ? terms.environmentColour : kWhite);
}

}  // namespace

void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const FendoSettings* settings = SettingsOf<FendoSettings>(block);
    if (!thread || !settings) return;
    ShaderThreadData& t = *thread;
    const FendoSettings& s = *settings;

    const Triple view = TowardViewer(*sample->viewRay);
    t.view = view.ToVector();
    const double d = Dot(Triple(t.shadingNormal), view);
    const double w = d >= 0.0 ? 1.0 - d : 1.0;
    t.edgeFactor = static_cast<float>(w);
    const double m = t.layerMix;
    const FendoLayer* layers[2] = {&s.layer1, &s.layer2};
    const bool layerOn[2] = {s.layer1On != 0, s.layer2On != 0};
    const bool weighs[2] = {m > 0.0001, m < 0.9999};
    float* noiseValues[2] = {&t.bumpValue1, &t.bumpValue2};
    LayerTerms terms[2];

    if (s.layer1.bumpOn || s.layer2.bumpOn) {
        for (int k = 0; k < 2; ++k) {
            if (weighs[k]) terms[k].noise = NoiseColour(*layers[k], *noiseValues[k]);
        }
    }
    const Triple noise = Blend(terms[1].noise, terms[0].noise, m);

    for (int k = 0; k < 2; ++k) {
        if (layerOn[k] && layers[k]->diffuseActive && weighs[k])
            Diffuse(t, *layers[k], sample, block, t.lightBuffers[2 * k], terms[k]);
    }
    const Triple diffuse = Blend(terms[1].diffuse, terms[0].diffuse, m);
    const Triple diffuseColour = Blend(terms[1].diffuseColour, terms[0].diffuseColour, m);

    for (int k = 0; k < 2; ++k) {
        if (layerOn[k] && weighs[k]) Highlight(t, *layers[k], sample, block, view, w, t.lightBuffers[2 * k + 1], terms[k]);
    }
    const Triple tangent = Blend(terms[1].tangent, terms[0].tangent, m);
    const Triple highlight = Blend(terms[1].highlight, terms[0].highlight, m);
    const Triple highlightWeight = Blend(terms[1].highlightWeight, terms[0].highlightWeight, m);
    Triple colour = Blend(terms[1].shadowedHighlight, terms[0].shadowedHighlight, m) + diffuse;

    Triple reflection;
    if ((s.layer1.reflectionActive || s.layer2.reflectionActive) && sample->reflectionWanted) {
        for (int k = 0; k < 2; ++k) {
            if (layers[k]->reflectionActive && layerOn[k])
                terms[k].reflection = ScaledColorAt(*layers[k], kFields.reflection, w) * terms[k].noise;
        }
        reflection = Blend(terms[1].reflection, terms[0].reflection, m);
    }

    for (int k = 0; k < 2; ++k) {
        if (layerOn[k] && layers[k]->environmentActive) Environment(t, s, *layers[k], *sample, tangent, w, terms[k]);
    }
    const Triple environment = Blend(terms[1].environment, terms[0].environment, m) * noise;
    const Triple environmentColour = Blend(terms[1].environmentColour, terms[0].environmentColour, m) * noise;
    colour += environment;

    Triple edge, edgeLit;
    if (s.layer1.edgeColourActive || s.layer2.edgeColourActive) {
        for (int k = 0; k < 2; ++k) {
            if (layerOn[k]) terms[k].edge = AmbientColor(*layers[k], w);
        }
        edge = Blend(terms[1].edge, terms[0].edge, m);
        edgeLit = edge * Triple(sample->ambientColor) * noise;
    }

    sample->color = (colour + edgeLit).ToVector();
    sample->reflection = reflection.ToVector();

    if (v7::HostPassBuffers* buffers = sample->passBuffers) {
        Vector first{}, unused{};
        hvx7::HostSlot<v7::shading::DefaultIllumination>()(sample, &first, &unused, 1.0f);
        BlendLightVectors(buffers->specularLightBuffers, buffers->specularLightCount, t.highlightCapacity,
                          t.lightBuffers[1], t.lightBuffers[3], m);
        BlendLightVectors(buffers->diffuseLightBuffers, buffers->diffuseLightCount, t.diffuseCapacity,
                          t.lightBuffers[0], t.lightBuffers[2], m);
        FillPassBuffers(*buffers,
                        {.specularSize = static_cast<float>(s.layer2.specular3Size +
                                                            (double{s.layer1.specular3Size} - s.layer2.specular3Size) * m),
                         .specularRatio = true,
                         .specularColor = highlight.ToVector(),
                         .specularSum = highlightWeight.ToVector(),
                         .tint = kWhite,
                         .diffuse = diffuseColour,
                         .environment = environmentColour,
                         .facing = edge,
                         .transparency = Triple(),
                         .reflection = reflection,
                         .ambient = edgeLit + environment,
                         .tintMean = static_cast<float>((noise.x + noise.y + noise.z) * kThird)});
    }
}

}  // namespace vaporel::fendo
