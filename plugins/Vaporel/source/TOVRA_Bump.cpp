// TOVRA's normal perturbation: the noise at the hit point bumps the shading normal by finite
// differences and gives the tint its value; the sample's footprint in noise space is kept for both.
#include <algorithm>
#include <cmath>

#include "TOVRA_Render.h"
#include "shader_Bump.h"
#include "shader_Noise.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::tovra {
namespace {

// While the range is off, v passes through untouched whatever its size, and the two limits have no
// effect.
double BumpRange(const TovraSettings& s, double v) {
    return s.bumpRangeActive ? Smoothstep(v, s.bumpRangeLow, s.bumpRangeHigh) : v;
}

double NoiseRange(const TovraSettings& s, double v) {
    return s.noiseRangeActive ? Smoothstep(v, s.noiseRangeLow, s.noiseRangeHigh) : v;
}

// A negative tint strength mirrors the noise, so 0.3 becomes 0.7. The mirror stays within 0 to 1
// only for input in that range, which is why both uses clamp the noise first.
double Invert(const TovraSettings& s, double v) { return s.noiseTintStrength < 0.0f ? 1.0 - v : v; }

// Fills the points that PerturbNormal reads its lookup position from, then scales their extent by
// noiseParam1, the factor also applied to that position, so size and position are in the same
// space.
void MeasureFootprint(ShaderThreadData& thread, const TovraSettings& s, const HostSample& sample) {
    NeighbourNoisePoints(sample, thread.footprintPoints);
    thread.footprint = static_cast<float>(FootprintExtent(thread.footprintPoints) * s.noiseParam1);
}

}  // namespace

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const TovraSettings* settings = SettingsOf<TovraSettings>(block);
    if (!thread || !settings) return;
    const TovraSettings& s = *settings;

    // Has to come before p is formed, because p is built from footprintPoints[0], which this call
    // fills.
    if (thread->renderBump || thread->renderNoiseTint) MeasureFootprint(*thread, s, *sample);
    const Triple p = Triple(thread->footprintPoints[0]) * s.noiseParam1;
    // A preview holds the noise at time 0, so it does not move with the sample's time.
    const float time = s.previewActive == 0 ? static_cast<float>(double{sample->time} * s.noiseParam2) : 0.0f;
    const auto noise = [&](const Triple& at, int32_t fold) {
        return EvaluateNoise(s.noiseType, static_cast<float>(at.x), static_cast<float>(at.y),
                             static_cast<float>(at.z), s.noiseDetail, time, fold, thread->footprint,
                             thread->noiseFilterScale);
    };

    if (!thread->renderBump && !thread->renderNoiseTint) {
        thread->noiseValue = 1.0f;
    } else if (!thread->renderBump) {
        // The range comes before the inversion here, while the bump branch inverts first. With a
        // range of 0 to 0.5, a negative tint strength and noise 0.5, this order gives 0 and the
        // other gives 1.
        const double v = Invert(s, NoiseRange(s, Clamp01(noise(p, 0))));
        thread->noiseValue = static_cast<float>(v);
    } else {
        // Mapped through the bump range and clamped only when the range is on.
        const auto mapped = [&](double v) { return s.bumpRangeActive ? Clamp01(BumpRange(s, v)) : v; };
        const BumpedNormal bumped =
            BumpNormal(s.bumpMode, p, s.noiseScale, sample->normal, sample->tangentU, sample->tangentV,
                       s.bumpStrength, [&](const Triple& at) { return noise(at, s.noiseOption); }, mapped);
        sample->normal = bumped.normal.ToVector();
        thread->noiseValue = static_cast<float>(NoiseRange(s, Invert(s, Clamp01(bumped.value))));
    }

    // Taken after the bump, so the thread record sees the bumped normal. Only this copy is turned
    // when the facing and geometric normals oppose each other; sample->normal keeps its direction.
    thread->shadingNormal = sample->normal;
    if (Dot(thread->facingNormal, sample->geometricNormal) < 0.0) {
        thread->shadingNormal = (-Triple(thread->shadingNormal)).ToVector();
    }
}

}  // namespace vaporel::tovra
