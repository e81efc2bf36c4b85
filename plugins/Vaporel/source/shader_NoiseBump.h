#pragma once
// The noise of the shaders whose records carry SILPO's names (SILPO and GRUVA): the value at the
// sample's noise points, the bump it gives the normal and the value the tint takes, with the value
// ranges of the record's field groups.

#include <cmath>
#include <cstdint>

#include "halvex/v7/sample.h"
#include "shader_Bump.h"
#include "shader_FieldGroups.h"
#include "shader_Noise.h"
#include "shader_Protocol.h"
#include "shader_Triple.h"

namespace vaporel {

// The smoothstep of the value over the range, clamped to 0..1.
template <typename S>
double Clipped(const S& s, const ValueRange<S>& range, double v) {
    return Clamp01(Smoothstep(v, s.*range.low, s.*range.high));
}

// The noise value turned over for a negative tint strength.
template <typename S>
double Inverted(const S& s, double v) {
    return s.noiseColorStrength < 0.0f ? 1.0 - v : v;
}

// The noise at the point (already scaled) at the sample's time times the speed; a dialog's working
// copy keeps its noise still.
template <typename S>
double NoiseAt(const S& s, const v7::HostSample& sample, const Triple& at, int32_t option, float filter,
               float pixelFactor) {
    const float time = s.previewActive == 0 ? static_cast<float>(double{sample.time} * s.noiseSpeed) : 0.0f;
    return EvaluateNoise(s.noiseType, static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z),
                         s.noiseDetail, time, option, filter, pixelFactor);
}

// Slot 16: the noise points (`points`) and their footprint times the noise scale and `filterFactor`
// as the filter; with the bump on, the bumped normal and the first sample as the value (clipped
// along the tangents), else the noise at the point when it tints; the value clamped, inverted for a
// negative tint strength and clipped by the noise range. The thread takes the normal, turned to the
// side the geometric normal was turned to.
template <typename Thread, typename S>
void PerturbNoiseNormal(ShaderInstanceData* block, v7::HostSample* sample,
                        void (*points)(const v7::HostSample&, Vector (&)[4]), double filterFactor) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    Thread* thread = ThreadRecordOf<Thread>(*block, sample);
    const S* settings = SettingsOf<S>(block);
    if (!thread || !settings) return;
    const S& s = *settings;
    constexpr const ShadingFields<S>& f = kShadingFields<S>;

    points(*sample, thread->noisePoints);
    thread->noiseFilter = static_cast<float>(FootprintExtent(thread->noisePoints) * s.noiseScale * filterFactor);
    const Triple p = Triple(thread->noisePoints[0]) * s.noiseScale;
    const auto noise = [&](const Triple& at, int32_t option) {
        return NoiseAt(s, *sample, at, option, thread->noiseFilter, thread->noisePixelFactor);
    };

    double v = 1.0;
    if (s.bumpActive) {
        const auto shape = [&](double q) { return s.*f.bumpClip.on ? Clipped(s, f.bumpClip, q) : q; };
        const BumpedNormal bumped = BumpNormal(
            s.bumpMode, p, s.bumpSampleStep, sample->normal, sample->tangentU, sample->tangentV, s.bumpStrength,
            [&](const Triple& at) { return noise(at, s.noiseOption); }, shape);
        sample->normal = bumped.normal.ToVector();
        v = Inverted(s, Clamp01(bumped.value));
    } else if (s.noiseColorStrength != 0.0f && s.noiseEnabled) {
        v = Inverted(s, Clamp01(noise(p, 0)));
    }
    if (s.*f.noiseClip.on) v = Clipped(s, f.noiseClip, v);
    thread->noiseValue = static_cast<float>(v);

    const Triple normal = sample->normal;
    thread->normal = Dot(thread->facingNormal, sample->geometricNormal) < 0.0 ? (-normal).ToVector() : sample->normal;
}

}  // namespace vaporel
