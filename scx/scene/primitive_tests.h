#pragma once
// The geometric tests beneath the bounding-hierarchy queries: ray against triangle, triangle
// against triangle, and the nearest box corner outside another box.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

// The two answers of a yes-or-no test: 1 (hit, touching, overlapping) and 0.
inline constexpr ResultCode ResultYes = MakeResult(1u);
inline constexpr ResultCode ResultNo = ResultOk;

// Möller-Trumbore with back-face culling: 1 when the ray meets the front of the triangle (corners
// counter-clockwise seen from the front) at t >= 0, with the barycentric u, v and the ray
// parameter t; else 0 with all three 0 or partly computed.
ResultCode RayTriangleIntersect(const Vector4 corners[3], const Vector3* origin, const Vector3* direction,
                                float* outU, float* outV, float* outT);

// Interval overlap on the line where the two planes meet; distances below 1e-6 count as 0, so
// triangles in one plane intersect wherever they lie in it. On 1: weight 1, point = a0 + a1 + a2,
// the two (unnormalised) plane normals.
ResultCode TriangleTriangleIntersect(const Vector4 a[3], const Vector4 b[3], Vector3* outPoint,
                                     Vector4 outNormals[2], float* outWeight);

// Where the two edges from the corner alone on its side of the other plane cross it, as
// projections p; `products` are (d0 d1, d0 d2). All distances 0 leaves `out` as it is. Answers 1.
ResultCode TriangleInterval(const float p[3], const float d[3], const float products[2], float out[2]);

// Among the points outside a face plane of the box (corners c0..c7: the max-y face c0..c3, then
// the min-y face c4..c7, each from min x, min z), the one nearest to its plane goes to *out; out is
// left alone when no point lies outside.
ResultCode NearestCornerOutside(const Vector4 boxCorners[8], const Vector4 points[8], Vector3* out);

}  // namespace scx
