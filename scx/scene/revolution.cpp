/*
 * Builds meshes from a shape's profiles by laying out one ring of vertices per angular step, plus
 * a closing ring, and joining neighbouring rings with triangles. RevolveProfiles chooses the back
 * set, the front set or both, BuildSet goes through the side and the caps of a set, and
 * BuildRevolution makes the mesh for one slot. They share the PrimitiveShape, which supplies the
 * profiles and angles and receives the meshes, and they stop at the first failure.
 */
#include "scx/scene/revolution.h"

#include <algorithm>
#include <cmath>

#include "scx/scene/primitive_mesh.h"

namespace scx {

namespace {

// The comparison is exact: a point only close to the axis keeps its faces, however thin they are.
bool OnAxis(const Vector3& point) { return point.x == 0.0f && point.y == 0.0f; }

// The point turned by the angle whose cosine and sine are given.
Vector3 Turn(const Vector3& p, float cosine, float sine) {
    return {p.x * cosine - p.y * sine, p.x * sine - p.y * cosine, p.z};
}

struct SurfaceSet {
    uint32_t side, topCap, bottomCap;
    uint8_t winding;
};

constexpr SurfaceSet kBackSet{mesh_slot::kBackSide, mesh_slot::kBackTopCap, mesh_slot::kBackBottomCap,
                              primitive_sides::kBack};
constexpr SurfaceSet kFrontSet{mesh_slot::kFrontSide, mesh_slot::kFrontTopCap, mesh_slot::kFrontBottomCap,
                               primitive_sides::kFront};

// Caps wind like the side of their set, so that they face the way their normals point.
ResultCode BuildSet(PrimitiveShape& shape, const SurfaceSet& set) {
    ResultCode result = BuildRevolution(shape, shape.profile, set.side, set.winding);
    if (Succeeded(result) && shape.topCapProfile.points.Data())
        result = BuildRevolution(shape, shape.topCapProfile, set.topCap, set.winding);
    if (Succeeded(result) && shape.bottomCapProfile.points.Data())
        result = BuildRevolution(shape, shape.bottomCapProfile, set.bottomCap, set.winding);
    return result;
}

}  // namespace

ResultCode BuildRevolution(PrimitiveShape& shape, const ShapeProfile& profile, uint32_t slot, uint8_t winding) {
    const uint32_t a = profile.segments;
    const uint32_t b = shape.revolutionSegments;
    // Both counts are divisors below, so zero has to be refused first.
    if (a == 0 || b == 0) return ResultOutOfRange;
    if (!profile.points.Data() || !profile.normals.Data()) return ResultInvalidPointer;
    // A segment count changed after the profile was made must not read past it.
    if (profile.points.Size() <= a || profile.normals.Size() <= a) return ResultOutOfRange;

    // Only the two ends are tested; a profile point on the axis between them drops no faces.
    const bool startOnAxis = OnAxis(profile.points[0]);
    const bool endOnAxis = OnAxis(profile.points[a]);
    const uint64_t ringSize = uint64_t(a) + 1;
    // With a = 2, b = 4 and only the start on the axis, this gives 16 - 4 = 12 faces on 3 * 5 = 15
    // vertices. It must match the AddFace calls below. The 64-bit arithmetic keeps large segment
    // counts from wrapping before Create gets them.
    const uint64_t faces = 2 * uint64_t(a) * b - (startOnAxis ? b : 0) - (endOnAxis ? b : 0);
    PrimitiveMeshWriter mesh;
    const ResultCode created = mesh.Create(shape.factory, ringSize * (uint64_t(b) + 1), faces);
    if (Failed(created)) return created;

    const bool back = winding == primitive_sides::kBack;
    const float step = (shape.revolutionEnd - shape.revolutionStart) / float(b);
    const bool fullTurn = shape.revolutionEnd == primitive_angle::kFullTurn;
    float angle = shape.revolutionStart;
    for (uint32_t w = 0; w <= b; ++w, angle += step) {
        // Adding up steps gathers rounding error, so the last ring of a full turn uses exactly 0;
        // when the turn also starts at 0, the seam's two rings coincide.
        const float theta = w == b && fullTurn ? 0.0f : angle;
        const float cosine = std::cos(theta);
        const float sine = std::sin(theta);
        const float across = float(w) / float(b);
        // The first and last rings have separate vertices even on a full turn, so that u can
        // differ across the seam. It rises with the angle for back faces and falls for front
        // faces.
        const float u = back ? std::min(kUvLow + across, kUvHigh) : std::max(kUvHigh - across, kUvLow);
        for (uint32_t j = 0; j <= a; ++j) {
            const float v = std::max(kUvHigh - float(j) / float(a), kUvLow);
            mesh.SetVertex(uint32_t(w * ringSize + j), Turn(profile.points[j], cosine, sine),
                           Turn(profile.normals[j], cosine, sine), u, v);
        }
    }

    for (uint32_t w = 1; w <= b; ++w) {
        for (uint32_t j = 0; j < a; ++j) {
            const uint32_t previous = uint32_t((w - 1) * ringSize + j);
            const uint32_t current = uint32_t(w * ringSize + j);
            // When the profile starts on the axis, previous and current are the same point here,
            // so this triangle would have no area. At the other end the same holds for previous +
            // 1 and current + 1 in the second triangle.
            if (!(j == 0 && startOnAxis)) {
                if (back)
                    mesh.AddFace(current, previous, previous + 1);
                else
                    mesh.AddFace(current, previous + 1, previous);
            }
            if (!(j == a - 1 && endOnAxis)) {
                if (back)
                    mesh.AddFace(current, previous + 1, current + 1);
                else
                    mesh.AddFace(current, current + 1, previous + 1);
            }
        }
    }
    // The slot is written only once the mesh is complete, so an early return leaves it as it was.
    shape.meshes[slot] = mesh.Release();
    return ResultOk;
}

ResultCode RevolveProfiles(PrimitiveShape& shape) {
    if (shape.sides == primitive_sides::kBack || shape.sides == primitive_sides::kBoth) {
        const ResultCode result = BuildSet(shape, kBackSet);
        if (Failed(result)) return result;
    }
    if (shape.sides == primitive_sides::kBack) return ResultOk;
    return BuildSet(shape, kFrontSet);
}

}  // namespace scx
