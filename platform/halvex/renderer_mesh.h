#pragma once
// Triangle meshes for the renderer, in world space, with a bounding-volume hierarchy so that a ray
// visits only the boxes it crosses.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "renderer_math.h"
#include "renderer_shapes.h"

namespace halvex::render {

class TriangleMesh {
public:
    struct Corner {
        Vec3 position;
        Vec3 normal;       // unit; smooth across the faces that share the point
        Vec3 coordinates;  // u, v, w
    };
    using Triangle = std::array<Corner, 3>;

    // Builds the hierarchy over the triangles; triangles without area are left out.
    explicit TriangleMesh(std::vector<Triangle> triangles);

    std::size_t TriangleCount() const { return triangles_.size(); }

    // The nearest hit with a distance in (minDistance, maxDistance) along a unit direction.
    std::optional<SurfaceHit> Intersect(const Vec3& origin, const Vec3& direction, double minDistance,
                                        double maxDistance) const;

private:
    struct Box {
        Vec3 low, high;
    };
    struct Node {
        Box box;
        uint32_t first = 0;  // leaves: first triangle; inner nodes: the second child (the first follows)
        uint32_t count = 0;  // triangles of a leaf, 0 for inner nodes
    };

    uint32_t Build(uint32_t first, uint32_t count);
    Box BoundsOf(uint32_t first, uint32_t count) const;

    std::vector<Triangle> triangles_;
    std::vector<Node> nodes_;
};

}  // namespace halvex::render
