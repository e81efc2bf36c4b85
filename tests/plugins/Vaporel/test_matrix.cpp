/*
 * Checks the matrix functions against hand-written matrices, against each other and against an
 * independent rotation formula. A matrix is written as offset, x axis, y axis, z axis, and points
 * go through TransformPoint by way of Apply. Inverting is tested as a round trip, and degenerate
 * input must give exactly the identity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shader_Matrix.h"
#include "shader_Vector.h"
#include "support/expect_near.h"

namespace {

using namespace vaporel;

// The default tolerance; a third argument replaces it, and 0 asks for exact equality.
constexpr testing_support::NearWithin ExpectNear{2e-6f};

Vector Apply(const Matrix3x4& m, const Vector& p) {
    Vector out;
    TransformPoint(out, p, m);
    return out;
}

// Rodrigues' rotation of v by the angle about the unit axis n (right-handed).
Vector Rodrigues(const Vector& v, const Vector& n, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = n.x * v.x + n.y * v.y + n.z * v.z;
    const double cx = n.y * v.z - n.z * v.y, cy = n.z * v.x - n.x * v.z, cz = n.x * v.y - n.y * v.x;
    return {static_cast<float>(v.x * c + cx * s + n.x * d * (1 - c)),
            static_cast<float>(v.y * c + cy * s + n.y * d * (1 - c)),
            static_cast<float>(v.z * c + cz * s + n.z * d * (1 - c))};
}

TEST(Matrix3x4, ElementaryMatrices) {
    ExpectNear(Matrix3x4Scale({2, 3, 4}), {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, 0);
    const double a = 0.7;
    // A positive angle takes the x axis to (cos, 0, sin): for 0.7 about (0.765, 0, 0.644).
    ExpectNear(Matrix3x4RotationY(a), {{0, 0, 0}, {float(std::cos(a)), 0, float(std::sin(a))}, {0, 1, 0},
                                       {-float(std::sin(a)), 0, float(std::cos(a))}}, 0);
    ExpectNear(Matrix3x4FromAngles(0, 0, 0), Matrix3x4Identity(), 0);
    ExpectNear(Matrix3x4FromAngles(a, 0, 0), Matrix3x4RotationY(a));
    // The second angle tilts the y axis towards -z and leaves x alone.
    ExpectNear(Matrix3x4FromAngles(0, a, 0), {{0, 0, 0}, {1, 0, 0}, {0, float(std::cos(a)), -float(std::sin(a))},
                                              {0, float(std::sin(a)), float(std::cos(a))}});
}

TEST(Matrix3x4, AxisRotationAboutYEqualsRotationY) {
    // The axis has length 2, so the result matches only if the function normalises it.
    for (const double a : {0.3, -1.2, 3.0}) ExpectNear(Matrix3x4AxisRotation({0, 2, 0}, a), Matrix3x4RotationY(a));
}

TEST(Matrix3x4, AxisRotationMatchesRotationYSenseAboutAnyAxis) {
    const double a = 0.9;
    for (const Vector axis : {Vector{1, 0, 0}, Vector{0, 0, -3}, Vector{1, 2, 3}, Vector{0.0001f, 1, 0}}) {
        const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        const Vector n{float(axis.x / length), float(axis.y / length), float(axis.z / length)};
        const Matrix3x4 m = Matrix3x4AxisRotation(axis, a);
        for (const Vector v : {Vector{1, 0, 0}, Vector{0, 1, 0}, Vector{0.5f, -2, 1}}) {
            // RotationY turns x towards +z, which is the right-handed rotation by -a.
            ExpectNear(Apply(m, v), Rodrigues(v, n, -a), 1e-5f);
        }
        // Points on the axis don't move, whatever its length.
        ExpectNear(Apply(m, axis), axis, 1e-5f);
    }
}

TEST(Matrix3x4, AxisRotationWithZeroAxisOrAngleIsIdentity) {
    ExpectNear(Matrix3x4AxisRotation({0, 0, 0}, 1.0), Matrix3x4Identity(), 0);
    ExpectNear(Matrix3x4AxisRotation({1, 2, 3}, 0.0), Matrix3x4Identity(), 0);
}

TEST(Matrix3x4, InverseUndoesTheMap) {
    Matrix3x4 m = Matrix3x4AxisRotation({1, 1, 0}, 0.4);
    // With one axis doubled the matrix is no pure rotation, so a transpose would not undo it.
    m.xAxis = {m.xAxis.x * 2, m.xAxis.y * 2, m.xAxis.z * 2};
    m.offset = {3, -1, 5};
    const Matrix3x4 inverse = Matrix3x4Inverse(m);
    for (const Vector p : {Vector{0, 0, 0}, Vector{1, 2, 3}, Vector{-4, 0.5f, 2}}) {
        ExpectNear(Apply(inverse, Apply(m, p)), p, 1e-5f);
    }
}

TEST(Matrix3x4, InverseOfSingularMatrixIsIdentity) {
    const Matrix3x4 zeroAxis{{1, 2, 3}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
    ExpectNear(Matrix3x4Inverse(zeroAxis), Matrix3x4Identity(), 0);
    // No axis is zero here, but y is twice x, so the determinant is 0. The offset of zeroAxis
    // above must vanish too.
    const Matrix3x4 flat{{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {0, 0, 1}};
    ExpectNear(Matrix3x4Inverse(flat), Matrix3x4Identity(), 0);
}

}  // namespace
