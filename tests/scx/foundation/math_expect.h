/*
 * Lets tests compare vectors, quaternions and matrices within a tolerance and read their values
 * when a comparison fails. The Near overloads return an AssertionResult for use inside
 * EXPECT_TRUE, building on Close for single floats and on Text for the message. Compose and
 * UnitQuaternion produce expected values by the plain, long way.
 */
#pragma once
// Tolerant comparisons and printers for the math value types.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/quaternion.h"
#include "scx/foundation/vector.h"

namespace scx {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print.
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
// Prints w first, the order in which UnitQuaternion takes its arguments.
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}
inline void PrintTo(const Matrix4& m, std::ostream* os) {
    *os << "[";
    // Goes column by column, so the printed groups are columns, not rows.
    for (int c = 0; c < 4; ++c) PrintTo(m.Column(c), os);
    *os << "]";
}

}  // namespace scx

namespace math_expect {

template <typename T>
std::string Text(const T& value) {
    std::ostringstream text;
    scx::PrintTo(value, &text);
    return text.str();
}

// The bound is inclusive and absolute. A NaN on either side makes the comparison false, and so do
// two equal infinities, whose difference is NaN.
inline bool Close(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// Each component is held to the tolerance by itself, not the distance between the points. Floats
// near 1000 are about 6e-5 apart, so with the default of 1e-5 such values must be equal; pass a
// larger tolerance for them.
inline testing::AssertionResult Near(const scx::Vector3& actual, const scx::Vector3& expected,
                                     float tolerance = 1e-5f) {
    if (Close(actual.x, expected.x, tolerance) && Close(actual.y, expected.y, tolerance) &&
        Close(actual.z, expected.z, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << Text(actual) << " is not within " << tolerance << " of " << Text(expected);
}

inline testing::AssertionResult Near(const scx::Vector4& actual, const scx::Vector4& expected,
                                     float tolerance = 1e-5f) {
    if (Near(actual.XYZ(), expected.XYZ(), tolerance) && Close(actual.w, expected.w, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << Text(actual) << " is not within " << tolerance << " of " << Text(expected);
}

// Compares components, not rotations: q and -q turn a vector the same way but are not near each
// other, so the expected value needs the right sign.
inline testing::AssertionResult Near(const scx::Quaternion& actual, const scx::Quaternion& expected,
                                     float tolerance = 1e-5f) {
    if (Close(actual.w, expected.w, tolerance) && Close(actual.x, expected.x, tolerance) &&
        Close(actual.y, expected.y, tolerance) && Close(actual.z, expected.z, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << Text(actual) << " is not within " << tolerance << " of " << Text(expected);
}

inline testing::AssertionResult Near(const scx::Matrix4& actual, const scx::Matrix4& expected,
                                     float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        // Stops at the first column that differs and names it in the message.
        if (!Near(actual.Column(c), expected.Column(c), tolerance))
            return testing::AssertionFailure()
                   << Text(actual) << " is not within " << tolerance << " of " << Text(expected) << " (column " << c
                   << ")";
    }
    return testing::AssertionSuccess();
}

// T R S from separate matrices, composed by full products.
inline scx::Matrix4 Compose(const scx::Vector3& translation, const scx::Quaternion& rotation,
                            const scx::Vector3& scale) {
    // Only parts of the three matrices are written below, so this relies on a default Matrix4
    // being the identity.
    scx::Matrix4 t, r, s;
    t.translation = {translation.x, translation.y, translation.z, 1.0f};
    r.SetRotation(rotation);
    s.xAxis.x = scale.x;
    s.yAxis.y = scale.y;
    s.zAxis.z = scale.z;
    scx::Matrix4 product;
    product.Multiply(r, s);
    // The target is also the right operand, so Multiply must read its inputs before overwriting
    // them. The result is T (R S): scale acts first, then rotation, then translation.
    product.Multiply(t, product);
    return product;
}

inline scx::Quaternion UnitQuaternion(float w, float x, float y, float z) {
    // (1, 1, 1, 1) has length 2 and becomes 0.5 in each component. At least one argument must be
    // non-zero; four zeros give NaN, which Close never accepts.
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    return {w / length, x / length, y / length, z / length};
}

}  // namespace math_expect
