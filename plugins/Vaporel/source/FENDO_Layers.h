#pragma once
// The surface of a two-layer shader (FENDO, and ZORPA with its layers of FENDO's kind): each layer's
// noise colour, diffuse light, highlights, reflection colour, environment and edge colour, blended
// per sample; the sample's colour, its reflection and the host's multipass outputs. `LayerBlend`
// says how the layers meet at the sample: FENDO by the weight of its blend pattern, ZORPA by the
// mask's shares and in-use flags, with its border darkening and its alpha.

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

struct LayerBlend {
    double m;          // layer 1's weight in every blend; layer 2 has 1 - m
    bool inUse[2];     // each layer's diffuse and highlight work runs
    // ZORPA's rules: the in-use flags also gate the reflection, environment and edge colours; noise
    // colours come whatever the weight and darken along the border; the environment runs for both
    // layers scaled by their colours (black for a layer not in use); no noise colour on the edge and
    // environment outputs; colour and reflection times the alpha.
    bool masked = false;
    double alpha = 1.0;
    double borderStrength = 0.0;  // P
    double borderBalance = 0.0;   // Q
    double maskValue = 0.0;       // q
    int32_t shownLayer = -1;      // without the layer blend, the layer shown (its environment colour alone)
};

namespace layers {

inline const Triple kWhite(1.0, 1.0, 1.0);
inline constexpr const ShadingFields<FendoLayer>& kFields = kShadingFields<FendoLayer>;

// lerp(layer 2's value, layer 1's value, m): layer 1 weighs m.
inline Triple Blend(const Triple& second, const Triple& first, double m) { return second + (first - second) * m; }

// What one layer gives the sample.
struct LayerTerms {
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
Triple NoiseColour(const FendoLayer& layer, float& value);
// The border between the layers darkens layer 1's noise colour below the mask's midpoint (balance
// below 0) or layer 2's above it (balance above 0), most at the midpoint.
void DarkenBorder(const LayerBlend& blend, Triple& first, Triple& second);
// Copies the host's per-light vectors, up to the buffer's capacity.
void SaveLightVectors(Vector* const* lights, int32_t count, int32_t capacity, Vector* saved);
// Each per-light vector the blend of the two layers' saved copies.
void BlendLightVectors(Vector* const* lights, int32_t count, int32_t capacity, const Vector* first,
                       const Vector* second, double m);
// The layer's environment: layer 1's channel along the reflection ray, or blurred along the fan
// about the highlights' tangent, times `colour`.
Triple Environment(ShaderThreadData& t, const FendoLayer& channelLayer, const FendoLayer& layer,
                   const v7::HostSample& sample, const Triple& tangent, const Triple& colour);

// The layer's diffuse light: the Oren-Nayar callback or the host's, through the bias ramp, times
// the weighted colour, the amount and the noise colour.
template <typename Thread>
void Diffuse(Thread& t, const FendoLayer& layer, v7::HostSample* sample, ShaderInstanceData* block, Vector* saved,
             LayerTerms& terms) {
    t.settings = &layer;
    Vector light{};
    IlluminateSample<Thread>(light, sample, block, layer);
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
template <typename Thread>
void Highlight(Thread& t, const FendoLayer& layer, v7::HostSample* sample, ShaderInstanceData* block,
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

}  // namespace layers

// The two layers of `s` at the sample, into its colour, reflection and multipass outputs. `t` is
// the calling thread's record in the block's array.
template <typename Thread, typename S>
void EvaluateLayers(ShaderInstanceData* block, v7::HostSample* sample, Thread& t, const S& s,
                    const LayerBlend& blend) {
    using namespace layers;
    const Triple view = TowardViewer(*sample->viewRay);
    t.view = view.ToVector();
    const double d = Dot(Triple(t.shadingNormal), view);
    const double w = d >= 0.0 ? 1.0 - d : 1.0;
    t.edgeFactor = static_cast<float>(w);
    const double m = blend.m;
    const FendoLayer* layer[2] = {&s.layer1, &s.layer2};
    const bool layerOn[2] = {s.layer1On != 0, s.layer2On != 0};
    const bool inUse[2] = {blend.inUse[0], blend.inUse[1]};
    // The reflection, environment and edge colour of a layer: only while it is in use under the mask.
    const bool termsOn[2] = {layerOn[0] && (!blend.masked || inUse[0]), layerOn[1] && (!blend.masked || inUse[1])};
    float* noiseValues[2] = {&t.bumpValue1, &t.bumpValue2};
    LayerTerms terms[2];

    if (s.layer1.bumpOn || s.layer2.bumpOn) {
        for (int k = 0; k < 2; ++k) {
            if (blend.masked || inUse[k]) terms[k].noise = NoiseColour(*layer[k], *noiseValues[k]);
        }
    }
    if (blend.masked) DarkenBorder(blend, terms[0].noise, terms[1].noise);
    const Triple noise = Blend(terms[1].noise, terms[0].noise, m);

    for (int k = 0; k < 2; ++k) {
        if (layerOn[k] && layer[k]->diffuseActive && inUse[k])
            Diffuse(t, *layer[k], sample, block, t.lightBuffers[2 * k], terms[k]);
    }
    const Triple diffuse = Blend(terms[1].diffuse, terms[0].diffuse, m);
    const Triple diffuseColour = Blend(terms[1].diffuseColour, terms[0].diffuseColour, m);

    for (int k = 0; k < 2; ++k) {
        if (layerOn[k] && inUse[k]) Highlight(t, *layer[k], sample, block, view, w, t.lightBuffers[2 * k + 1], terms[k]);
    }
    const Triple tangent = Blend(terms[1].tangent, terms[0].tangent, m);
    const Triple highlight = Blend(terms[1].highlight, terms[0].highlight, m);
    const Triple highlightWeight = Blend(terms[1].highlightWeight, terms[0].highlightWeight, m);
    Triple colour = Blend(terms[1].shadowedHighlight, terms[0].shadowedHighlight, m) + diffuse;

    Triple reflection;
    if ((s.layer1.reflectionActive || s.layer2.reflectionActive) && sample->reflectionWanted) {
        for (int k = 0; k < 2; ++k) {
            if (layer[k]->reflectionActive && termsOn[k])
                terms[k].reflection = ScaledColorAt(*layer[k], kFields.reflection, w) * terms[k].noise;
        }
        reflection = Blend(terms[1].reflection, terms[0].reflection, m);
    }

    Triple environment, environmentColour;
    if (!blend.masked) {
        for (int k = 0; k < 2; ++k) {
            if (!layerOn[k] || !layer[k]->environmentActive) continue;
            terms[k].environmentColour = ScaledColorAt(*layer[k], kFields.environment, w);
            const bool blurred = layer[k]->environmentBlurMode != 0 && layer[k]->anisotropyOn != 0;
            terms[k].environment = Environment(t, s.layer1, *layer[k], *sample, tangent,
                                               blurred ? terms[k].environmentColour : kWhite);
        }
        environment = Blend(terms[1].environment, terms[0].environment, m) * noise;
        environmentColour = Blend(terms[1].environmentColour, terms[0].environmentColour, m) * noise;
        colour += environment;
    } else if (s.layer1.environmentActive || s.layer2.environmentActive) {
        for (int k = 0; k < 2; ++k) {
            if (termsOn[k] && layer[k]->environmentActive)
                terms[k].environmentColour = ScaledColorAt(*layer[k], kFields.environment, w);
        }
        for (int k = 0; k < 2; ++k) {
            terms[k].environment = Environment(t, s.layer1, *layer[k], *sample, tangent, terms[k].environmentColour);
        }
        if (blend.shownLayer >= 0) terms[1 - blend.shownLayer].environmentColour = Triple();
        environment = Blend(terms[1].environment, terms[0].environment, m);
        environmentColour = Blend(terms[1].environmentColour, terms[0].environmentColour, m);
        colour += noise * environment;
    }

    Triple edge, edgeLit;
    if (s.layer1.edgeColourActive || s.layer2.edgeColourActive) {
        for (int k = 0; k < 2; ++k) {
            if (!termsOn[k]) continue;
            terms[k].edge = AmbientColor(*layer[k], w);
            if (blend.masked) terms[k].edge = terms[k].edge * terms[k].noise;
        }
        edge = Blend(terms[1].edge, terms[0].edge, m);
        edgeLit = edge * Triple(sample->ambientColor);
        if (!blend.masked) edgeLit = edgeLit * noise;
    }

    sample->color = ((colour + edgeLit) * blend.alpha).ToVector();
    sample->reflection = (reflection * blend.alpha).ToVector();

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
                         .tintMean = static_cast<float>((noise.x + noise.y + noise.z) * (1.0 / 3.0))});
    }
}

}  // namespace vaporel::fendo
