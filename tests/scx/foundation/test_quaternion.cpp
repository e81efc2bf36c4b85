/*
 * Tests the quaternion type, stored with w first: products, building from axes, angles and
 * matrices, the ways back, and interpolation. Expected results are known values or come from a
 * second route, such as a rotation matrix or a chain of single-axis turns. Since q and -q are the
 * same rotation, several tests bring both sides to one sign or feed in the negated form on
 * purpose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math_expect.h"
#include "scx/foundation/matrix4.h"
#include "scx/foundation/quaternion.h"

namespace {

using math_expect::Near;
using math_expect::UnitQuaternion;
using scx::Matrix4;
using scx::Quaternion;
using scx::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
// Cosine and sine of 45 degrees, the half angle that a quarter turn puts into a quaternion.
constexpr float kHalfRoot2 = 0.70710678f;

// Rotations that reach every branch of FromMatrix: positive trace and each largest diagonal element.
const Quaternion kRotations[] = {
    UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f),  // trace > 0
    UnitQuaternion(0.1f, 0.9f, 0.2f, -0.3f),  // X largest
    UnitQuaternion(0.1f, 0.2f, -0.9f, 0.3f),  // Y largest
    UnitQuaternion(0.1f, 0.2f, 0.3f, 0.9f),   // Z largest
    {0.0f, 1.0f, 0.0f, 0.0f},                 // 180 degrees
};

TEST(QuaternionTest, MultiplyIsTheHamiltonProductAndMayAlias) {
    const Quaternion i{0.0f, 1.0f, 0.0f, 0.0f};
    const Quaternion j{0.0f, 0.0f, 1.0f, 0.0f};
    Quaternion q;
    // i * j = k and j * i = -k, so the two calls pin down both the order of the operands and the
    // sign convention.
    q.Multiply(i, j);
    EXPECT_TRUE(Near(q, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f));
    q.Multiply(j, i);
    EXPECT_TRUE(Near(q, {0.0f, 0.0f, 0.0f, -1.0f}, 0.0f));
    q.Multiply(q, q);  // (-k)(-k) = -1
    EXPECT_TRUE(Near(q, {-1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));

    const Quaternion a{1.0f, 2.0f, 3.0f, 4.0f};
    const Quaternion b{5.0f, 6.0f, 7.0f, 8.0f};
    // For w this is 1*5 - 2*6 - 3*7 - 4*8 = -60, and for x it is 1*6 + 2*5 + 3*8 - 4*7 = 12.
    q.Multiply(a, b);
    EXPECT_TRUE(Near(q, {-60.0f, 12.0f, 30.0f, 24.0f}, 0.0f));
}

TEST(QuaternionTest, AxisRotationTurnsAboutTheChosenAxis) {
    struct Case {
        int axis;
        Vector3 from;
        Vector3 to;
    };
    // A positive quarter turn is right-handed: Y goes to Z about X, Z to X about Y, and X to Y
    // about Z.
    const Case cases[] = {
        {0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {1, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {2, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    Quaternion q;
    for (const Case& c : cases) {
        q.SetAxisRotation(kPi / 2.0f, c.axis);
        EXPECT_TRUE(Near(q.RotateVector(c.from), c.to)) << "axis " << c.axis;
    }
    // Axis numbers run from 0 to 2; another number gives no rotation, whatever the angle.
    q.SetAxisRotation(1.0f, 3);
    EXPECT_TRUE(Near(q, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
}

TEST(QuaternionTest, RotateVectorAgreesWithTheRotationMatrix) {
    const Vector3 v{0.3f, -1.2f, 2.5f};
    for (const Quaternion& q : kRotations) {
        Matrix4 m;
        m.SetRotation(q);
        // Two separate computations of the same turn, directly from the quaternion and through the
        // matrix built from it.
        EXPECT_TRUE(Near(q.RotateVector(v), m.RotateVectorInto(v)));
    }
}

TEST(QuaternionTest, MakePositiveWKeepsTheRotation) {
    Quaternion q{-0.5f, 0.5f, 0.5f, 0.5f};
    q.MakePositiveW();
    EXPECT_TRUE(Near(q, {0.5f, -0.5f, -0.5f, -0.5f}, 0.0f));
    // A w of 0 is not negative, so nothing is flipped, even though x is.
    q = {0.0f, -1.0f, 0.0f, 0.0f};
    q.MakePositiveW();
    EXPECT_TRUE(Near(q, {0.0f, -1.0f, 0.0f, 0.0f}, 0.0f));
}

TEST(QuaternionTest, FromMatrixInvertsSetRotationOnEveryBranch) {
    for (const Quaternion& q : kRotations) {
        Matrix4 m;
        m.SetRotation(q);
        Quaternion back;
        back.FromMatrix(m);
        // Evens out the sign that a matrix cannot carry. This does nothing for the half turn with
        // w = 0, so there FromMatrix itself has to return a positive x.
        back.MakePositiveW();
        Quaternion expected = q;
        expected.MakePositiveW();
        EXPECT_TRUE(Near(back, expected));
    }
}

TEST(QuaternionTest, FromMatrixSpecialMatrices) {
    Matrix4 halfTurnY;  // 180 degrees about Y: trace -1, Y is the largest diagonal element
    halfTurnY.xAxis = {-1.0f, 0.0f, 0.0f, 0.0f};
    halfTurnY.zAxis = {0.0f, 0.0f, -1.0f, 0.0f};
    Quaternion q;
    q.FromMatrix(halfTurnY);
    EXPECT_TRUE(Near(q, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f));

    const Matrix4 zero{{}, {}, {}, {}};
    // Preset to another rotation, which shows that the identity for a zero matrix is stored by the
    // call and not left over.
    q.Set(0.5f, 0.5f, 0.5f, 0.5f);
    q.FromMatrix(zero);
    EXPECT_TRUE(Near(q, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));

    Matrix4 scaled;  // a uniformly scaled rotation still gives a unit quaternion
    scaled.SetRotation(kRotations[0]);
    scaled.ScaleAxes(3.0f, 3.0f, 3.0f);
    q.FromMatrix(scaled);
    // The squared length must be 1: the factor 3 on the axes must not pass into the quaternion.
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f);
}

TEST(QuaternionTest, EulerAnglesApplyXThenYThenZ) {
    EXPECT_TRUE(Near(Quaternion::FromEulerXYZ({kPi / 2.0f, 0.0f, 0.0f}), {kHalfRoot2, kHalfRoot2, 0.0f, 0.0f}));

    const Vector3 angles{0.4f, -1.1f, 2.3f};
    const Quaternion q = Quaternion::FromEulerXYZ(angles);
    Quaternion qx, qy, qz;
    qx.SetAxisRotation(angles.x, 0);
    qy.SetAxisRotation(angles.y, 1);
    qz.SetAxisRotation(angles.z, 2);
    const Vector3 v{1.0f, 2.0f, 3.0f};
    // The innermost turn happens first, so this chain spells out X, then Y, then Z about the fixed
    // axes.
    EXPECT_TRUE(Near(q.RotateVector(v), qz.RotateVector(qy.RotateVector(qx.RotateVector(v)))));
}

TEST(QuaternionTest, ToEulerXYZInvertsFromEulerXYZ) {
    // The same rotation can be written with several angle triples. These have a Y angle within a
    // quarter turn and X and Z within half a turn, which makes the way back unique.
    for (const Vector3 angles : {Vector3{0.1f, 0.2f, 0.3f}, Vector3{-2.5f, 1.2f, -3.0f}, Vector3{0, 0, 0}}) {
        EXPECT_TRUE(Near(Quaternion::ToEulerXYZ(Quaternion::FromEulerXYZ(angles)), angles, 2e-6f));
        Quaternion negated = Quaternion::FromEulerXYZ(angles);
        // All four parts change sign, which is the same rotation and must give the same angles.
        negated.Set(-negated.w, -negated.x, -negated.y, -negated.z);
        EXPECT_TRUE(Near(Quaternion::ToEulerXYZ(negated), angles, 2e-6f));
    }
    // A vector part a little longer than a unit quaternion allows stops at the largest angle.
    EXPECT_EQ(Quaternion::ToEulerXYZ({0.0f, 1.0000001f, 0.0f, 0.0f}).x, scx::kEulerLimit);
    // The limit holds on the negative side too, with the sign of the input kept.
    EXPECT_EQ(Quaternion::ToEulerXYZ({0.0f, -1.0000001f, 0.0f, 0.0f}).x, -scx::kEulerLimit);
}

TEST(QuaternionTest, AxisAngleAndTurnsAboutCoordinateAxes) {
    Quaternion q;
    // The axis has length 3 and is normalised, so the result equals that for a unit Z axis.
    q.SetAxisAngle(kPi / 2.0f, 0.0f, 0.0f, 3.0f);
    EXPECT_TRUE(Near(q, {kHalfRoot2, 0.0f, 0.0f, kHalfRoot2}));
    // The axis length is about 0.00005, too short to give a direction, so the result is the
    // identity instead of a division by nearly zero.
    q.SetAxisAngle(kPi / 2.0f, 0.00003f, 0.00003f, 0.00003f);
    EXPECT_TRUE(Near(q, Quaternion{}, 0.0f));

    Quaternion turned = kRotations[0];
    turned.RotateAboutAxis(0.7f, 1);
    Quaternion about;
    about.SetAxisRotation(0.7f, 1);
    Quaternion expected;
    // RotateAboutAxis puts the new turn on the right. The tolerance of 0 demands the very same
    // numbers as the written-out product.
    expected.Multiply(kRotations[0], about);
    EXPECT_TRUE(Near(turned, expected, 0.0f));
}

TEST(QuaternionTest, SlerpEndpointsAndMidpoint) {
    const Quaternion identity;
    // With w = 0 this is half a turn about Z, so halfway from the identity is the quarter turn
    // expected below.
    const Quaternion quarterZ{0.0f, 0.0f, 0.0f, 1.0f};
    const Quaternion a = kRotations[0];
    const Quaternion b = kRotations[3];
    Quaternion q;
    q.Slerp(0.0f, a, b);
    EXPECT_TRUE(Near(q, a));
    q.Slerp(1.0f, a, b);
    EXPECT_TRUE(Near(q, b));
    q.Slerp(0.5f, identity, quarterZ);
    EXPECT_TRUE(Near(q, {kHalfRoot2, 0.0f, 0.0f, kHalfRoot2}));

    // Constant angular speed: a quarter of the way is a quarter of the angle.
    Quaternion fullTurn;
    // 2 radians about Y, so a weight of 0.25 must give 0.5 radians about the same axis.
    fullTurn.SetAxisRotation(2.0f, 1);
    q.Slerp(0.25f, identity, fullTurn);
    Quaternion expected;
    expected.SetAxisRotation(0.5f, 1);
    EXPECT_TRUE(Near(q, expected));

    q = a;  // the result may alias an operand
    q.Slerp(1.0f, q, b);
    EXPECT_TRUE(Near(q, b));
}

TEST(QuaternionTest, SlerpTakesTheShorterArc) {
    const Quaternion a = kRotations[0];
    const Quaternion b = kRotations[3];
    // The same rotation as b with the opposite sign. One of the two calls has to flip its operand,
    // or it would travel the long way round.
    const Quaternion negatedB{-b.w, -b.x, -b.y, -b.z};
    Quaternion direct, flipped;
    direct.Slerp(0.3f, a, b);
    flipped.Slerp(0.3f, a, negatedB);
    EXPECT_TRUE(Near(direct, flipped));

    // Opposite quaternions are the same rotation: b is negated and the weights stay linear.
    Quaternion q;
    // Without the flip, equal weights would give 0.5 * 1 + 0.5 * -1 = 0, which is no rotation.
    q.Slerp(0.5f, Quaternion{}, {-1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Near(q, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
}

TEST(QuaternionTest, SlerpOfNearlyEqualQuaternionsIsLinear) {
    const Quaternion a{1.0f, 0.0f, 0.0f, 0.0f};
    const Quaternion b = UnitQuaternion(1.0f, 0.0f, 0.0f, 0.001f);  // 1 - cos ~ 5e-7
    Quaternion q;
    q.Slerp(0.5f, a, b);
    // Below the limit the weights are plain 0.5 and 0.5, so the result is the average computed in
    // double, with no normalising afterwards. The usual formula would divide by the sine of a tiny
    // angle here.
    EXPECT_EQ(q.w, float((double(a.w) + b.w) / 2.0));
    EXPECT_EQ(q.z, float(double(b.z) / 2.0));
    EXPECT_FALSE(std::isnan(q.w));
}

TEST(QuaternionTest, ToAxisAngle) {
    struct Case {
        Quaternion q;
        Vector3 axis;
        float angle;
    };
    // Without a usable vector part the axis falls back to Z with angle 0: 0.0004 squared is
    // 1.6e-7, below the limit. A negative w is turned round first, so the third case gives 90
    // degrees about -X and not 270 about X.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},
        {{1.0f, 0.0004f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},  // squared vector part below 1e-6
        {{-kHalfRoot2, kHalfRoot2, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, kPi / 2.0f},
        {{0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, kPi},
    };
    for (const Case& c : cases) {
        float angle = -1.0f;
        Vector3 axis;
        Quaternion::ToAxisAngle(c.q, &angle, &axis);
        EXPECT_TRUE(Near(axis, c.axis));
        EXPECT_NEAR(angle, c.angle, 1e-6f);
    }

    Quaternion q;
    q.SetAxisRotation(1.2f, 2);
    float angle = 0.0f;
    // The axis output is optional; the angle is stored without it.
    Quaternion::ToAxisAngle(q, &angle, nullptr);
    EXPECT_NEAR(angle, 1.2f, 1e-6f);
}

}  // namespace
