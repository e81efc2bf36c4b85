// GRUVA's own traced reflections: sharp, with a second trace past a hit too close by; blurred in a
// Gaussian cone around the mirrored direction; or blurred along a line across the highlight's
// tangent; each traced colour faded by the distance of its hit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "GRUVA_Render.h"
#include "shader_Environment.h"
#include "shader_Random.h"
#include "shader_Tracing.h"

namespace vaporel::gruva {
namespace {

constexpr float kTraceDistance = 100000.0f;
// The sharp reflection traces only this deep, and traces again past a hit nearer than this.
constexpr int32_t kSharpDepthLimit = 20;
constexpr double kNearHit = 50.0;

// A ray from the sample's hit point along the direction, carrying the medium and words of the view
// ray; its side rays start where the neighbouring rays met the surface and run along `sides`.
v7::HostRay RayFrom(const HostSample& sample, const Triple& direction, const Vector (&sides)[3]) {
    v7::HostRay ray;
    const v7::HostRay& view = *sample.viewRay;
    ray.origin[0] = sample.position.x;
    ray.origin[1] = sample.position.y;
    ray.origin[2] = sample.position.z;
    ray.direction[0] = direction.x;
    ray.direction[1] = direction.y;
    ray.direction[2] = direction.z;
    ray.mediumIndex = view.mediumIndex;
    ray.rayWord1 = view.rayWord1;
    ray.rayWord2 = view.rayWord2;
    ray.rayWord3 = view.rayWord3;
    std::ranges::copy(sample.auxiliaryPoints, ray.auxiliaryOrigins);
    std::ranges::copy(sides, ray.auxiliaryDirections);
    return ray;
}

// The same with every side ray along the direction itself.
v7::HostRay RayAlong(const HostSample& sample, const Triple& direction) {
    const Vector unit = direction.ToVector();
    const Vector sides[3] = {unit, unit, unit};
    return RayFrom(sample, direction, sides);
}

// The traced colour faded by the distance of the hit: nothing from the fade's end on; a ray that hit
// nothing counts as infinitely far.
Triple Faded(const GruvaSettings& s, const HostSample& sample, const RayHit& seen) {
    if (!s.reflectionFade) return seen.color;
    const double d =
        seen.hit ? Length(Triple(seen.point) - Triple(sample.position)) : std::numeric_limits<double>::infinity();
    const double start = s.reflectionFadeStart, end = s.reflectionFadeEnd;
    const double t = start == end ? (d < start ? 0.0 : 1.0) : Clamp01((d - start) / (end - start));
    return seen.color * (1.0 - t);
}

// One blurred trace of the thread, marked as tracing so that the samples it reaches start none.
Triple TraceBlurred(GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample, const v7::HostRay& ray) {
    thread.tracing = 1;
    const RayHit seen = TraceRay(sample, ray, kTraceDistance, 0, {});
    thread.tracing = 0;
    return Faded(s, sample, seen);
}

// The host's mirror ray traced once.
Triple TraceMirrorRay(GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample) {
    if (!sample.reflectionRay) return {};
    const v7::HostRay& mirror = *sample.reflectionRay;
    const Triple direction(mirror.direction[0], mirror.direction[1], mirror.direction[2]);
    return TraceBlurred(thread, s, sample, RayFrom(sample, direction, mirror.auxiliaryDirections));
}

Triple Sharp(const GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample, const Triple& reflected) {
    if (sample.traceDepth >= kSharpDepthLimit || thread.tracing) return {};
    Vector sides[3];
    for (int i = 0; i < 3; ++i) {
        const Triple side = sample.viewRay->auxiliaryDirections[i], n = sample.auxiliaryNormals[i];
        sides[i] = (side - n * (2.0 * Dot(side, n))).ToVector();
    }
    v7::HostRay ray = RayFrom(sample, reflected, sides);
    RayHit seen = TraceRay(sample, ray, kTraceDistance, 0, {});
    if (seen.hit && Length(Triple(seen.point) - Triple(sample.position)) < kNearHit) {
        ray.origin[0] = seen.point.x;
        ray.origin[1] = seen.point.y;
        ray.origin[2] = seen.point.z;
        for (Vector& origin : ray.auxiliaryOrigins) origin = seen.point;
        seen = TraceRay(sample, ray, kTraceDistance, seen.id, seen);
    }
    return Faded(s, sample, seen);
}

Triple Cone(GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample, const Triple& view,
            const Triple& reflected) {
    if (thread.tracing) return {};
    const int32_t n = RenderedSteps(s.reflectionSamples);
    if (n < 2) return TraceMirrorRay(thread, s, sample);
    Triple d[4];
    BlurConeDirections(thread, view, reflected, s.reflectionBlur, d);
    const auto toward = [&](double g, const Triple& positive, const Triple& negative) {
        return g >= 0.0 ? Normalized(reflected + (positive - reflected) * g)
                        : Normalized(reflected + (negative - reflected) * -g);
    };
    Triple sum;
    for (int32_t k = 0; k < n; ++k) {
        const double g1 = SharedRandomGenerator().Gaussian();
        const double g2 = SharedRandomGenerator().Gaussian();
        const Triple direction = Normalized(toward(g1, d[1], d[0]) + toward(g2, d[3], d[2]));
        sum += TraceBlurred(thread, s, sample, RayAlong(sample, direction));
    }
    return sum * (1.0 / n);
}

Triple Line(GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample, const Triple& view,
            const Triple& reflected) {
    if (thread.tracing) return {};
    const int32_t n = RenderedSteps(s.reflectionSamples);
    if (n < 2) return n == 0 ? Triple() : TraceMirrorRay(thread, s, sample) * (1.0 / n);
    const Triple tangent = thread.anisotropyTangent;
    const Triple axis = s.anisotropyRoughnessV <= s.anisotropyRoughnessU ? Normalized(tangent)
                                                                         : Normalized(Cross(tangent, thread.normal));
    Vector first{}, second{};
    BlurFanEnds(view.ToVector(), thread.normal, reflected.ToVector(), axis.ToVector(), first, second, s.reflectionBlur);
    const Triple a = first, b = second;
    Triple sum;
    for (int32_t k = 0; k < n; ++k) {
        const double p = k * double{s.reflectionSampleStep};
        const double j = s.reflectionJitterTable[thread.jitterIndex];
        thread.jitterIndex = (thread.jitterIndex + 1) % kJitterTableSize;
        const Triple direction = p < 1.0 ? a + (reflected - a) * (p + j) : reflected + (b - reflected) * (p - 1.0 + j);
        sum += TraceBlurred(thread, s, sample, RayAlong(sample, Normalized(direction)));
    }
    return Length(sum) == 0.0 ? Triple() : sum * (1.0 / n);
}

// The direction from the reflection toward the tangent by the blur; one behind the facing normal is
// taken from the correction axis, a hundredth of the way toward the reflection.
Triple ConeEnd(const Triple& reflected, const Triple& tangent, const Triple& correction, const Triple& facing,
               double blur) {
    const Triple end = Normalized(reflected + (Normalized(tangent) - reflected) * blur);
    if (!(Dot(end, facing) < 0.0)) return end;
    const Triple axis = Normalized(correction);
    return Normalized(axis + (reflected - axis) * 0.01);
}

}  // namespace

void BlurConeDirections(const GruvaThreadData& thread, const Triple& view, const Triple& reflected, float blur,
                        Triple (&directions)[4]) {
    const double b = std::clamp(double{blur}, 0.0, 0.99);
    const Triple n = thread.normal, g = thread.facingNormal, r = reflected;
    const double nr = Dot(n, r);
    if (Dot(view, r) == 1.0 || nr == 1.0 || nr == -1.0) {
        std::fill(std::begin(directions), std::end(directions), r);
        return;
    }
    directions[0] = ConeEnd(r, Cross(r, n), Cross(r, g), g, b);
    directions[1] = ConeEnd(r, Cross(n, r), Cross(g, r), g, b);
    const Triple d1 = directions[0];
    directions[2] = ConeEnd(r, Cross(d1, n), Cross(d1, g), g, b);
    directions[3] = ConeEnd(r, Cross(n, d1), Cross(g, d1), g, b);
}

Triple TracedReflection(GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample, const Triple& view,
                        const Triple& reflected) {
    if (s.reflectionLineBlur) return Line(thread, s, sample, view, reflected);
    if (s.reflectionBlur != 0.0f) return Cone(thread, s, sample, view, reflected);
    return Sharp(thread, s, sample, reflected);
}

}  // namespace vaporel::gruva
