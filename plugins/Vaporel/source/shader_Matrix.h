#pragma once
// The host's 3x4 matrix (offset, x axis, y axis, z axis) and the matrices the shaders build from it.

#include "halvex/matrix3x4.h"

namespace vaporel {

using Vector = halvex::Vector3Value;
using halvex::Matrix3x4;

Matrix3x4 Matrix3x4Identity();
// Axes scaled by the vector's components, no offset.
Matrix3x4 Matrix3x4Scale(const Vector& scale);
// Rotation by the angle (radians) about the y axis.
Matrix3x4 Matrix3x4RotationY(double angle);
Matrix3x4 Matrix3x4FromAngles(double a0, double a1, double a2);
// Rotation by the angle about the axis through the origin, in the sense of Matrix3x4RotationY about
// (0, 1, 0); the identity for a zero axis or a zero angle.
Matrix3x4 Matrix3x4AxisRotation(const Vector& axis, double angle);
// The inverse affine map; the identity when the axes are linearly dependent (determinant 0).
Matrix3x4 Matrix3x4Inverse(const Matrix3x4& m);

}  // namespace vaporel
