// TOVRA's transparency without shading: how much light passes the surface at a sample.
#include <cmath>

#include "TOVRA_Render.h"
#include "shader_Noise.h"
#include "shader_Render.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::tovra {
namespace {

// The opacity of a layer's colour, mapped by an opacity t: above 0.5 it grows toward 1, below it fades.
Triple LayerOpacity(const Vector& colorScaled, float strength, double t) {
    // Darker colours are more opaque. Both branches meet at this value when t is 0.5. With colour
    // 0.6 and strength 0.5 it is 0.2; t = 0.75 raises that to 0.6, and t = 0.25 lowers it to 0.1.
    Triple a = (Triple(1.0, 1.0, 1.0) - Triple(colorScaled)) * strength;
    if (t >= 0.5) {
        const double k = Clamp01((t - 0.5) * 2.0);
        return a + (Triple(1.0, 1.0, 1.0) - a) * k;
    }
    return a * Clamp01(2.0 * t);
}

double TintNoise(const ShaderThreadData& thread, const TovraSettings& s, const HostSample& sample) {
    if (!thread.renderNoiseTint) return 1.0;
    Triple point;
    double footprint = 0.0;
    // Without a mapping record the world position is used and the footprint stays 0.
    if (sample.objectTransforms) {
        Vector mapped{};
        TransformPoint(mapped, sample.referencePosition, sample.objectTransforms->worldToObject);
        point = Triple(mapped) * s.noiseParam1;
        const Triple delta = sample.footprintDelta;
        footprint = (std::abs(delta.x) + std::abs(delta.y) + std::abs(delta.z)) * s.noiseParam1;
    } else {
        point = Triple(sample.position) * s.noiseParam1;
    }
    // Time is held at 0 in a dialog's working copy, so the pattern does not move in the preview.
    const float time = s.previewActive == 0 ? static_cast<float>(double{sample.time} * s.noiseParam2) : 0.0f;
    double v = Clamp01(EvaluateNoise(s.noiseType, static_cast<float>(point.x), static_cast<float>(point.y),
                                     static_cast<float>(point.z), s.noiseDetail, time, 0,
                                     static_cast<float>(footprint), thread.noiseFilterScale));
    if (s.noiseTintStrength < 0.0f) v = 1.0 - v;
    if (s.noiseRangeActive) v = Smoothstep(v, s.noiseRangeLow, s.noiseRangeHigh);
    return 1.0 + (v - 1.0) * s.noiseTintStrength;
}

}  // namespace

// Adds up four opacities: the noise tint, both diffuse layers and the edge term. The scaled colour
// and effective opacity of the first layer exist only after the render preparation, so that must
// have run.
void EvaluateTransparency(ShaderInstanceData* block, HostSample* sample) {
    const auto begun = BeginTransparency<ShaderThreadData, TovraSettings>(block, sample);
    if (!begun) return;
    const auto& [thread, s, f] = *begun;
    const double v = TintNoise(thread, s, *sample);
    const Triple a = LayerOpacity(s.diffuseColorScaled, s.diffuseStrength, s.surfaceOpacityEffective);
    const Triple b = LayerOpacity(s.diffuse2ColorScaled, s.diffuse2Strength, s.transparencyParam2);
    // The 0.05 keeps a little edge opacity even where f is 0.
    const double e = (f + 0.05) * s.edgeOpacity;
    const Triple noiseOpacity = (Triple(1.0, 1.0, 1.0) - Triple(s.noiseTintColor) * s.noiseTintIntensity) * (1.0 - v);
    // transparencyAmount scales the whole sum before the clamp, so 0 makes the surface fully
    // transparent whatever the layers hold.
    const Triple o = Clamp01((noiseOpacity + a + Triple(e, e, e) + b) * s.transparencyAmount);
    sample->transparency = (Triple(1.0, 1.0, 1.0) - o).ToVector();
}

}  // namespace vaporel::tovra
