/*
 * Triangle pairs are settled in stages that reject as early as they can: corner distances to each
 * other's plane, then both triangles cut down by TriangleInterval to intervals on one coordinate
 * axis, then an overlap check. The ray test and the box test stand apart, and no state outlives a
 * call. In both intersection tests a miss is a success code, so callers have to compare with
 * ResultYes rather than look for failure.
 */
#include "scx/scene/primitive_tests.h"

#include <cmath>
#include <limits>
#include <utility>

#include "scx/scene/proximity_math.h"

namespace scx {
namespace {

using namespace proximity_math;

// Compared with an undivided determinant, which grows with the triangle's area and the direction's
// length, so it is not an angle.
constexpr float kParallel = 1e-6f;
constexpr float kOnPlane = 1e-6f;

float SnapToPlane(float distance) { return std::fabs(distance) < kOnPlane ? 0.0f : distance; }

// Signed distances of the corners of `other` to the plane through `corners`, and that plane's normal.
Vector3 PlaneDistances(const Vector4 corners[3], const Vector4 other[3], float out[3]) {
    const Vector3 c0 = corners[0].XYZ();
    const Vector3 normal = Cross(Sub(corners[1].XYZ(), c0), Sub(corners[2].XYZ(), c0));
    const float constant = -Dot(normal, c0);
    // The normal keeps its length, twice the triangle's area, so these distances and the snapping
    // threshold are scaled by it; only signs and ratios are used later.
    for (int k = 0; k < 3; ++k) out[k] = SnapToPlane(Dot(normal, other[k].XYZ()) + constant);
    return normal;
}

// The products are strict, so a corner on the plane counts for neither side: {1, 2, 3} is
// rejected, {0, 1, 1} goes on as touching.
bool AllOnOneSide(const float d[3]) { return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f; }

// The triangle's interval on the projection axis, smaller end first.
void ProjectedInterval(const Vector4 corners[3], int axis, const float d[3], float out[2]) {
    const float p[3] = {corners[0][axis], corners[1][axis], corners[2][axis]};
    const float products[2] = {d[0] * d[1], d[0] * d[2]};
    TriangleInterval(p, d, products, out);
    if (out[0] > out[1]) std::swap(out[0], out[1]);
}

}  // namespace

ResultCode RayTriangleIntersect(const Vector4 corners[3], const Vector3* origin, const Vector3* direction,
                                float* outU, float* outV, float* outT) {
    if (!corners || !origin || !direction || !outU || !outV || !outT) return ResultInvalidPointer;
    *outU = *outV = *outT = 0.0f;
    const Vector3 v0 = corners[0].XYZ();
    const Vector3 e1 = Sub(corners[1].XYZ(), v0);
    const Vector3 e2 = Sub(corners[2].XYZ(), v0);
    const Vector3 p = Cross(*direction, e2);
    const float det = Dot(e1, p);
    // A negative determinant means the ray comes from behind, so this one comparison culls back
    // faces as well as near-parallel rays.
    if (det < kParallel) return ResultNo;
    const Vector3 s = Sub(*origin, v0);
    const float u = Dot(s, p);
    // The bounds are scaled by det, which is positive here, so the division can wait until a hit
    // is certain.
    if (u < 0.0f || u > det) return ResultNo;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(*direction, q);
    if (v < 0.0f || u + v > det) return ResultNo;
    const float t = Dot(e2, q);
    if (t < 0.0f) return ResultNo;
    const float inverse = 1.0f / det;
    *outU = u * inverse;
    *outV = v * inverse;
    *outT = t * inverse;
    return ResultYes;
}

ResultCode TriangleTriangleIntersect(const Vector4 a[3], const Vector4 b[3], Vector3* outPoint,
                                     Vector4 outNormals[2], float* outWeight) {
    if (!a || !b || !outPoint || !outNormals || !outWeight) return ResultInvalidPointer;
    // Coplanar triangles leave both intervals at these zeros, which then overlap and give the yes
    // answer.
    float intervalA[2] = {0.0f, 0.0f};
    float intervalB[2] = {0.0f, 0.0f};
    float toPlaneA[3], toPlaneB[3];  // b's corners to a's plane, a's corners to b's plane
    const Vector3 normalA = PlaneDistances(a, b, toPlaneA);
    if (AllOnOneSide(toPlaneA)) return ResultNo;
    const Vector3 normalB = PlaneDistances(b, a, toPlaneB);
    if (AllOnOneSide(toPlaneB)) return ResultNo;

    const Vector3 line = Cross(normalA, normalB);
    const float lx = std::fabs(line.x), ly = std::fabs(line.y), lz = std::fabs(line.z);
    // The largest component of the line gives the axis along which projected points stay furthest
    // apart.
    const int axis = lz > std::fmax(lx, ly) ? 2 : ly > lx ? 1 : 0;
    // The distances cross over: a is cut by b's plane and so needs toPlaneB.
    ProjectedInterval(a, axis, toPlaneB, intervalA);
    ProjectedInterval(b, axis, toPlaneA, intervalB);
    if (intervalA[1] < intervalB[0] || intervalA[0] > intervalB[1]) return ResultNo;

    *outWeight = 1.0f;
    *outPoint = Add(Add(a[0].XYZ(), a[1].XYZ()), a[2].XYZ());
    // Only x, y and z are replaced; the caller's w stays.
    outNormals[0].Set(normalA.x, normalA.y, normalA.z, outNormals[0].w);
    outNormals[1].Set(normalB.x, normalB.y, normalB.z, outNormals[1].w);
    return ResultYes;
}

ResultCode TriangleInterval(const float p[3], const float d[3], const float products[2], float out[2]) {
    int lone;
    if (products[0] > 0.0f) {
        lone = 2;
    } else if (products[1] > 0.0f) {
        lone = 1;
    } else if (d[1] * d[2] > 0.0f || d[0] != 0.0f) {
        // Whichever corner is chosen, its distance differs from both others, so the divisions
        // below never meet zero. Corner 0 on the plane with the others on opposite sides falls
        // through to corner 1.
        lone = 0;
    } else if (d[1] != 0.0f) {
        lone = 1;
    } else if (d[2] != 0.0f) {
        lone = 2;
    } else {
        return ResultYes;  // the triangle lies in the other's plane
    }
    const int i = lone == 0 ? 1 : 0;
    const int j = lone == 2 ? 1 : 2;
    const auto crossing = [&](int other) {
        // With p {0, 4, 8} and d {1, -1, -1} corner 0 is alone, and the crossings are 0 + 4 * 1 /
        // 2 = 2 and 0 + 8 * 1 / 2 = 4. They can come out in descending order, which
        // ProjectedInterval puts right.
        return p[lone] + (p[other] - p[lone]) * d[lone] / (d[lone] - d[other]);
    };
    out[0] = crossing(i);
    out[1] = crossing(j);
    return ResultYes;
}

ResultCode NearestCornerOutside(const Vector4 boxCorners[8], const Vector4 points[8], Vector3* out) {
    if (!boxCorners || !points || !out) return ResultInvalidPointer;
    const auto c = [boxCorners](int k) { return boxCorners[k].XYZ(); };
    struct Plane {
        Vector3 normal;
        float constant;
    };
    const auto through = [](const Vector3& from, const Vector3& to1, const Vector3& to2, const Vector3& point) {
        const Vector3 normal = Unit(Cross(Sub(to1, from), Sub(to2, from)));
        return Plane{normal, -Dot(normal, point)};
    };
    Plane planes[6];
    planes[0] = through(c(1), c(0), c(2), c(0));
    // The last side, k = 3, takes c4 where the others take the next top corner; c3, c4 and c7
    // still span that face, so no wrap-around is needed.
    for (int k = 0; k < 4; ++k) planes[k + 1] = through(c(k), c(k + 1), c(k + 4), c(k));
    planes[5] = through(c(6), c(7), c(5), c(6));

    float best = std::numeric_limits<float>::max();
    for (const Plane& plane : planes) {
        for (int k = 0; k < 8; ++k) {
            const Vector3 point = points[k].XYZ();
            const float distance = Dot(plane.normal, point) + plane.constant;
            // A point beyond several faces competes with each distance: 0.5 past one and 0.2 past
            // another, it counts as 0.2. Points on a plane are not outside, and a tie keeps the
            // earlier find.
            if (distance > 0.0f && distance < best) {
                *out = point;
                best = distance;
            }
        }
    }
    return ResultOk;
}

}  // namespace scx
