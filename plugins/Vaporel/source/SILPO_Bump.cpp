// SILPO's noise: the noise around the sample point in noise space, the bump it gives the normal and
// the value the tint takes; and the transparency the host asks for on its own.
#include <cmath>

#include "SILPO_Render.h"
#include "shader_Bump.h"
#include "shader_Noise.h"
#include "shader_Protocol.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::silpo {
namespace {

// The noise filter spans this many footprints.
constexpr double kFilterFootprints = 200.0;

// The smoothstep of the value between the two ends, clamped to 0..1.
double Clip(double v, float low, float high) { return Clamp01(Smoothstep(v, low, high)); }

// The noise value turned over for a negative tint strength.
double Inverted(const SilpoSettings& s, double v) { return s.noiseColorStrength < 0.0f ? 1.0 - v : v; }

// The noise time: the sample's time times the speed, still in a dialog's working copy.
float NoiseTime(const SilpoSettings& s, const HostSample& sample) {
    return s.previewActive == 0 ? static_cast<float>(double{sample.time} * s.noiseSpeed) : 0.0f;
}

double Noise(const SilpoSettings& s, const Triple& at, float time, int32_t option, float filter, float pixelFactor) {
    return EvaluateNoise(s.noiseType, static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z),
                         s.noiseDetail, time, option, filter, pixelFactor);
}

// The sample's point and its three neighbours in noise space: with texture space the reference
// point, alone and moved by each offset along all three axes, mapped into it; else the hit point and
// where the neighbouring rays meet the surface.
void NoisePoints(const HostSample& sample, Vector (&points)[4]) {
    if (!sample.objectTransforms) {
        points[0] = sample.position;
        std::copy(std::begin(sample.auxiliaryPoints), std::end(sample.auxiliaryPoints), points + 1);
        return;
    }
    const Matrix3x4& toTexture = sample.objectTransforms->worldToObject;
    const Triple reference = sample.referencePosition;
    const float offsets[3] = {sample.footprintOffsets.x, sample.footprintOffsets.y, sample.footprintOffsets.z};
    TransformPoint(points[0], sample.referencePosition, toTexture);
    for (int k = 0; k < 3; ++k) {
        TransformPoint(points[k + 1], (reference + Triple(offsets[k], offsets[k], offsets[k])).ToVector(), toTexture);
    }
}

}  // namespace

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    SilpoThreadData* thread = ThreadRecordOf<SilpoThreadData>(*block, sample);
    const SilpoSettings* settings = SettingsOf<SilpoSettings>(block);
    if (!thread || !settings) return;
    const SilpoSettings& s = *settings;

    NoisePoints(*sample, thread->noisePoints);
    thread->noiseFilter = static_cast<float>(FootprintExtent(thread->noisePoints) * s.noiseScale * kFilterFootprints);
    const Triple p = Triple(thread->noisePoints[0]) * s.noiseScale;
    const float time = NoiseTime(s, *sample);
    const auto noise = [&](const Triple& at, int32_t option) {
        return Noise(s, at, time, option, thread->noiseFilter, thread->noisePixelFactor);
    };

    double v = 1.0;
    if (s.bumpActive) {
        const auto shape = [&](double q) { return s.bumpNoiseSmoothOn ? Clip(q, s.bumpNoiseLow, s.bumpNoiseHigh) : q; };
        const BumpedNormal bumped = BumpNormal(
            s.bumpMode, p, s.bumpSampleStep, sample->normal, sample->tangentU, sample->tangentV, s.bumpStrength,
            [&](const Triple& at) { return noise(at, s.noiseOption); }, shape);
        sample->normal = bumped.normal.ToVector();
        v = Inverted(s, Clamp01(bumped.value));
    } else if (s.noiseColorStrength != 0.0f && s.noiseEnabled) {
        v = Inverted(s, Clamp01(noise(p, 0)));
    }
    if (s.noiseSmoothOn) v = Clip(v, s.noiseLow, s.noiseHigh);
    thread->noiseValue = static_cast<float>(v);

    const Triple normal = sample->normal;
    thread->normal = Dot(thread->facingNormal, sample->geometricNormal) < 0.0 ? (-normal).ToVector() : sample->normal;
}

void EvaluateTransparency(ShaderInstanceData* block, HostSample* sample) {
    if (!sample) return;
    if (!block || !block->threadData || !sample->viewRay) {
        sample->color = {0.0f, 1.0f, 0.0f};
        return;
    }
    const SilpoThreadData* thread = ThreadRecordOf<SilpoThreadData>(*block, sample);
    const SilpoSettings* settings = SettingsOf<SilpoSettings>(block);
    if (!thread || !settings) return;
    const SilpoSettings& s = *settings;
    if (!s.transparencyEnabled) {
        const auto passed = static_cast<float>(1.0 - s.transparencyAmount);
        sample->transparency = {passed, passed, passed};
        return;
    }

    Triple normal = sample->normal;
    if (Dot(sample->orientation, sample->geometricNormal) < 0.0) normal = -normal;
    const double* direction = sample->viewRay->direction;
    const double c = -Dot(Triple(direction[0], direction[1], direction[2]), normal);
    const double e = c < 0.0 ? 1.0 : 1.0 - c;

    Triple tint(1.0, 1.0, 1.0);
    if (thread->noiseTransparencyOn) {
        Triple q;
        double filter = 0.0;
        if (sample->objectTransforms) {
            Vector mapped{};
            TransformPoint(mapped, sample->referencePosition, sample->objectTransforms->worldToObject);
            q = mapped;
            const Triple f = Triple(sample->footprintDelta) * s.noiseScale;
            filter = std::abs(f.x) + std::abs(f.y) + std::abs(f.z);
        }
        double n = Inverted(s, Clamp01(Noise(s, q * s.noiseScale, NoiseTime(s, *sample), 0, static_cast<float>(filter),
                                             thread->noisePixelFactor)));
        if (s.noiseSmoothOn) n = Clip(n, s.noiseLow, s.noiseHigh);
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
    if (opacity >= 0.5) {
        filter = filter * (1.0 - Clamp01((opacity - 0.5) * 2.0));
    } else {
        const double a = Clamp01(opacity * 2.0);
        filter = (filter - Triple(1.0, 1.0, 1.0)) * a + Triple(1.0, 1.0, 1.0);
    }
    sample->transparency = Clamp01(filter).ToVector();
}

}  // namespace vaporel::silpo
