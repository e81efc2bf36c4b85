#pragma once
// Matrix work of the stand-in host's documents: products, inverses, rotations and the host's angle
// order (the inverse of the angle form plug-ins build their matrices with).

#include "document.h"

namespace halvex {

inline constexpr Matrix3x4 kIdentityMatrix{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

Vector3Value Add(Vector3Value a, Vector3Value b);
Vector3Value Subtract(Vector3Value a, Vector3Value b);
Vector3Value Scale(Vector3Value v, float factor);
float Dot(Vector3Value a, Vector3Value b);
Vector3Value Cross(Vector3Value a, Vector3Value b);
float Length(Vector3Value v);
Vector3Value Normalized(Vector3Value v);

// The product that applies b first.
Matrix3x4 Multiply(const Matrix3x4& a, const Matrix3x4& b);
// The identity for a singular matrix.
Matrix3x4 Inverse(const Matrix3x4& m);
Vector3Value TransformPoint(const Matrix3x4& m, Vector3Value p);
Vector3Value TransformVector(const Matrix3x4& m, Vector3Value v);

// Axes of the rotation by the angles (a, b, c) in the host's order, and back.
Matrix3x4 MatrixFromAngles(Vector3Value angles);
Vector3Value AnglesFromMatrix(const Matrix3x4& rotation);

Matrix3x4 MatrixFromQuaternion(const Quaternion& q);
// The rotation of the matrix's axes, each made unit first.
Quaternion QuaternionFromMatrix(const Matrix3x4& m);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace halvex
