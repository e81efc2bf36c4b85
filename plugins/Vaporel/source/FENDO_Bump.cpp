// FENDO's normal perturbation: the blend pattern that weights the two layers, and each layer's noise
// value and bump.
#include <algorithm>
#include <cmath>

#include "FENDO_LayerBump.h"
#include "shader_Bump.h"
#include "shader_Lighting.h"
#include "shader_Noise.h"
#include "shader_Render.h"
#include "shader_Vector.h"

namespace vaporel::fendo {

// A contrast of 0.5 ramps from 0.25 to 0.75, so 0.5 stays 0.5 and 0.2 falls to 0. A negative
// contrast flattens the ramp: at -1 it runs from -0.5 to 1.5, and v = 0 gives 0.25.
double HardnessRamp(double v, double contrast) {
    const double lo = 0.5 * contrast, hi = 1.0 - 0.5 * contrast;
    // A contrast of 1 puts both ends at 0.5, and the ramp below would divide by zero.
    if (hi == lo) return v < lo ? 0.0 : 1.0;
    return Clamp01((v - lo) / (hi - lo));
}

double FootprintWidth(const HostSample& sample, double scale) {
    Vector footprint{};
    TransformVector(footprint, sample.footprintDelta, TextureSpaceOf(sample).worldToObject);
    // Absolute values keep opposite signs from cancelling: a footprint of (0.01, -0.02, 0) at
    // scale 2 gives 100 * 2 * 0.03 = 6.
    return 100.0 * scale *
           (std::abs(double{footprint.x}) + std::abs(double{footprint.y}) + std::abs(double{footprint.z}));
}

namespace {

double Noise(NoiseFunction evaluate, int32_t type, const Triple& at, float detail, float time, int32_t fold,
             double width, float filter) {
    return evaluate(type, static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z), detail, time,
                    fold, static_cast<float>(width), filter);
}

// The weight of layer 2 by the banded pattern at the point: a triangle wave along Y, disturbed by
// the first noise, cut into bands, and mixed by the second noise.
double BlendPattern(NoiseFunction evaluate, const FendoSettings& s, const Triple& p, double width) {
    const double b1 =
        Noise(evaluate, s.blendNoiseType1, p * s.blendNoiseScale1, s.blendNoiseDetail1, 0.0f, 0, width, 1.0f);
    const double b2 = Noise(evaluate, s.blendNoiseType2, p * (1.0 / s.blendNoiseScale2), s.blendNoiseDetail2, 0.0f, 0,
                            s.blendNoiseScale2 * width, 1.0f);
    const double m = HardnessRamp(b2, s.blendMixContrast);
    // A b1 of 0.5 leaves Y in place, while 0 and 1 shift it by the full distortion either way. The
    // wave repeats three times per unit of Y: p.y = 0.25 undisturbed gives x = 0.75 and t = 0.5.
    const double x = 3.0 * (p.y + (2.0 * b1 - 1.0) * s.blendBandDistortion);
    double f = x - std::trunc(x);
    // trunc rounds toward zero, so a negative x leaves a negative fraction; -0.25 becomes 0.75,
    // which keeps the wave periodic across zero.
    if (f < 0.0) f += 1.0;
    const double t = 2.0 * f <= 1.0 ? 2.0 * f : 2.0 - 2.0 * f;
    // The width moves both edges: 0.25 gives 0 and 0.5, 0.5 gives 0 and 1, 0.75 gives 0.5 and 1.
    const double band = Smoothstep(t, std::clamp(2.0 * s.blendBandWidth - 1.0, 0.0, 1.0),
                                   std::clamp(2.0 * double{s.blendBandWidth}, 0.0, 1.0));
    // m is centred on 0.5, so the second noise moves the band by at most half the mix amount
    // either way.
    const double mix = HardnessRamp(band, s.blendBandContrast) + (m - 0.5) * s.blendMixAmount;
    return std::clamp(mix, double{0.0001f}, double{0.9999f});
}

}  // namespace

// The value goes out through layer.value, a reference, although layer is const; it starts at 1 for
// a layer without noise. The width left behind is what the caller's next layer starts from.
Triple LayerNormal(NoiseFunction evaluate, const FendoLayer& l, const LayerNoise& layer, const HostSample& sample,
                   const Triple& n, double& width, ShaderThreadData& thread) {
    double value = 1.0;
    Triple normal = n;
    if (!l.bumpActive) {
        // Without a bump the noise may still be needed for its value: one sample with no fold, and
        // the normal stays as it came.
        if (l.bumpAmount != 0.0f && l.bumpOn) {
            if (layer.ownValueWidth) width = FootprintWidth(sample, l.bumpScale);
            value = Clamp01(Noise(evaluate, l.bumpNoiseType, layer.valuePoint, l.bumpNoiseDetail, layer.time, 0, width,
                                  layer.filter));
            if (l.bumpAmount < 0.0f) value = 1.0 - value;
        }
    } else {
        width = FootprintWidth(sample, l.bumpScale);
        thread.filterWidth = static_cast<float>(width);
        const auto noise = [&](const Triple& at) {
            return Noise(evaluate, l.bumpNoiseType, at, l.bumpNoiseDetail, layer.time, l.bumpFold, width, layer.filter);
        };
        const auto remap = [&](double q) {
            return l.bumpRemapOn ? Clamp01(Smoothstep(q, l.bumpRemapLow, l.bumpRemapHigh)) : q;
        };
        const BumpedNormal bumped = BumpNormal(l.bumpMethod, layer.bumpPoint, layer.step, n, sample.tangentU,
                                               sample.tangentV, l.bumpStrength, noise, remap);
        normal = bumped.normal;
        value = Clamp01(bumped.value);
        if (l.bumpAmount < 0.0f) value = 1.0 - value;
    }
    // Follows the inversion, and also applies to the constant 1 of a layer without noise.
    if (l.bumpPostOn) value = Smoothstep(value, l.bumpPostLow, l.bumpPostHigh);
    layer.value = static_cast<float>(value);
    return normal;
}

void ReserveLightBuffers(ShaderThreadData& thread, const v7::HostPassBuffers& buffers) {
    const int32_t diffuse = std::max(buffers.diffuseLightCount, 0);
    const int32_t highlight = std::max(buffers.specularLightCount, 0);
    // One count above its capacity replaces all four buffers and drops their contents. The
    // capacities become exactly the new counts, so one can shrink: capacities 4 and 2 asked for 3
    // and 5 become 3 and 5.
    if (thread.buffersAllocated && diffuse <= thread.diffuseCapacity && highlight <= thread.highlightCapacity) return;
    const int32_t counts[4] = {diffuse, highlight, diffuse, highlight};
    for (int k = 0; k < 4; ++k) {
        hvx7::MemFreeAndClear(&thread.lightBuffers[k]);
        thread.lightBuffers[k] = static_cast<Vector*>(hvx7::MemAlloc(static_cast<uint32_t>(counts[k]) * sizeof(Vector)));
    }
    thread.diffuseCapacity = diffuse;
    thread.highlightCapacity = highlight;
    thread.buffersAllocated = 1;
}

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) { PerturbNormalWith(block, sample, &EvaluateNoise); }

void PerturbNormalWith(ShaderInstanceData* block, HostSample* sample, NoiseFunction evaluate) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const FendoSettings* settings = SettingsOf<FendoSettings>(block);
    if (!thread || !settings) return;
    const FendoSettings& s = *settings;
    ShaderThreadData& t = *thread;
    if (sample->passBuffers) ReserveLightBuffers(t, *sample->passBuffers);

    OffsetNoisePoints(*sample, t.noisePoints);
    t.filterWidth = static_cast<float>(FootprintExtent(t.noisePoints));
    double width = t.filterWidth;
    const Triple p = t.noisePoints[0];
    if (!s.layerBlend) {
        t.layerMix = 1.0f - static_cast<float>(s.editedLayer);
    } else {
        width = FootprintWidth(*sample, 1.0);
        // The pattern weighs layer 2 and layerMix weighs layer 1, so a pattern of 0.25 is stored
        // as 0.75.
        t.layerMix = static_cast<float>(1.0 - BlendPattern(evaluate, s, p, width));
    }
    t.shadingNormal = sample->normal;

    const Triple n = sample->normal;
    Triple n1 = n, n2 = n;
    if (s.layer1On) {
        const Triple x = p * s.layer1.bumpScale;
        n1 = LayerNormal(evaluate, s.layer1, {s.bumpStep1, t.bumpFilter1, t.bumpValue1, x, x}, *sample, n, width, t);
    }
    if (s.layer2On) {
        const Triple x = p * s.layer2.bumpScale;
        // Bumps the incoming normal n, not n1, but starts from the width layer 1 left, so the
        // order of the two calls matters.
        n2 = LayerNormal(evaluate, s.layer2, {s.bumpStep2, t.bumpFilter2, t.bumpValue2, x, x}, *sample, n, width, t);
    }

    Triple result;
    // Unblended, the shown layer's normal is taken as is; a weighted mean of two differing unit
    // vectors is shorter than one, so the blend is normalized.
    if (!s.layerBlend) result = s.editedLayer == 0 ? n1 : n2;
    else result = Normalized(n2 + (n1 - n2) * t.layerMix);
    t.shadingNormal = sample->normal = result.ToVector();
}

}  // namespace vaporel::fendo
