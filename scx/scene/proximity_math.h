#pragma once
// Small float helpers of the proximity tests: three-component arithmetic on Vector3 and points
// carried by a Matrix4.

#include "scx/foundation/matrix4.h"
#include "scx/foundation/vector.h"

namespace scx::proximity_math {

inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Times(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 Negated(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float LengthSquared(const Vector3& a) { return Dot(a, a); }
// Normalised; shorter than the vector tolerance gives the zero vector.
inline Vector3 Unit(Vector3 a) {
    a.Normalize();
    return a;
}
// m (p, 1).
inline Vector3 TransformPoint(const Matrix4& m, const Vector3& p) {
    return Add(m.RotateVectorInto(p), m.translation.XYZ());
}
inline Vector3 Translation(const Matrix4& m) { return m.translation.XYZ(); }

}  // namespace scx::proximity_math
