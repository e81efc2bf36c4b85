#pragma once
// The preview shapes in their own space: sphere, cube, plane, cylinder and torus, each centred on the
// origin with its axis along y, and where a ray meets them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "renderer_math.h"

namespace halvex::render {

enum class PreviewShape : int32_t { kSphere, kCube, kPlane, kCylinder, kTorus };

// The shape of a name ("sphere", "cube", "plane", "cylinder", "torus"); none for another name.
std::optional<PreviewShape> PreviewShapeNamed(std::string_view name);

// A ray's first meeting with a surface, in the shape's space.
struct SurfaceHit {
    double distance = 0.0;  // along the ray, in units of its direction
    Vec3 position;
    Vec3 normal;            // unit, pointing out of the shape
    Vec3 tangentU;          // unit, along growing u
    Vec3 coordinates;       // u, v, w
};

// The nearest hit with a distance in (minDistance, maxDistance) along a unit direction; none when the
// ray misses.
std::optional<SurfaceHit> IntersectShape(PreviewShape shape, const Vec3& origin, const Vec3& direction,
                                         double minDistance, double maxDistance);

}  // namespace halvex::render
