/*
 * Tests Matrix4 as four columns of four floats, from its setters and products to inversion and
 * splitting into translation, rotation and scale. Inputs come from a few builders: a counting
 * matrix that shows exactly which elements a call touched, dense matrices for products, and poses
 * built with Compose for round trips. Expected values are either written out or made by a second
 * route, such as a plain triple loop or recomposing the parts. A tolerance of 0 asks for exact
 * values, mostly where elements are only copied, kept or replaced by defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "math_expect.h"
#include "scx/foundation/matrix4.h"

namespace {

using math_expect::Compose;
using math_expect::Near;
using math_expect::UnitQuaternion;
using scx::kIdentityMatrix;
using scx::Matrix4;
using scx::Quaternion;
using scx::Vector3;
using scx::Vector4;

constexpr float kPi = std::numbers::pi_v<float>;

// Element i holds i + 1.
Matrix4 Counting() {
    Matrix4 m;
    // Column c, row r gets 4c + r + 1, so every element is different and a misplaced one can be
    // identified by its value.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m.At(r, c) = float(4 * c + r + 1);
    return m;
}

// A general, non-affine, invertible matrix.
Matrix4 General(float seed) {
    // The bottom row is filled as well and is not 0, 0, 0, 1, which is what separates a full
    // product from an affine one in the tests.
    Matrix4 m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m.At(r, c) = std::sin(seed + 1.7f * float(c) + 0.9f * float(r * r)) * 3.0f;
    return m;
}

// Reference product, row of a by column b. It sums in double and writes to a separate matrix, so
// neither float rounding in the sum nor aliasing affects the expected values.
Matrix4 NaiveProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a.At(r, k)) * b.At(k, c);
            out.At(r, c) = float(sum);
        }
    return out;
}

Matrix4 Translation(float x, float y, float z) {
    // A new Matrix4 is the identity, so only the last column needs to be set.
    Matrix4 m;
    m.translation = {x, y, z, 1.0f};
    return m;
}

// Composed affine matrices: non-uniform scale, mirrored (negative determinant), rotations on every branch.
struct Pose {
    // The three parts in the order in which Compose takes them; the scale acts first on a vector,
    // then the rotation, then the translation.
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale;
};
// The first rotation has a positive trace. In the others w is small, the trace is negative, and X,
// Y and Z in turn has the largest diagonal element. The last pose has one negative factor and so a
// negative determinant.
const Pose kPoses[] = {
    {{1.0f, 2.0f, 3.0f}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2.0f, 0.5f, 3.0f}},
    {{-4.0f, 0.0f, 9.0f}, UnitQuaternion(0.1f, 0.9f, 0.2f, -0.3f), {1.0f, 1.0f, 1.0f}},
    {{0.0f, -7.5f, 0.25f}, UnitQuaternion(0.1f, 0.2f, -0.9f, 0.3f), {0.01f, 40.0f, 2.0f}},
    {{3.0f, 3.0f, 3.0f}, UnitQuaternion(0.1f, 0.2f, 0.3f, 0.9f), {1.5f, 2.5f, -0.75f}},
};

// q and -q describe the same rotation, so both sides of a comparison pass through here to agree on
// a sign. The argument is a copy, and the caller's quaternion stays as it is.
Quaternion PositiveW(Quaternion q) {
    q.MakePositiveW();
    return q;
}

TEST(Matrix4Test, StorageIsFourColumnsOfFour) {
    const Matrix4 m = Counting();
    float elements[16];
    // Copying the raw bytes checks the memory layout itself: sixteen floats, column after column,
    // with no padding between them.
    std::memcpy(elements, &m, sizeof elements);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(elements[i], float(i + 1));
    EXPECT_EQ(m.At(1, 3), 14.0f);  // row 1 of the translation column
    EXPECT_EQ(m.translation.y, 14.0f);
    EXPECT_TRUE(Near(Matrix4{}, Matrix4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 0.0f));
}

TEST(Matrix4Test, IdentitySettersAgree) {
    void (Matrix4::*setters[])() = {&Matrix4::InitIdentity, &Matrix4::SetIdentity, &Matrix4::ResetToIdentity};
    for (auto setter : setters) {
        // Starting from a matrix with no element at its identity value except the first shows that
        // each setter writes the rest.
        Matrix4 m = Counting();
        (m.*setter)();
        EXPECT_TRUE(Near(m, kIdentityMatrix, 0.0f));
    }
}

TEST(Matrix4Test, ColumnSettersTouchOnlyTheirElements) {
    const Vector3 x{1, 2, 3}, y{4, 5, 6}, z{7, 8, 9}, t{10, 11, 12};
    const Vector4 x4{1, 2, 3, 91}, y4{4, 5, 6, 92}, z4{7, 8, 9, 93}, t4{10, 11, 12, 94};
    const Matrix4 affine{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}};

    Matrix4 m = Counting();
    // The w of the three axes becomes 0, while the translation column stays whole, including its w
    // of 16.
    m.SetAxes(x, y, z);
    EXPECT_TRUE(Near(m, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {13, 14, 15, 16}}, 0.0f));

    m = Counting();
    // The w values 91 to 94 must not arrive in the matrix; the bottom row is set to 0, 0, 0, 1
    // instead.
    m.SetColumns(x4, y4, z4, t4);
    EXPECT_TRUE(Near(m, affine, 0.0f));

    m = Counting();
    m.BuildFromColumns(x, y, z, t);
    EXPECT_TRUE(Near(m, affine, 0.0f));

    m = Counting();
    // Unlike SetColumns, this keeps the w values already in the matrix: 4, 8, 12 and 16 survive,
    // and 91 to 94 are ignored.
    m.SetColumnsXYZ(x4, y4, z4, t4);
    EXPECT_TRUE(Near(m, {{1, 2, 3, 4}, {4, 5, 6, 8}, {7, 8, 9, 12}, {10, 11, 12, 16}}, 0.0f));

    // Takes the upper three rows of the source and replaces its bottom row 4, 8, 12, 16 by 0, 0,
    // 0, 1.
    m.CopyAffine(Counting());
    EXPECT_TRUE(Near(m, {{1, 2, 3, 0}, {5, 6, 7, 0}, {9, 10, 11, 0}, {13, 14, 15, 1}}, 0.0f));

    m = Counting();
    // Only x, y and z of the last column are cleared; its w keeps the value 16.
    m.ClearTranslation();
    EXPECT_TRUE(Near(m, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 16}}, 0.0f));

    m = Counting();
    // Resets the bottom row alone, so the translation 13, 14, 15 stays and its w goes from 16 to
    // 1.
    m.ClearProjection();
    EXPECT_TRUE(Near(m, {{1, 2, 3, 0}, {5, 6, 7, 0}, {9, 10, 11, 0}, {13, 14, 15, 1}}, 0.0f));

    m = Counting();
    // A default quaternion is no rotation. The 3x3 part becomes the identity, while the bottom row
    // and the translation keep their counting values.
    m.SetRotation(Quaternion{});
    EXPECT_TRUE(Near(m, {{1, 0, 0, 4}, {0, 1, 0, 8}, {0, 0, 1, 12}, {13, 14, 15, 16}}, 0.0f));
}

TEST(Matrix4Test, SetRotationMatchesTheAxisRotation) {
    Quaternion q;
    // A quarter turn about Z takes X to Y and Y to -X, which are the first two columns expected
    // below.
    q.SetAxisRotation(kPi / 2.0f, 2);
    Matrix4 m;
    m.SetRotation(q);
    EXPECT_TRUE(Near(m, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1e-6f));
}

TEST(Matrix4Test, MultiplyIsTheFullProductAndMayAlias) {
    const Matrix4 a = General(0.3f);
    const Matrix4 b = General(1.9f);
    const Matrix4 expected = NaiveProduct(a, b);
    Matrix4 m;
    m.Multiply(a, b);
    EXPECT_TRUE(Near(m, expected, 1e-5f));

    // The result object is also the left operand, then the right one. A column written before all
    // reads from it are done would spoil the later sums.
    m = a;
    m.Multiply(m, b);
    EXPECT_TRUE(Near(m, expected, 1e-5f));
    m = b;
    m.Multiply(a, m);
    EXPECT_TRUE(Near(m, expected, 1e-5f));
}

TEST(Matrix4Test, AffineProductsWriteOnlyTheUpperRows) {
    const Matrix4 a = General(0.3f);
    const Matrix4 b = General(1.9f);
    const Matrix4 full = NaiveProduct(a, b);

    // Both forms must match the full product in the upper three rows and differ in the bottom one:
    // MultiplyAffine returns 0, 0, 0, 1 there, and MultiplyInPlace keeps the row that a already
    // had.
    const Matrix4 affine = a.MultiplyAffine(b);
    Matrix4 inPlace = a;
    inPlace.MultiplyInPlace(b);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(Near(affine.Column(c).XYZ(), full.Column(c).XYZ(), 1e-5f));
        EXPECT_TRUE(Near(inPlace.Column(c).XYZ(), full.Column(c).XYZ(), 1e-5f));
        EXPECT_EQ(affine.Column(c).w, c == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(inPlace.Column(c).w, a.Column(c).w);
    }
}

TEST(Matrix4Test, TransformingVectors) {
    const Matrix4 m = Counting();
    // For x this is 1*1 + 2*5 + 3*9 + 4*13 = 90. The w of the other three columns takes no part in
    // the result.
    const Vector4 v = m.TransformVector4({1.0f, 2.0f, 3.0f, 4.0f});
    // xyz = 1 X + 2 Y + 3 Z + 4 T; w is the X column's w times v.x.
    EXPECT_TRUE(Near(v, {90.0f, 100.0f, 110.0f, 4.0f}, 0.0f));
    // The same sum without the translation: 1*1 + 2*5 + 3*9 = 38 for x.
    EXPECT_TRUE(Near(m.RotateVectorInto({1.0f, 2.0f, 3.0f}), {38.0f, 44.0f, 50.0f}, 0.0f));
}

TEST(Matrix4Test, Determinants) {
    // Neighbouring columns differ by 4 in every row, so the columns are linearly dependent and the
    // determinant is zero.
    EXPECT_EQ(Counting().Determinant(), 0.0f);
    const Matrix4 pose = Compose(kPoses[3].translation, kPoses[3].rotation, kPoses[3].scale);
    // The determinant of a pose is the product of its factors, here -2.8125, since the rotation
    // contributes 1 and the translation nothing.
    EXPECT_NEAR(pose.Determinant3x3(), 1.5f * 2.5f * -0.75f, 1e-5f);
    EXPECT_NEAR(pose.Determinant(), 1.5f * 2.5f * -0.75f, 1e-5f);

    Matrix4 projective = pose;  // last row (0, 0, 0, 2): the determinant doubles, the 3x3 one stays
    projective.translation.w = 2.0f;
    EXPECT_NEAR(projective.Determinant(), 2.0f * 1.5f * 2.5f * -0.75f, 1e-5f);
    EXPECT_NEAR(projective.Determinant3x3(), 1.5f * 2.5f * -0.75f, 1e-5f);

    // Exchanging two rows of the identity flips the sign of its determinant. The 3x3 part has an
    // empty row here, so the -1 must come from the terms that use the fourth row and column.
    Matrix4 swapped;  // rows 0 and 3 exchanged
    swapped.xAxis = {0, 0, 0, 1};
    swapped.translation = {1, 0, 0, 0};
    EXPECT_EQ(swapped.Determinant(), -1.0f);
}

TEST(Matrix4Test, ThreeByThreeArithmeticLeavesTheRestIdentity) {
    const Matrix4 m = Counting();
    // The results start from an identity, so the translation 13, 14, 15 and the bottom row of the
    // operands do not come through.
    EXPECT_TRUE(Near(m.Add3x3(m), {{2, 4, 6, 0}, {10, 12, 14, 0}, {18, 20, 22, 0}, {0, 0, 0, 1}}, 0.0f));
    EXPECT_TRUE(Near(m.Scale3x3(0.5f), {{0.5f, 1, 1.5f, 0}, {2.5f, 3, 3.5f, 0}, {4.5f, 5, 5.5f, 0}, {0, 0, 0, 1}}, 0.0f));
}

TEST(Matrix4Test, TranslationsInParentAndLocalFrames) {
    Matrix4 m = Compose({1, 2, 3}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 3, 4});
    const Matrix4 start = m;
    // Moves along the parent axes, so the scale and rotation of the matrix do not matter: (1, 2,
    // 3) + (1, 0, -1) + (0, 1, 0) = (2, 3, 2).
    m.AddTranslation(1, 0, -1);
    m.AddTranslationVector({0, 1, 0});
    EXPECT_TRUE(Near(m.translation, {2, 3, 2, 1}, 1e-6f));

    m = start;
    m.TranslateLocal(1, 0, 0);
    m.TranslateLocalVector({0, 2, -1});
    // The two local moves add up to (1, 2, -1). Since they leave the axes alone, the new origin is
    // where the starting matrix puts that point; w = 1 makes it include the old translation.
    const Vector4 expected = start.TransformVector4({1, 2, -1, 1});
    EXPECT_TRUE(Near(m.translation.XYZ(), expected.XYZ(), 1e-5f));
    EXPECT_TRUE(Near(m.xAxis, start.xAxis, 0.0f));
}

TEST(Matrix4Test, LocalRotationsMultiplyOnTheRight) {
    const Matrix4 start = Compose({1, 2, 3}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 3, 4});
    // Pointers to the three methods, indexed like the axis argument of SetAxisRotation, so that
    // one loop covers them.
    void (Matrix4::*turns[3])(float) = {&Matrix4::RotateLocalX, &Matrix4::RotateLocalY, &Matrix4::RotateLocalZ};
    for (int axis = 0; axis < 3; ++axis) {
        Quaternion q;
        q.SetAxisRotation(0.7f, axis);
        Matrix4 r;
        r.SetRotation(q);
        Matrix4 expected;
        // The turn stands on the right of the matrix, so it happens in the local frame, before the
        // scale, and the translation is unchanged.
        expected.Multiply(start, r);
        Matrix4 m = start;
        (m.*turns[axis])(0.7f);
        EXPECT_TRUE(Near(m, expected, 1e-5f)) << "axis " << axis;
    }

    Matrix4 m;
    m.RotateLocalZ(kPi / 2.0f);
    EXPECT_TRUE(Near(m.xAxis, {0, 1, 0, 0}, 1e-7f));
    EXPECT_TRUE(Near(m.yAxis, {-1, 0, 0, 0}, 1e-7f));
}

TEST(Matrix4Test, AxisRotationsMultiplyOnTheLeft) {
    const Matrix4 start = Compose({1, 2, 3}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 3, 4});
    const Vector3 axis{1, -2, 2};  // length 3, normalised by the operation
    Quaternion q;
    // Half of the 0.8 angle goes into the quaternion, and the sine part is spread over the axis
    // divided by its length 3.
    q.Set(std::cos(0.4f), std::sin(0.4f) / 3.0f, -2.0f * std::sin(0.4f) / 3.0f, 2.0f * std::sin(0.4f) / 3.0f);
    Matrix4 r;
    r.SetRotation(q);
    Matrix4 expected;
    // With the turn on the left it happens in the parent frame, so the translation is turned about
    // the origin as well.
    expected.Multiply(r, start);

    Matrix4 m = start;
    m.RotateAxisAngle(axis, 0.8f);
    EXPECT_TRUE(Near(m, expected, 1e-5f));

    m = start;
    m.RotateAxisAngle({0.00005f, 0, 0}, 0.8f);  // too short: no rotation
    EXPECT_TRUE(Near(m, start, 0.0f));
}

TEST(Matrix4Test, RotationAboutAPoint) {
    Matrix4 m;
    // Half a turn about the Z line through (1, 0, 0): the origin lies at -1 from that point along
    // X and ends at +1 from it, which is (2, 0, 0).
    m.RotateAboutPoint(1, 0, 0, {0, 0, 1}, kPi);
    EXPECT_TRUE(Near(m.translation, {2, 0, 0, 1}, 1e-6f));
    EXPECT_TRUE(Near(m.xAxis, {-1, 0, 0, 0}, 1e-6f));

    // The pivot stays where it is.
    const Vector3 pivot{3, -1, 2};
    m = Compose({1, 2, 3}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 3, 4});
    const Matrix4 start = m;
    m.RotateAboutPivot(pivot, {1, 1, 0}, 1.3f);
    // Finds the coordinates of the pivot in the frame before the turn. Sending the same local
    // point through the turned matrix must give the pivot again.
    const Vector4 local = start.InvertAffine().TransformVector4({pivot.x, pivot.y, pivot.z, 1});
    EXPECT_TRUE(Near(m.TransformVector4({local.x, local.y, local.z, 1}).XYZ(), pivot, 1e-5f));
}

TEST(Matrix4Test, InvertAffine) {
    Matrix4 inverse = Translation(1, 2, 3).InvertAffine();
    EXPECT_TRUE(Near(inverse, Translation(-1, -2, -3), 0.0f));

    Matrix4 doubled;
    doubled.ScaleAxes(2, 2, 2);
    inverse = doubled.InvertAffine();
    EXPECT_TRUE(Near(inverse, {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}}, 0.0f));

    for (const Pose& pose : kPoses) {
        const Matrix4 m = Compose(pose.translation, pose.rotation, pose.scale);
        Matrix4 product;
        // The inverse is tried on both sides, including poses with unequal and negative factors,
        // since one that merely transposed the axes would pass for pure rotations alone.
        product.Multiply(m, m.InvertAffine());
        EXPECT_TRUE(Near(product, kIdentityMatrix, 1e-4f));
        product.Multiply(m.InvertAffine(), m);
        EXPECT_TRUE(Near(product, kIdentityMatrix, 1e-4f));
    }
}

TEST(Matrix4Test, InvertingASingularPartGivesTheIdentity) {
    Matrix4 tiny = Translation(5, 6, 7);
    tiny.ScaleAxes(1e-37f, 1, 1);
    // The determinant is about 1e-37, small but not zero as a float, so the identity below comes
    // from a threshold and not from a test for zero. The translation is dropped too.
    ASSERT_NE(tiny.Determinant3x3(), 0.0f);
    EXPECT_TRUE(Near(tiny.Invert3x3(), kIdentityMatrix, 0.0f));

    Matrix4 small = Translation(5, 6, 7);  // just above the threshold: a real inverse
    small.ScaleAxes(1e-35f, 1, 1);
    EXPECT_FLOAT_EQ(small.Invert3x3().xAxis.x, 1e35f);
    // Invert3x3 works on the axes only: the 5, 6, 7 is neither inverted nor kept.
    EXPECT_TRUE(Near(small.Invert3x3().translation, {0, 0, 0, 1}, 0.0f));
}

TEST(Matrix4Test, DecomposeSplitsComposedMatrices) {
    for (const Pose& pose : kPoses) {
        const Matrix4 m = Compose(pose.translation, pose.rotation, pose.scale);
        Vector3 translation, scale;
        Quaternion rotation;
        ASSERT_EQ(m.Decompose(&translation, &rotation, &scale), scx::ResultOk);
        EXPECT_TRUE(Near(translation, pose.translation, 0.0f));
        EXPECT_TRUE(Near(scale, pose.scale, 1e-4f));
        // The sign of the quaternion is not fixed by the matrix, so it is evened out before
        // comparing.
        EXPECT_TRUE(Near(PositiveW(rotation), PositiveW(pose.rotation), 1e-5f));
    }
}

TEST(Matrix4Test, DecomposeOfAScaledMirror) {
    const Matrix4 m{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -4, 0}, {1, 2, 3, 1}};
    Vector3 translation, scale;
    // All zero, which is no rotation at all, so the identity checked below must have been written
    // by the call.
    Quaternion rotation{0, 0, 0, 0};
    EXPECT_EQ(m.Decompose(&translation, &rotation, &scale), scx::ResultOk);
    EXPECT_TRUE(Near(translation, {1, 2, 3}, 0.0f));
    EXPECT_TRUE(Near(scale, {2, 3, -4}, 0.0f));
    EXPECT_TRUE(Near(rotation, {1, 0, 0, 0}, 0.0f));

    // A mirror along X is given back as a rotation with a negative Z scale; recomposing restores it.
    const Matrix4 mirroredX = Compose({0, 1, 0}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {-2, 1, 3});
    ASSERT_EQ(mirroredX.Decompose(&translation, &rotation, &scale), scx::ResultOk);
    // Mirroring X is the same as mirroring Z combined with half a turn about Y. The matrix cannot
    // tell the two apart, so the factors differ from those passed in and only the recomposed
    // matrix can be compared.
    EXPECT_LT(scale.z, 0.0f);
    EXPECT_TRUE(Near(Compose(translation, rotation, scale), mirroredX, 1e-5f));

    // Each result is optional, and the return code is the same with none of them asked for.
    EXPECT_EQ(m.Decompose(nullptr, nullptr, nullptr), scx::ResultOk);
}

TEST(Matrix4Test, DecomposeOfASingularMatrixStoresTheDefaults) {
    // The columns are given one by one because a plain Matrix4{} would be the identity.
    const Matrix4 zero{{}, {}, {}, {}};
    // Filled with other values beforehand, which shows that the failing call stores no
    // translation, no rotation and a scale of 1 rather than leaving the outputs alone.
    Vector3 translation{9, 9, 9}, scale{9, 9, 9};
    Quaternion rotation{0, 9, 9, 9};
    EXPECT_EQ(zero.Decompose(&translation, &rotation, &scale), scx::ResultOutOfRange);
    EXPECT_TRUE(Near(translation, {0, 0, 0}, 0.0f));
    EXPECT_TRUE(Near(rotation, {1, 0, 0, 0}, 0.0f));
    EXPECT_TRUE(Near(scale, {1, 1, 1}, 0.0f));

    Matrix4 notANumber;
    // Comparisons with a NaN are false, so a bare "smaller than the limit" check would let this
    // matrix pass.
    notANumber.xAxis.x = std::nanf("");
    EXPECT_EQ(notANumber.Decompose(nullptr, &rotation, nullptr), scx::ResultOutOfRange);
}

TEST(Matrix4Test, DecomposeOrthogonalSnapsFactorsAndUnmirrors) {
    const Quaternion q = UnitQuaternion(0.1f, 0.2f, -0.9f, 0.3f);
    // 1.00005 and 0.99995 lie close enough to 1 to be snapped to exactly 1; the factor 2 is only
    // held to a tolerance.
    Matrix4 m = Compose({4, 5, 6}, q, {1.00005f, 2.0f, -0.99995f});
    Vector3 translation, scale;
    // Starts with the counting values, so the comparison with a fresh rotation matrix also proves
    // that the last column and bottom row were overwritten.
    Matrix4 rotation = Counting();
    ASSERT_TRUE(m.DecomposeOrthogonal(&translation, &rotation, &scale));
    EXPECT_TRUE(Near(translation, {4, 5, 6}, 0.0f));
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_NEAR(scale.y, 2.0f, 1e-5f);
    EXPECT_EQ(scale.z, -1.0f);  // mirrored: the Z factor and axis are negated, then snapped
    Matrix4 expected;
    expected.SetRotation(q);
    EXPECT_TRUE(Near(rotation, expected, 1e-5f));

    float sx = 0, sy = 0, sz = 0;
    // Must give the same factors bit for bit, including the snapping and the negative Z.
    ASSERT_TRUE(m.GetScale(&sx, &sy, &sz));
    EXPECT_EQ(sx, scale.x);
    EXPECT_EQ(sy, scale.y);
    EXPECT_EQ(sz, scale.z);
}

TEST(Matrix4Test, SingularMatricesDoNotDecomposeOrthogonally) {
    Matrix4 flat = Translation(1, 2, 3);
    flat.ScaleAxes(1, 0, 1);
    const Matrix4 start = flat;
    Vector3 scale{7, 7, 7};
    // On failure the outputs keep their old values here, in contrast to Decompose, which stores
    // defaults.
    EXPECT_FALSE(flat.DecomposeOrthogonal(nullptr, nullptr, &scale));
    EXPECT_TRUE(Near(scale, {7, 7, 7}, 0.0f));
    float sx = 7;
    EXPECT_FALSE(flat.GetScale(&sx, nullptr, nullptr));
    EXPECT_EQ(sx, 7.0f);
    // A matrix with a zero factor has lost an axis direction, so there is no rotation to restore
    // and it is left exactly as it was.
    EXPECT_FALSE(flat.RemoveScale());
    EXPECT_TRUE(Near(flat, start, 0.0f));
}

TEST(Matrix4Test, RemoveScaleLeavesTheRotation) {
    for (const Pose& pose : kPoses) {
        Matrix4 m = Compose(pose.translation, pose.rotation, pose.scale);
        // The expected factors are all +1 even for the mirrored last pose, so RemoveScale takes
        // out the mirror together with the sizes.
        ASSERT_TRUE(m.RemoveScale());
        EXPECT_TRUE(Near(m, Compose(pose.translation, pose.rotation, {1, 1, 1}), 1e-5f));
    }
}

TEST(Matrix4Test, SetScaleReplacesTheFactors) {
    const Pose& pose = kPoses[0];
    Matrix4 m = Compose(pose.translation, pose.rotation, pose.scale);
    EXPECT_EQ(m.SetScale(0.5f, 5.0f, 1.0f), scx::ResultOk);
    EXPECT_TRUE(Near(m, Compose(pose.translation, pose.rotation, {0.5f, 5.0f, 1.0f}), 1e-5f));
    // This time all three factors are above 1. They again replace the present ones instead of
    // multiplying them: Y goes from 5 to 4, not to 20.
    EXPECT_EQ(m.SetScale(3.0f, 4.0f, 5.0f), scx::ResultOk);
    EXPECT_TRUE(Near(m, Compose(pose.translation, pose.rotation, {3.0f, 4.0f, 5.0f}), 1e-5f));
}

TEST(Matrix4Test, SetScaleRefusesFactorsThatCollapseAnAxis) {
    const Matrix4 start = Compose({1, 2, 3}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 3, 4});
    Matrix4 m = start;
    // One factor near zero is enough to refuse the call, and no axis is changed, not even those
    // with a usable factor.
    EXPECT_EQ(m.SetScale(0.00005f, 1.0f, 1.0f), scx::ResultOutOfRange);
    EXPECT_TRUE(Near(m, start, 0.0f));

    Matrix4 flat = Translation(1, 2, 3);  // singular: shrinking is refused, growing only multiplies
    flat.ScaleAxes(2, 0, 1);
    m = flat;
    EXPECT_EQ(m.SetScale(1.0f, 2.0f, 2.0f), scx::ResultOutOfRange);
    EXPECT_TRUE(Near(m, flat, 0.0f));
    EXPECT_EQ(m.SetScale(2.0f, 2.0f, 2.0f), scx::ResultOk);
    // The old factor 2 could not be removed first, so it is multiplied by the new one: 2 * 2 = 4.
    EXPECT_TRUE(Near(m.xAxis, {4, 0, 0, 0}, 0.0f));
}

TEST(Matrix4Test, DecomposeShearRecomposesExactly) {
    Matrix4 sheared = Compose({1, -2, 0.5f}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 0.5f, 3});
    sheared.yAxis = sheared.yAxis.Add(sheared.xAxis.Divide(3.0f));
    // Uses the Y axis as already sheared by the line before, so Z picks up a part of X through Y
    // as well; swapping the two lines would give a different matrix.
    sheared.zAxis = sheared.zAxis.Add(sheared.xAxis.Divide(-2.0f)).Add(sheared.yAxis.Divide(4.0f));
    Matrix4 mirrored = sheared;
    // Turning one axis round makes the determinant negative. The loop still expects r to have
    // determinant +1, so the mirror has to end up in the scale.
    mirrored.zAxis = mirrored.zAxis.Negate();

    for (const Matrix4& m : {sheared, mirrored}) {
        Vector3 translation, scale;
        Matrix4 a, b, r;
        ASSERT_TRUE(m.DecomposeShear(&translation, &a, &b, &r, &scale));
        EXPECT_NEAR(r.Determinant3x3(), 1.0f, 1e-5f);
        Matrix4 rebuilt = Translation(translation.x, translation.y, translation.z);
        // The parts go back in a fixed order from left to right: translation, a, b, r and finally
        // the scale on the axes. Matrix products do not commute, so another order would not
        // rebuild m. Each step relies on Multiply accepting its own result as an operand.
        rebuilt.Multiply(rebuilt, a);
        rebuilt.Multiply(rebuilt, b);
        rebuilt.Multiply(rebuilt, r);
        rebuilt.ScaleAxes(scale.x, scale.y, scale.z);
        EXPECT_TRUE(Near(rebuilt, m, 1e-5f));
    }
    const Matrix4 zero{{}, {}, {}, {}};
    EXPECT_FALSE(zero.DecomposeShear(nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(Matrix4Test, RecomposeRemovesNoiseOnly) {
    Matrix4 m = Translation(1, 2, 3);
    // A factor of 1.00005 counts as noise and is snapped, so the result is compared with the plain
    // translation at tolerance 0.
    m.ScaleAxes(1.00005f, 1.00005f, 1.00005f);
    m.Recompose();
    EXPECT_TRUE(Near(m, Translation(1, 2, 3), 0.0f));

    // A shear of 0.5 is far above the tolerance and must survive, although the matrix is taken
    // apart and rebuilt.
    const Matrix4 shearedY{{1, 0, 0, 0}, {0.5f, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m = shearedY;
    m.Recompose();
    EXPECT_TRUE(Near(m, shearedY, 1e-7f));

    m = {{1, 0, 0, 0}, {0.00001f, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};  // a shear within tolerance is dropped
    m.Recompose();
    EXPECT_TRUE(Near(m, Translation(4, 5, 6), 0.0f));

    for (const Pose& pose : kPoses) {
        const Matrix4 start = Compose(pose.translation, pose.rotation, pose.scale);
        m = start;
        m.Recompose();
        EXPECT_TRUE(Near(m, start, 1e-5f));
    }
}

TEST(Matrix4Test, RecomposeLeavesASingularMatrixAlone) {
    // The zero Y factor makes the matrix impossible to split, and Recompose, which returns
    // nothing, then keeps every element.
    Matrix4 flat = Compose({1, 2, 3}, UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f), {2, 0, 1});
    const Matrix4 start = flat;
    flat.Recompose();
    EXPECT_TRUE(Near(flat, start, 0.0f));
}

}  // namespace
