// TOVRA's normal perturbation: the noise at the hit point bumps the shading normal by finite
// differences and gives the tint its value; the sample's footprint in noise space is kept for both.
#include <algorithm>
#include <cmath>

#include "TOVRA_Render.h"
#include "shader_Noise.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::tovra {
namespace {

double BumpRange(const TovraSettings& s, double v) {
    return s.bumpRangeActive ? Smoothstep(v, s.bumpRangeLow, s.bumpRangeHigh) : v;
}

double NoiseRange(const TovraSettings& s, double v) {
    return s.noiseRangeActive ? Smoothstep(v, s.noiseRangeLow, s.noiseRangeHigh) : v;
}

double Invert(const TovraSettings& s, double v) { return s.noiseTintStrength < 0.0f ? 1.0 - v : v; }

void MeasureFootprint(ShaderThreadData& thread, const TovraSettings& s, const HostSample& sample) {
    if (sample.objectTransforms) {
        const Triple reference = sample.referencePosition;
        thread.footprintPoints[0] = sample.referencePosition;
        for (int i = 0; i < 3; ++i) {
            thread.footprintPoints[i + 1] =
                (Triple(sample.auxiliaryPoints[i]) - Triple(sample.position) + reference).ToVector();
        }
        for (Vector& point : thread.footprintPoints) {
            TransformPoint(point, point, sample.objectTransforms->worldToObject);
        }
    } else {
        thread.footprintPoints[0] = sample.position;
        std::copy(std::begin(sample.auxiliaryPoints), std::end(sample.auxiliaryPoints), thread.footprintPoints + 1);
    }
    double extent = 0.0;
    for (float Vector::*axis : {&Vector::x, &Vector::y, &Vector::z}) {
        double low = thread.footprintPoints[0].*axis, high = low;
        for (const Vector& point : thread.footprintPoints) {
            low = std::min(low, double{point.*axis});
            high = std::max(high, double{point.*axis});
        }
        extent += std::abs(0.5 * (high - low));
    }
    thread.footprint = static_cast<float>(extent * s.noiseParam1);
}

}  // namespace

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const TovraSettings* settings = SettingsOf<TovraSettings>(block);
    if (!thread || !settings) return;
    const TovraSettings& s = *settings;

    if (thread->renderBump || thread->renderNoiseTint) MeasureFootprint(*thread, s, *sample);
    const Triple p = Triple(thread->footprintPoints[0]) * s.noiseParam1;
    const float time = s.previewActive == 0 ? static_cast<float>(double{sample->time} * s.noiseParam2) : 0.0f;
    const auto noise = [&](const Triple& at, int32_t fold) {
        return EvaluateNoise(s.noiseType, static_cast<float>(at.x), static_cast<float>(at.y),
                             static_cast<float>(at.z), s.noiseDetail, time, fold, thread->footprint,
                             thread->noiseFilterScale);
    };

    if (!thread->renderBump && !thread->renderNoiseTint) {
        thread->noiseValue = 1.0f;
    } else if (!thread->renderBump) {
        const double v = Invert(s, NoiseRange(s, Clamp01(noise(p, 0))));
        thread->noiseValue = static_cast<float>(v);
    } else if (s.bumpMode == 0) {
        const double step = s.noiseScale;
        const Triple du = Triple(sample->tangentU) * step, dv = Triple(sample->tangentV) * step;
        // Mapped through the bump range and clamped only when the range is on.
        const auto mapped = [&](double v) { return s.bumpRangeActive ? Clamp01(BumpRange(s, v)) : v; };
        const double s1 = mapped(noise(p - du, s.noiseOption)), s2 = mapped(noise(p + du, s.noiseOption));
        const double s3 = mapped(noise(p - dv, s.noiseOption)), s4 = mapped(noise(p + dv, s.noiseOption));
        const Triple bumped = Triple(sample->normal) + (Triple(sample->tangentU) * (s1 - s2) +
                                                        Triple(sample->tangentV) * (s3 - s4)) *
                                                           (double{s.bumpStrength} * 0.005);
        sample->normal = Normalized(bumped).ToVector();
        thread->noiseValue = static_cast<float>(NoiseRange(s, Invert(s, Clamp01(s1))));
    } else {
        const double step = s.noiseScale;
        const double first = noise(p, s.noiseOption);
        const auto mapped = [&](double v) { return s.bumpRangeActive ? Clamp01(BumpRange(s, v)) : v; };
        const double s1 = mapped(first);
        const double s2 = mapped(noise(p + Triple(step, 0, 0), s.noiseOption));
        const double s3 = mapped(noise(p + Triple(0, step, 0), s.noiseOption));
        const double s4 = mapped(noise(p + Triple(0, 0, step), s.noiseOption));
        const Triple gradient = Normalized(Triple(static_cast<float>(s1 - s2), static_cast<float>(s1 - s3),
                                                  static_cast<float>(s1 - s4)));
        const Triple normal = sample->normal;
        sample->normal = Normalized(normal + (gradient - normal) * s.bumpStrength).ToVector();
        thread->noiseValue = static_cast<float>(NoiseRange(s, Invert(s, Clamp01(first))));
    }

    thread->shadingNormal = sample->normal;
    if (Dot(thread->facingNormal, sample->geometricNormal) < 0.0) {
        thread->shadingNormal = (-Triple(thread->shadingNormal)).ToVector();
    }
}

}  // namespace vaporel::tovra
