#pragma once
// Vector helpers of the samplers. The first argument is the result, which may be the same storage as
// a vector argument (never the matrix). Arithmetic runs in double precision; results are stored as
// floats.

#include "shader_Matrix.h"

namespace vaporel {

// out = offset + p.x * x axis + p.y * y axis + p.z * z axis.
void TransformPoint(Vector& out, const Vector& point, const Matrix3x4& matrix);
// out = d.x * x axis + d.y * y axis + d.z * z axis; the offset is not added.
void TransformVector(Vector& out, const Vector& direction, const Matrix3x4& matrix);
// out = v / |v|; (0, 0, 0) when the length is 0 or not a number.
void NormalizeVector(Vector& out, const Vector& v);
void VectorSubtract(Vector& out, const Vector& a, const Vector& b);
void VectorScale(Vector& out, float s, const Vector& v);
void VectorAdd(Vector& out, const Vector& a, const Vector& b);
// out = a + (b - a) * t, built from the three helpers above; answers out.
Vector& VectorLerp(Vector& out, Vector a, Vector b, float t);
void VectorCross(Vector& out, const Vector& a, const Vector& b);

}  // namespace vaporel
