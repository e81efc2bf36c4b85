#pragma once
// The host's matrix form and the two geometric tools the exporter shares.

#include "halvex/matrix3x4.h"

namespace hvx {

using Vector3 = halvex::Vector3Value;

struct Matrix3x4 : halvex::Matrix3x4 {
    // Offset 0 and the axes of the rotation by the angles a, b, c in the host's order.
    static void FromAngles(Matrix3x4* out, float a, float b, float c);
    static void SetIdentity(Matrix3x4* out);
    // The product that applies b first, then a.
    static void Multiply(Matrix3x4* out, const Matrix3x4& a, const Matrix3x4& b);
    // The inverse of the affine matrix; the identity when its axes are singular.
    static void Inverse(Matrix3x4* out, const Matrix3x4& m);
};

// The offset of the point from its projection on the line through base along direction.
void OffsetFromLine(Vector3* out, const Vector3& base, const Vector3& direction, const Vector3& point);

}  // namespace hvx
