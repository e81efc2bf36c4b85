#pragma once
// What a sample asks of the host's tracing: the colour seen along a ray, and the bending of the ray
// the host sends on through a transparent surface.

#include <cstdint>

#include "halvex/v7/sample.h"
#include "shader_Protocol.h"
#include "shader_Triple.h"

namespace vaporel {

// The index of refraction a ray carries inside a material of index 1.0: it tells the ray that has
// entered such a material from one that has not.
inline constexpr float kUnitIndexInside = 1.0009f;

// What the host sees along a ray: the colour, and where and what it hit.
struct RayHit {
    Triple color;
    bool hit = false;
    Vector point{};  // kept from the caller's record when nothing was hit
    int32_t id = 0;  // the hit's identifier
};

// The colour the host sees along the ray started from the sample, up to the distance.
Triple TracedColor(const v7::HostSample& sample, const v7::HostRay& ray, float maxDistance);
// The same with the hit, passing over the hit of identifier `ignore` (0 none); `last` holds the
// point of an earlier hit, which stays when this ray hits nothing.
RayHit TraceRay(const v7::HostSample& sample, const v7::HostRay& ray, float maxDistance, int32_t ignore,
                const RayHit& last);

// Bends the direction through a surface with the quotient of the refraction indices; false and the
// direction unspecified on total internal reflection. The result is not normalised.
bool RefractDirection(Vector& direction, const Vector& normal, double ratio);

// Bends the sample's transmission ray and its side directions at a surface of the material's
// effective index (kUnitIndexInside for 1.0) and sets the index of the medium the ray goes on in. A
// ray that carries the material's index leaves it. On total internal reflection the ray takes the
// mirror ray's directions when `reflectOnTotal`, else keeps what was bent so far. A ray carrying
// kUnitIndexInside goes on at 1.0, and a material of index 1.0 bends nothing.
void RefractThroughSurface(v7::HostSample& sample, float refractionIndex, float effectiveIndex, bool reflectOnTotal);

}  // namespace vaporel
