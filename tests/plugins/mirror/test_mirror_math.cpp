/*
 * Checks the matrix product, inverse and reflection, and the conversion between rotation matrices
 * and angle triples. Rotation builds the inputs through the host's FromAngles, so the conversions
 * are measured against the host's own angle convention, in radians. Where a result can be undone
 * or rebuilt, the tests do so and compare matrices instead of listing expected numbers. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "hvx_matrix.h"
#include "mirror_Angles.h"
#include "mirror_Matrix.h"
#include "support/expect_near.h"

namespace {

using namespace rigflip;

constexpr double kPi = std::numbers::pi;

// The default tolerance; calls with a third argument replace it, with 1e-5 where float products
// pile up rounding and 0 where the result must be exact.
constexpr testing_support::NearWithin ExpectNear{2e-6f};

Matrix3x4 Rotation(float h, float p, float b, Vector offset = {0, 0, 0}) {
    // The offset is set after the angles, so whatever FromAngles leaves there does not matter.
    hvx::Matrix3x4 m;
    hvx::Matrix3x4::FromAngles(&m, h, p, b);
    m.offset = offset;
    return m;
}

TEST(MirrorMatrix, InverseUndoesTheProductAndSingularAxesGiveTheIdentity) {
    const Matrix3x4 m = Rotation(0.3f, -0.7f, 2.1f, {1, -2, 3});
    Matrix3x4 scaled = m;
    // Doubling one axis makes the matrix more than a rotation: a plain transpose, which inverts a
    // rotation, would give 4 instead of 1 for that axis.
    scaled.xAxis = {m.xAxis.x * 2, m.xAxis.y * 2, m.xAxis.z * 2};
    ExpectNear(MultiplyMatrices(InvertMatrix(scaled), scaled), kIdentityMatrix, 1e-5f);
    ExpectNear(MultiplyMatrices(scaled, InvertMatrix(scaled)), kIdentityMatrix, 1e-5f);

    // The second and third vectors are parallel, so no inverse exists; the whole identity is
    // expected, with the offset dropped too.
    const Matrix3x4 flat{{5, 5, 5}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}};
    ExpectNear(InvertMatrix(flat), kIdentityMatrix, 0);
}

TEST(MirrorMatrix, ProductAppliesTheRightMatrixFirst) {
    // The two rotations do not commute, so exchanged operands would send p elsewhere.
    const Matrix3x4 a = Rotation(0.5f, 0, 0, {1, 0, 0});
    const Matrix3x4 b = Rotation(0, 0.4f, 0, {0, 2, 0});
    const Vector p{0.3f, -1, 2};
    ExpectNear(TransformPoint(MultiplyMatrices(a, b), p), TransformPoint(a, TransformPoint(b, p)), 1e-5f);
}

TEST(MirrorMatrix, ReflectionNegatesOneComponentAboutTheOrigin) {
    struct Case {
        Vector origin;
        int32_t axis;
        Vector offset;
    };
    const Matrix3x4 m = Rotation(0.2f, 0.1f, -0.4f, {3, 1, 0});
    // The mirrored offset component is twice the origin minus the old value: 2 * 1 - 3 = -1 on x,
    // 2 * 2 - 1 = 3 on y. The origin's other components play no part.
    const Case cases[] = {
        {{0, 0, 0}, 0, {-3, 1, 0}},
        {{1, 0, 0}, 0, {-1, 1, 0}},
        {{0, 2, 0}, 1, {3, 3, 0}},
        {{0, 0, -1}, 2, {3, 1, -2}},
        {{7, 7, 7}, 3, {3, 1, 0}},  // no mirror axis: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const Matrix3x4 r = ReflectMatrix(m, c.origin, c.axis);
        ExpectNear(r.offset, c.offset);
        Matrix3x4 expected = m;
        if (IsMirrorAxis(c.axis)) {
            // The axes are directions, so the origin does not affect them; one sign flips in each.
            for (Vector* v : {&expected.xAxis, &expected.yAxis, &expected.zAxis}) Component(*v, c.axis) *= -1;
        }
        expected.offset = c.offset;
        ExpectNear(r, expected, 0);
    }
}

TEST(MirrorAngles, AnglesRebuildTheRotationTheyWereReadFrom) {
    const float values[][3] = {{0.3f, 0.2f, 1.0f}, {4.0f, -1.2f, 5.5f}, {2.0f, 1.5f, 0.1f},
                               {1.0f, -0.3f, 3.0f}, {0, 0, 0},          {5.0f, 0.7f, 2.9f}};
    for (const auto& v : values) {
        // Different triples can describe one rotation, so the rebuilt matrices are compared, not
        // the angles.
        const Matrix3x4 m = Rotation(v[0], v[1], v[2]);
        const AngleTriple a = MatrixToAngles(m);
        ExpectNear(Rotation(static_cast<float>(a.h), static_cast<float>(a.p), static_cast<float>(a.b)), m, 1e-5f);
    }
}

TEST(MirrorAngles, ZAxisAlongYReadsPitchOfAQuarterTurn) {
    const AngleTriple up = MatrixAxesToAngles({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(up.h, 0);
    // With z along y, heading and bank turn about the same line: heading is fixed at 0 and bank
    // takes the whole turn. The expected pitch is rounded through float to allow exact comparison.
    EXPECT_EQ(up.p, static_cast<double>(static_cast<float>(kPi / 2)));
    EXPECT_NEAR(up.b, 3 * kPi / 2, 1e-6);
    const AngleTriple down = MatrixAxesToAngles({-1, 0, 0}, {0, 0, 0}, {0, -1, 0});
    EXPECT_EQ(down.p, -static_cast<double>(static_cast<float>(kPi / 2)));
    EXPECT_EQ(down.b, static_cast<double>(static_cast<float>(kPi)));
    const AngleTriple none = MatrixAxesToAngles({0, 0, 0}, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(none.b, kPi / 2);  // a zero x axis counts as the zero vector
}

TEST(MirrorAngles, WrapAngleNearKeepsTheAngleWithinHalfATurn) {
    struct Case {
        double reference, angle, wrapped;
    };
    const Case cases[] = {
        {0, 2 * kPi, 0}, {0, kPi, -kPi}, {0, -kPi, -kPi}, {1, 1 + 3 * kPi, 1 - kPi}, {0, -0.5, -0.5}, {10, 0, 4 * kPi},
    };
    for (const Case& c : cases) {
        double angle = c.angle;
        // Rewrites angle in place and returns its distance from the reference. The range includes
        // minus half a turn but not plus: pi becomes -pi. For reference 10, 0 moves up two turns
        // to about 12.57.
        const double d = WrapAngleNear(c.reference, angle);
        EXPECT_NEAR(angle, c.wrapped, 1e-9) << c.reference << " " << c.angle;
        EXPECT_NEAR(d, c.wrapped - c.reference, 1e-9);
    }
}

TEST(MirrorAngles, ClosestTriplePicksTheEquivalentNearerTheReference) {
    // Adding half a turn to h and b while p becomes pi - p gives the same rotation. Here that
    // moves h and b from 3 to about -0.14, nearer to zero.
    const AngleTriple a = ClosestAngleTriple({}, {3, 0, 3});
    EXPECT_NEAR(a.h, 3 + kPi - 2 * kPi, 1e-9);
    EXPECT_NEAR(a.p, -kPi, 1e-9);
    EXPECT_NEAR(a.b, 3 + kPi - 2 * kPi, 1e-9);
    const AngleTriple b = ClosestAngleTriple({}, {0.5, 0.2, 2 * kPi + 0.1});
    EXPECT_NEAR(b.h, 0.5, 1e-9);
    EXPECT_NEAR(b.p, 0.2, 1e-9);
    EXPECT_NEAR(b.b, 0.1, 1e-9);
}

// A reflection flips handedness, which no angles can express; negating x restores a proper
// rotation.
TEST(MirrorAngles, MirroredFrameKeepsYAndZAndTurnsTheReflectedXBack) {
    // An unrotated object mirrored on X in place gets no rotation.
    const Matrix3x4 reflected = ReflectMatrix(kIdentityMatrix, {0, 0, 0}, 0);
    const AngleTriple a = MirroredFrameAngles(reflected);
    ExpectNear(ToVector(a), {0, 0, 0}, 1e-6f);

    // Any frame: the rotation set has the reflected y and z axes and the negated reflected x axis.
    const Matrix3x4 m = Rotation(0.8f, -0.4f, 1.9f);
    for (int32_t axis = 0; axis < 3; ++axis) {
        const Matrix3x4 r = ReflectMatrix(m, {0, 0, 0}, axis);
        const AngleTriple t = MirroredFrameAngles(r);
        const Matrix3x4 set = Rotation(static_cast<float>(t.h), static_cast<float>(t.p), static_cast<float>(t.b));
        ExpectNear(set.xAxis, {-r.xAxis.x, -r.xAxis.y, -r.xAxis.z}, 1e-5f);
        ExpectNear(set.yAxis, r.yAxis, 1e-5f);
        ExpectNear(set.zAxis, r.zAxis, 1e-5f);
    }
}

}  // namespace
