/*
 * Supplies the vector arithmetic for tracing in double precision and the bridge to the host's
 * records. FromValue and FromArray bring host data in, the work is done on Vec3, and ToValue and
 * ToArray write results back. ToValue rounds to float, so a value sent through a record comes back
 * slightly changed.
 */
#pragma once
// Double-precision vectors of the renderer and their conversions to the host's float records.

#include <cmath>

#include "halvex/matrix3x4.h"

namespace halvex::render {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    // Multiplies per component, as for filtering one colour by another; Dot is the scalar product.
    Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
};

inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
// The unit vector along v; (0, 0, 0) for a zero vector.
inline Vec3 Normalized(const Vec3& v) {
    const double length = Length(v);
    return length > 0.0 ? v * (1.0 / length) : Vec3{};
}
// The normal must have unit length, but its sign does not matter because it enters twice. (1, -1,
// 0) off (0, 1, 0) gives (1, 1, 0).
inline Vec3 Reflected(const Vec3& direction, const Vec3& normal) {
    return direction - normal * (2.0 * Dot(direction, normal));
}

inline Vec3 FromValue(const Vector3Value& v) { return {v.x, v.y, v.z}; }
inline Vector3Value ToValue(const Vec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline Vec3 FromArray(const double (&v)[3]) { return {v[0], v[1], v[2]}; }
inline void ToArray(const Vec3& v, double (&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// For directions and differences; MapPoint adds the offset for positions.
inline Vec3 MapVector(const Matrix3x4& m, const Vec3& v) {
    return FromValue(m.xAxis) * v.x + FromValue(m.yAxis) * v.y + FromValue(m.zAxis) * v.z;
}
inline Vec3 MapPoint(const Matrix3x4& m, const Vec3& p) { return FromValue(m.offset) + MapVector(m, p); }

}  // namespace halvex::render
