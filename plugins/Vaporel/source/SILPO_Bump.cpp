// SILPO's noise bump, with the filter of 200 footprints, and the transparency the host asks for on
// its own.
#include <cmath>

#include "SILPO_Render.h"
#include "shader_NoiseBump.h"
#include "shader_Protocol.h"
#include "shader_Render.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::silpo {
namespace {

// The noise filter spans this many footprints.
constexpr double kFilterFootprints = 200.0;

}  // namespace

// The shared template does the work; SILPO supplies its record types, the way the noise points are
// offset and the filter width.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    PerturbNoiseNormal<SilpoThreadData, SilpoSettings>(block, sample, &OffsetNoisePoints, kFilterFootprints);
}

// Multiplies a noise tint by the colour gradient over the viewing angle, then lets the opacity
// move that product toward white or black. The result is clamped before it goes to the sample.
void EvaluateTransparency(ShaderInstanceData* block, HostSample* sample) {
    const auto begun = BeginTransparency<SilpoThreadData, SilpoSettings>(block, sample);
    if (!begun) return;
    const auto& [thread, s, e] = *begun;

    Triple tint(1.0, 1.0, 1.0);
    if (thread.noiseTransparencyOn) {
        Triple q;
        double filter = 0.0;
        // Without object transforms q keeps its initial value and the filter stays 0, so the noise
        // does not vary with position.
        if (sample->objectTransforms) {
            Vector mapped{};
            TransformPoint(mapped, sample->referencePosition, sample->objectTransforms->worldToObject);
            q = mapped;
            const Triple f = Triple(sample->footprintDelta) * s.noiseScale;
            filter = std::abs(f.x) + std::abs(f.y) + std::abs(f.z);
        }
        constexpr const ValueRange<SilpoSettings>& clip = kShadingFields<SilpoSettings>.noiseClip;
        double n = Inverted(
            s, Clamp01(NoiseAt(s, *sample, q * s.noiseScale, 0, static_cast<float>(filter), thread.noisePixelFactor)));
        if (s.*clip.on) n = Clipped(s, clip, n);
        // Strength 0 gives m = 1 and a white tint. With n = 0.25, strength 0.5 and k = 0.2, m is
        // 0.625 and the tint 0.8 * 0.625 + 0.2 = 0.7.
        const double m = (n - 1.0) * s.noiseColorStrength + 1.0;
        const Triple k = Triple(s.noiseColor) * s.noiseBrightness;
        tint = (Triple(1.0, 1.0, 1.0) - k) * m + k;
    }

    double opacity = 0.0;
    Triple gradient(1.0, 1.0, 1.0);
    if (s.angleGradientsEnabled) {
        const auto t = static_cast<float>(1.0 - e);
        Vector grey{}, color{};
        const Gradient& g = s.angleTransparencyGradient;
        EvaluateGradient(grey, t, g.knots, g.knotCount, g.mode);
        const Gradient& h = s.angleColorGradient;
        EvaluateGradient(color, t, h.knots, h.knotCount, h.mode);
        opacity = Clamp01((double{grey.x} + grey.y + grey.z) / 3.0) * s.transparencyAmount;
        gradient = color;
    }
    Triple filter = tint * gradient;
    // Both branches give the plain filter at 0.5. Above it the filter darkens: 0.75 halves it and
    // 1 makes it black. Below it the filter fades to white: at 0.25 a filter of 0.6 becomes 0.8.
    // With the angle gradients off, opacity is 0 and the result is white whatever the noise tint.
    if (opacity >= 0.5) {
        filter = filter * (1.0 - Clamp01((opacity - 0.5) * 2.0));
    } else {
        const double a = Clamp01(opacity * 2.0);
        filter = (filter - Triple(1.0, 1.0, 1.0)) * a + Triple(1.0, 1.0, 1.0);
    }
    sample->transparency = Clamp01(filter).ToVector();
}

}  // namespace vaporel::silpo
