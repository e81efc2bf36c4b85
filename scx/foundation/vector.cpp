/*
 * Implements the vector operations that go through Wide3: each widens its operands to double, does
 * the whole computation there and rounds to float once at the end. The Vector4 operations compute
 * on x, y and z only and choose w when they narrow the result.
 */
#include "scx/foundation/vector.h"

#include <cmath>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/wide_vector.h"

namespace scx {

// The divisor is read before any component is written, so `s` may point at a component of this
// same vector.
void Vector3::Divide(const float* s) { *this = (Wide3::Of(*this) * (1.0 / *s)).Narrow(); }

float Vector3::Dot(const Vector3& v) const { return float(Wide3::Of(*this).Dot(Wide3::Of(v))); }

float Vector3::Length() const { return float(Wide3::Of(*this).Length()); }

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A vector such as (0.00005, 0, 0) is under the
// tolerance and becomes zero, which also avoids a division by 0.
void Vector3::Normalize() {
    const Wide3 wide = Wide3::Of(*this);
    const double length = wide.Length();
    *this = std::fabs(length) < kVectorTolerance ? Vector3{} : (wide / length).Narrow();
}

// Compares component by component, not by distance. A NaN in either vector makes the answer false,
// since comparisons with NaN fail.
bool Vector3::IsNear(const Vector3& v) const {
    return std::fabs(x - v.x) < kVectorTolerance && std::fabs(y - v.y) < kVectorTolerance &&
           std::fabs(z - v.z) < kVectorTolerance;
}

// t is not clamped, so values outside 0 to 1 extrapolate: t = 1.5 between 2 and 4 gives -1 + 6 =
// 5.
Vector3 Vector3::Lerp(float t, const Vector3& a, const Vector3& b) {
    return (Wide3::Of(a) * (1.0 - t) + Wide3::Of(b) * t).Narrow();
}

// Passing w to Narrow keeps it undivided, whereas Scale multiplies all four components.
Vector4 Vector4::Divide(float s) const { return (Wide3::Of(*this) * (1.0 / s)).Narrow(w); }

Vector4 Vector4::Cross(const Vector4& v) const { return Wide3::Of(*this).Cross(Wide3::Of(v)).Narrow(1.0f); }

// For (1, 2, 3) and v = (4, 5, 6) the X column is (4, 8, 12, 0). The last column is all zero, its
// w included, so the result is not an affine transform by itself.
Matrix4 Vector4::OuterProduct(const Vector4& v) const {
    const Wide3 column = Wide3::Of(*this);
    return {(column * v.x).Narrow(0.0f), (column * v.y).Narrow(0.0f), (column * v.z).Narrow(0.0f),
            Vector4{}};
}

}  // namespace scx
