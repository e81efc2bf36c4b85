/*
 * Finds the nearest triangle along a ray with a tree of bounding boxes. The constructor drops
 * triangles without area and then sorts the rest in place while Build lays the nodes out in one
 * array. A leaf names a range of triangles; an inner node has count 0, its first child right
 * behind it and the index of its second child in `first`. Intersect walks that layout with a small
 * stack, shortening the ray at every closer hit. An empty mesh has no nodes and is never hit.
 */
#include "renderer_mesh.h"

#include <algorithm>
#include <limits>

namespace halvex::render {
namespace {

constexpr uint32_t kLeafSize = 4;

Vec3 Min(const Vec3& a, const Vec3& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(const Vec3& a, const Vec3& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
double Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vec3 Centroid(const TriangleMesh::Triangle& t) {
    return (t[0].position + t[1].position + t[2].position) * (1.0 / 3.0);
}

// Such triangles have no face normal to fall back on. The comparison is false for NaN too, so a
// triangle with a NaN corner is dropped as well.
bool HasArea(const TriangleMesh::Triangle& t) {
    return Length(Cross(t[1].position - t[0].position, t[2].position - t[0].position)) > 0.0;
}

// The distances along the ray where it is inside the box, clipped to (near, far); none when it misses.
bool CrossesBox(const Vec3& low, const Vec3& high, const Vec3& origin, const Vec3& inverse, double near, double far) {
    for (int axis = 0; axis < 3; ++axis) {
        // A zero direction component makes the inverse infinite. With the origin strictly between
        // the two planes the distances are then -infinity and +infinity, which leave the interval
        // as it is.
        double t0 = (Axis(low, axis) - Axis(origin, axis)) * Axis(inverse, axis);
        double t1 = (Axis(high, axis) - Axis(origin, axis)) * Axis(inverse, axis);
        // A ray running towards the negative side meets the high plane first.
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

Vec3 Interpolated(const Vec3& a, const Vec3& b, const Vec3& c, double u, double v) {
    return a * (1.0 - u - v) + b * u + c * v;
}

}  // namespace

TriangleMesh::TriangleMesh(std::vector<Triangle> triangles) {
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(), [](const Triangle& t) { return !HasArea(t); }),
                    triangles.end());
    triangles_ = std::move(triangles);
    if (!triangles_.empty()) {
        nodes_.reserve(2 * triangles_.size() / kLeafSize + 1);
        Build(0, static_cast<uint32_t>(triangles_.size()));
    }
}

TriangleMesh::Box TriangleMesh::BoundsOf(uint32_t first, uint32_t count) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Box box{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
    for (uint32_t i = first; i < first + count; ++i)
        for (const Corner& corner : triangles_[i]) {
            box.low = Min(box.low, corner.position);
            box.high = Max(box.high, corner.position);
        }
    return box;
}

// Splits at the median centroid along the box's longest side.
uint32_t TriangleMesh::Build(uint32_t first, uint32_t count) {
    const auto index = static_cast<uint32_t>(nodes_.size());
    // Added before the children, so the root is node 0 and a parent always precedes its subtree.
    nodes_.push_back({BoundsOf(first, count), first, count});
    if (count <= kLeafSize) return index;
    const Vec3 extent = nodes_[index].box.high - nodes_[index].box.low;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    // Nine triangles split into 4 and 5, and the 5 into 2 and 3. Halving by count keeps the tree
    // shallow even when many centroids coincide.
    const uint32_t half = count / 2;
    std::nth_element(triangles_.begin() + first, triangles_.begin() + first + half, triangles_.begin() + first + count,
                     [axis](const Triangle& a, const Triangle& b) { return Axis(Centroid(a), axis) < Axis(Centroid(b), axis); });
    // Its node lands at index + 1, which Intersect relies on; nothing may be appended to nodes_
    // before this call.
    Build(first, half);
    const uint32_t second = Build(first + half, count - half);
    // Looked up again by index, since the recursive calls may have moved the array. The range is
    // overwritten only now that both halves are built.
    nodes_[index].first = second;
    nodes_[index].count = 0;
    return index;
}

std::optional<SurfaceHit> TriangleMesh::Intersect(const Vec3& origin, const Vec3& direction, double minDistance,
                                                  double maxDistance) const {
    if (nodes_.empty()) return std::nullopt;
    const Vec3 inverse{1.0 / direction.x, 1.0 / direction.y, 1.0 / direction.z};
    const Triangle* nearest = nullptr;
    double nearestU = 0.0, nearestV = 0.0, limit = maxDistance;
    // Each inner node takes one entry off and puts two on, so the stack grows by one per level.
    // Halving a 32-bit count gives far fewer than 64 levels.
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[stack[--depth]];
        // Uses the shortened limit, so boxes lying wholly beyond the nearest hit so far are passed
        // over.
        if (!CrossesBox(node.box.low, node.box.high, origin, inverse, minDistance, limit)) continue;
        if (node.count == 0) {
            const auto self = static_cast<uint32_t>(&node - nodes_.data());
            stack[depth++] = node.first;
            stack[depth++] = self + 1;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            const Triangle& t = triangles_[i];
            // Moeller-Trumbore.
            const Vec3 edge1 = t[1].position - t[0].position, edge2 = t[2].position - t[0].position;
            const Vec3 p = Cross(direction, edge2);
            const double determinant = Dot(edge1, p);
            // The ray runs parallel to the triangle. The determinant's sign is not tested, so
            // triangles are hit from both sides.
            if (determinant == 0.0) continue;
            const double inverseDeterminant = 1.0 / determinant;
            const Vec3 s = origin - t[0].position;
            const double u = Dot(s, p) * inverseDeterminant;
            if (u < 0.0 || u > 1.0) continue;
            const Vec3 q = Cross(s, edge1);
            const double v = Dot(direction, q) * inverseDeterminant;
            if (v < 0.0 || u + v > 1.0) continue;
            const double distance = Dot(edge2, q) * inverseDeterminant;
            // Both ends are exclusive: a hit at exactly minDistance is ignored, and of two equally
            // distant triangles the first one tested stays. Distances count in lengths of the
            // direction vector, so callers pass a unit vector to get scene units.
            if (distance <= minDistance || distance >= limit) continue;
            nearest = &t;
            nearestU = u;
            nearestV = v;
            limit = distance;
        }
    }
    if (!nearest) return std::nullopt;
    const Triangle& t = *nearest;
    SurfaceHit hit;
    hit.distance = limit;
    hit.position = origin + direction * limit;
    const Vec3 face = Normalized(Cross(t[1].position - t[0].position, t[2].position - t[0].position));
    hit.normal = Normalized(Interpolated(t[0].normal, t[1].normal, t[2].normal, nearestU, nearestV));
    // Corner normals may be zero or cancel out; the face's own normal, set by the order of its
    // corners, then stands in.
    if (Length(hit.normal) == 0.0) hit.normal = face;
    hit.coordinates = Interpolated(t[0].coordinates, t[1].coordinates, t[2].coordinates, nearestU, nearestV);
    // Follows the triangle's first edge, not its texture coordinates.
    hit.tangentU = Normalized(t[1].position - t[0].position);
    return hit;
}

}  // namespace halvex::render
