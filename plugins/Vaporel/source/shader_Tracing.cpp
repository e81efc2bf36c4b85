/*
 * Asks the host to trace rays from a sample, and bends a sample's transmission ray at a surface.
 * The ray's mediumIndex carries the state from one surface to the next: it decides whether the ray
 * enters or leaves the material and is updated for the next crossing.
 */
#include "shader_Tracing.h"

#include <algorithm>
#include <cmath>

#include "_api_v7/hvx_tables.h"

namespace vaporel {

Triple TracedColor(const v7::HostSample& sample, const v7::HostRay& ray, float maxDistance) {
    // The host fills the hit outputs too, but only the colour is kept.
    Vector result{}, hitPoint{}, hitNormal{};
    int32_t hitWord = 0;
    hvx7::HostSlot<v7::shading::Trace>()(&result, &sample, &ray, maxDistance, sample.traceOption, &hitPoint, &hitNormal,
                                         &hitWord);
    return result;
}

RayHit TraceRay(const v7::HostSample& sample, const v7::HostRay& ray, float maxDistance, int32_t ignore,
                const RayHit& last) {
    Vector result{}, hitNormal{};
    // Starting from the earlier hit lets its point survive a miss, as the host writes straight
    // into this copy.
    RayHit seen = last;
    seen.hit = hvx7::HostSlot<v7::shading::Trace>()(&result, &sample, &ray, maxDistance, ignore, &seen.point,
                                                    &hitNormal, &seen.id) != 0;
    seen.color = result;
    return seen;
}

bool RefractDirection(Vector& direction, const Vector& normal, double ratio) {
    const Triple i = direction, n = normal;
    const double c = Dot(n, -i);
    // Squared cosine of the bent ray, for unit vectors with the normal facing against the
    // direction. Ratio 1.5 with c = 0.5 gives 1 - 2.25 * 0.75 = -0.6875: total reflection.
    const double k = 1.0 - ratio * ratio * (1.0 - c * c);
    if (k < 0.0) return false;
    direction = (i * ratio + n * (ratio * c - std::sqrt(k))).ToVector();
    return true;
}

void RefractThroughSurface(v7::HostSample& sample, float refractionIndex, float effectiveIndex, bool reflectOnTotal) {
    v7::HostRay& ray = *sample.transmissionRay;
    const Triple direction(ray.direction[0], ray.direction[1], ray.direction[2]);
    const bool behind = Dot(direction, sample.geometricNormal) > 0.0;
    // Turns normals against the ray when it comes from behind, as RefractDirection needs.
    const auto side = [behind](const Vector& n) { return behind ? (-Triple(n)).ToVector() : n; };
    // Must precede the test for index 1.0, or a ray leaving such a material would be marked as
    // inside again.
    if (ray.mediumIndex == kUnitIndexInside) {
        ray.mediumIndex = 1.0f;
        return;
    }
    if (refractionIndex == 1.0f) {
        ray.mediumIndex = kUnitIndexInside;
        return;
    }
    // Exact comparison works because entering stored this same effectiveIndex. For 1.5, entering
    // from 1.0 uses ratio 0.667 and leaving uses 1.5.
    const bool leaving = ray.mediumIndex == effectiveIndex;
    const double ratio = leaving ? ray.mediumIndex / 1.0 : double{ray.mediumIndex} / effectiveIndex;
    const float medium = leaving ? 1.0f : effectiveIndex;
    Vector bent = direction.ToVector();
    bool refracted = RefractDirection(bent, side(sample.normal), ratio);
    // The side directions are bent in place, so those done before a failure stay bent, while the
    // main direction waits in bent until all succeed.
    for (int i = 0; i < 3 && refracted; ++i) {
        refracted = RefractDirection(ray.auxiliaryDirections[i], side(sample.auxiliaryNormals[i]), ratio);
    }
    if (refracted) {
        ray.direction[0] = bent.x;
        ray.direction[1] = bent.y;
        ray.direction[2] = bent.z;
    } else if (reflectOnTotal && sample.reflectionRay) {
        std::ranges::copy(sample.reflectionRay->direction, ray.direction);
        std::ranges::copy(sample.reflectionRay->auxiliaryDirections, ray.auxiliaryDirections);
    }
    ray.mediumIndex = medium;
}

}  // namespace vaporel
