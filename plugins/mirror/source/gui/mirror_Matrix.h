#pragma once
// Affine matrices of the mirror tool: products, inverse and the reflection in an axis plane.

#include <cstdint>

#include "halvex/matrix3x4.h"

namespace rigflip {

using Vector = halvex::Vector3Value;
using Matrix3x4 = halvex::Matrix3x4;

inline constexpr Matrix3x4 kIdentityMatrix{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

float VectorLength(const Vector& v);
float SquaredLength(float a, float b, float c);
inline float SquaredLength(const Vector& v) { return SquaredLength(v.x, v.y, v.z); }
Vector Subtract(const Vector& a, const Vector& b);
Vector Add(const Vector& a, const Vector& b);
float& Component(Vector& v, int32_t axis);

// m.offset + m.x * p.x + m.y * p.y + m.z * p.z.
Vector TransformPoint(const Matrix3x4& m, const Vector& p);
// a·b: applies b first.
Matrix3x4 MultiplyMatrices(const Matrix3x4& a, const Matrix3x4& b);
// The affine inverse by cofactors; the identity when the axes' determinant is exactly 0.
Matrix3x4 InvertMatrix(const Matrix3x4& m);
Matrix3x4 MatrixFromAxes(const Vector& offset, const Vector& x, const Vector& y, const Vector& z);

// True for the axes a mirror plane can be normal to: 0 (X), 1 (Y), 2 (Z).
inline bool IsMirrorAxis(int32_t axis) { return axis >= 0 && axis <= 2; }
// The point reflected in the plane through origin normal to the axis (unchanged for another axis).
Vector ReflectPoint(const Vector& p, const Vector& origin, int32_t axis);
// The matrix reflected in that plane: offset' = origin + R(offset - origin), every axis with its
// axis component negated. The result is a left-handed frame.
Matrix3x4 ReflectMatrix(const Matrix3x4& m, const Vector& origin, int32_t axis);

}  // namespace rigflip
