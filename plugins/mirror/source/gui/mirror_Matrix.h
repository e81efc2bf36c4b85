#pragma once
// Affine matrices of the mirror tool: products, inverse and the reflection in an axis plane.

#include <cstdint>

#include "halvex/matrix3x4.h"

namespace rigflip {

using Vector = halvex::Vector3Value;
using Matrix3x4 = halvex::Matrix3x4;

inline constexpr Matrix3x4 kIdentityMatrix{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The small helpers are inline: point matching and the products over ancestors call them in their
// innermost loops.
float VectorLength(const Vector& v);
inline float SquaredLength(float a, float b, float c) { return a * a + b * b + c * c; }
inline float SquaredLength(const Vector& v) { return SquaredLength(v.x, v.y, v.z); }
inline Vector Subtract(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector Add(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline float& Component(Vector& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// m.x * v.x + m.y * v.y + m.z * v.z.
inline Vector Rotate(const Matrix3x4& m, const Vector& v) {
    return {m.xAxis.x * v.x + m.yAxis.x * v.y + m.zAxis.x * v.z,
            m.xAxis.y * v.x + m.yAxis.y * v.y + m.zAxis.y * v.z,
            m.xAxis.z * v.x + m.yAxis.z * v.y + m.zAxis.z * v.z};
}
// m.offset + m.x * p.x + m.y * p.y + m.z * p.z.
inline Vector TransformPoint(const Matrix3x4& m, const Vector& p) { return Add(m.offset, Rotate(m, p)); }
// a·b: applies b first.
inline Matrix3x4 MultiplyMatrices(const Matrix3x4& a, const Matrix3x4& b) {
    return {TransformPoint(a, b.offset), Rotate(a, b.xAxis), Rotate(a, b.yAxis), Rotate(a, b.zAxis)};
}
// The affine inverse by cofactors; the identity when the axes' determinant is exactly 0.
Matrix3x4 InvertMatrix(const Matrix3x4& m);
Matrix3x4 MatrixFromAxes(const Vector& offset, const Vector& x, const Vector& y, const Vector& z);

// True for the axes a mirror plane can be normal to: 0 (X), 1 (Y), 2 (Z).
inline bool IsMirrorAxis(int32_t axis) { return axis >= 0 && axis <= 2; }
// The point reflected in the plane through origin normal to the axis (unchanged for another axis).
inline Vector ReflectPoint(const Vector& p, const Vector& origin, int32_t axis) {
    if (!IsMirrorAxis(axis)) return p;
    Vector d = Subtract(p, origin);
    Component(d, axis) = -Component(d, axis);
    return Add(origin, d);
}
// The matrix reflected in that plane: offset' = origin + R(offset - origin), every axis with its
// axis component negated. The result is a left-handed frame.
Matrix3x4 ReflectMatrix(const Matrix3x4& m, const Vector& origin, int32_t axis);

}  // namespace rigflip
