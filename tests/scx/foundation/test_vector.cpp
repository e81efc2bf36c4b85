/*
 * Pins down the arithmetic of the vector types and the reset values of a transform record against
 * results worked out by hand. Most inputs are small numbers that floats hold exactly, so those
 * checks pass a tolerance of 0 to Near and accept no rounding. The Vector4 tests also fix what
 * happens to w, which differs from one operation to another.
 */
#include <gtest/gtest.h>

#include "math_expect.h"
#include "scx/foundation/matrix4.h"
#include "scx/foundation/transform_record.h"
#include "scx/foundation/vector.h"

namespace {

using math_expect::Near;
using scx::Vector3;
using scx::Vector4;

TEST(Vector3Test, NormalizeTreatsLengthsBelowTheToleranceAsZero) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    // The first and last rows bracket the tolerance: a length of 0.00005 gives the zero vector,
    // while 0.0002 is scaled to unit length. The third has length 5, hence 3/5 and 4/5.
    const Case cases[] = {
        {{0.00005f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -0.0002f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vector3 v = c.input;
        v.Normalize();
        EXPECT_TRUE(Near(v, c.expected, 1e-7f));
    }
}

TEST(Vector3Test, IsNearIsStrictOnEveryComponent) {
    const Vector3 base{1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(base.IsNear({1.00009f, 2.0f, 3.0f}));
    // The float nearest to 1.0001 lies slightly above it, so the difference is just over 0.0001,
    // while 0.00009 above still passes.
    EXPECT_FALSE(base.IsNear({1.0001f, 2.0f, 3.0f}));
    EXPECT_FALSE(base.IsNear({1.0f, 2.0f - 0.0002f, 3.0f}));
    EXPECT_FALSE(base.IsNear({1.0f, 2.0f, 3.0002f}));
    EXPECT_TRUE(base.IsNear(base));
}

TEST(Vector3Test, ArithmeticMatchesItsDefinition) {
    Vector3 v{2.0f, 4.0f, 6.0f};
    const float two = 2.0f;
    v.Divide(&two);
    EXPECT_TRUE(Near(v, {1.0f, 2.0f, 3.0f}, 0.0f));
    v.ScaleInPlace(&two);
    // Scale changes v as well as returning the result: (2, 4, 6) becomes (1, 2, 3), and the sum
    // below starts from there.
    EXPECT_TRUE(Near(v.Scale(0.5f), {1.0f, 2.0f, 3.0f}, 0.0f));
    v.AddInPlace({1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(Near(v, {2.0f, 3.0f, 4.0f}, 0.0f));
    EXPECT_EQ(v.Dot({1.0f, -1.0f, 0.5f}), 1.0f);
    EXPECT_EQ(Vector3().Construct(2.0f, 3.0f, 6.0f).Length(), 7.0f);
}

TEST(Vector3Test, LerpEndsAtItsOperands) {
    const Vector3 a{1.0f, -2.0f, 3.0f};
    const Vector3 b{5.0f, 2.0f, -1.0f};
    EXPECT_TRUE(Near(Vector3::Lerp(0.0f, a, b), a, 0.0f));
    EXPECT_TRUE(Near(Vector3::Lerp(1.0f, a, b), b, 0.0f));
    // Each component is a + t * (b - a), so x is 1 + 0.25 * 4 = 2.
    EXPECT_TRUE(Near(Vector3::Lerp(0.25f, a, b), {2.0f, -1.0f, 2.0f}, 0.0f));
    EXPECT_TRUE(Near(Vector3::Lerp(2.0f, a, b), {9.0f, 6.0f, -5.0f}, 0.0f));  // no clamping
}

TEST(Vector4Test, XyzOperationsCarryTheLeftW) {
    const Vector4 a{1.0f, 2.0f, 3.0f, 7.0f};
    const Vector4 b{4.0f, 5.0f, 6.0f, 9.0f};
    EXPECT_TRUE(Near(a.Add(b), {5.0f, 7.0f, 9.0f, 7.0f}, 0.0f));
    EXPECT_TRUE(Near(a.Subtract(b), {-3.0f, -3.0f, -3.0f, 7.0f}, 0.0f));
    EXPECT_TRUE(Near(a.Negate(), {-1.0f, -2.0f, -3.0f, 7.0f}, 0.0f));
    EXPECT_TRUE(Near(a.Divide(2.0f), {0.5f, 1.0f, 1.5f, 7.0f}, 0.0f));
    const float two = 2.0f;
    // Scaling by pointer is the exception here: it multiplies w too, 7 to 14.
    EXPECT_TRUE(Near(a.Scale(&two), {2.0f, 4.0f, 6.0f, 14.0f}, 0.0f));
}

TEST(Vector4Test, CrossIsRightHandedWithWOne) {
    const Vector4 x{1.0f, 0.0f, 0.0f, 5.0f};
    const Vector4 y{0.0f, 1.0f, 0.0f, 5.0f};
    // The result's w is 1 whatever the operands hold, 5 here and 0 in the last case.
    EXPECT_TRUE(Near(x.Cross(y), {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f));
    EXPECT_TRUE(Near(y.Cross(x), {0.0f, 0.0f, -1.0f, 1.0f}, 0.0f));
    EXPECT_TRUE(Near(Vector4{1.0f, 2.0f, 3.0f, 0.0f}.Cross({4.0f, 5.0f, 6.0f, 0.0f}), {-3.0f, 6.0f, -3.0f, 1.0f}, 0.0f));
}

TEST(Vector4Test, OuterProductColumnsAreScaledCopies) {
    const Vector4 a{1.0f, 2.0f, 3.0f, 9.0f};
    const scx::Matrix4 m = a.OuterProduct({2.0f, -1.0f, 0.5f, 9.0f});
    // Column x is a's xyz times the argument's x, 2 * (1, 2, 3); neither w of 9 enters, and the
    // column's own w is 0.
    EXPECT_TRUE(Near(m.xAxis, {2.0f, 4.0f, 6.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(m.yAxis, {-1.0f, -2.0f, -3.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(m.zAxis, {0.5f, 1.0f, 1.5f, 0.0f}, 0.0f));
}

TEST(TransformRecordTest, ResetGivesTheRestPose) {
    scx::TransformRecord record{{1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}};
    record.Reset();
    EXPECT_TRUE(Near(record.translation, {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(record.rotation, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(record.scale, {1.0f, 1.0f, 1.0f}, 0.0f));
}

}  // namespace
