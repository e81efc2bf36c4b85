/*
 * Checks a transform that holds a matrix, its inverse and a rotation with scale, each with a flag
 * telling whether it is current. Setting one form clears the flags of those that no longer match,
 * and the Update methods rebuild a form only when its flag is false. The translation is the
 * exception: it lives in the matrix and stays current even while the matrix flag is false. Tests
 * write the fields directly, so they must set the flags themselves where the case depends on them.
 */
#include <gtest/gtest.h>

#include "math_expect.h"
#include "scx/foundation/cached_transform.h"

namespace {

using math_expect::Compose;
using math_expect::Near;
using math_expect::UnitQuaternion;
using scx::CachedTransform;
using scx::kIdentityMatrix;
using scx::Matrix4;
using scx::Quaternion;
using scx::Vector3;

// Compares all three flags at once, since a change to one form usually has to alter the others.
void ExpectFlags(const CachedTransform& t, bool matrix, bool inverse, bool rotationScale) {
    EXPECT_EQ(t.matrixValid, matrix);
    EXPECT_EQ(t.inverseValid, inverse);
    EXPECT_EQ(t.rotationScaleValid, rotationScale);
}

TEST(CachedTransformTest, ConstructionAndResetGiveAValidIdentityMatrix) {
    CachedTransform t;
    ExpectFlags(t, true, false, false);
    EXPECT_TRUE(Near(t.matrix, kIdentityMatrix, 0.0f));

    // Every field and flag is moved away from its initial state, so Reset cannot pass by leaving
    // something alone.
    t.matrix = Compose({1, 2, 3}, Quaternion{0, 1, 0, 0}, {2, 2, 2});
    t.inverse = t.matrix;
    t.matrixValid = false;
    t.inverseValid = true;
    t.rotationScaleValid = true;
    t.Reset();
    ExpectFlags(t, true, false, false);
    EXPECT_TRUE(Near(t.matrix, kIdentityMatrix, 0.0f));
    EXPECT_TRUE(Near(t.inverse, kIdentityMatrix, 0.0f));
}

TEST(CachedTransformTest, SetRotationInvalidatesTheMatrix) {
    CachedTransform t;
    // The old translation, the scale of 2 and the stray w must all be gone afterwards: SetRotation
    // starts afresh and does not merge with the former matrix.
    t.matrix = Compose({1, 2, 3}, Quaternion{}, {2, 2, 2});
    t.matrix.xAxis.w = 5.0f;
    t.inverseValid = true;
    const Quaternion q = UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f);
    t.SetRotation(q);
    ExpectFlags(t, false, false, true);
    EXPECT_TRUE(Near(t.rotation, q, 0.0f));
    EXPECT_TRUE(Near(t.scale, {1, 1, 1}, 0.0f));
    EXPECT_TRUE(Near(t.matrix.translation, {0, 0, 0, 1}, 0.0f));
    EXPECT_EQ(t.matrix.xAxis.w, 0.0f);
}

TEST(CachedTransformTest, UpdateRotationScaleDecomposesOnce) {
    const Quaternion q = UnitQuaternion(0.1f, 0.2f, 0.3f, 0.9f);
    CachedTransform t;
    // The negative scale mirrors one axis, and the decomposition has to return the sign on z,
    // where it was put.
    t.matrix = Compose({1, 2, 3}, q, {2, 0.5f, -3});
    t.inverseValid = true;
    t.UpdateRotationScale();
    ExpectFlags(t, true, false, true);
    EXPECT_TRUE(Near(t.scale, {2, 0.5f, -3}, 1e-5f));
    Quaternion rotation = t.rotation;
    // A quaternion and its negation describe the same rotation, so the sign is settled before
    // comparing.
    rotation.MakePositiveW();
    EXPECT_TRUE(Near(rotation, q, 1e-5f));

    const Quaternion decomposed = t.rotation;
    // The matrix changes without its flags being touched, so a second decomposition would show up
    // as an identity rotation.
    t.matrix = kIdentityMatrix;
    t.inverseValid = true;
    t.UpdateRotationScale();  // already valid: nothing is recomputed or invalidated
    EXPECT_TRUE(Near(t.rotation, decomposed, 0.0f));
    ExpectFlags(t, true, true, true);
}

TEST(CachedTransformTest, UpdateRotationScaleOfASingularMatrixGivesTheDefaults) {
    CachedTransform t;
    // All three axes are zero, so no rotation or scale can be read from them; identity and a scale
    // of 1 are used, and the flag is still set.
    t.matrix = Matrix4{{}, {}, {}, {1, 2, 3, 1}};
    t.rotation = {0, 1, 0, 0};
    t.UpdateRotationScale();
    ExpectFlags(t, true, false, true);
    EXPECT_TRUE(Near(t.rotation, {1, 0, 0, 0}, 0.0f));
    EXPECT_TRUE(Near(t.scale, {1, 1, 1}, 0.0f));
}

TEST(CachedTransformTest, UpdateMatrixRebuildsTranslationRotationScale) {
    const Quaternion q = UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f);
    CachedTransform t;
    t.SetRotation(q);
    t.scale = {2, 3, -4};
    t.matrix.translation = {5, 6, 7, 1};  // kept current while the matrix is not valid
    t.UpdateMatrix();
    ExpectFlags(t, true, false, true);
    EXPECT_TRUE(Near(t.matrix, Compose({5, 6, 7}, q, {2, 3, -4}), 1e-6f));

    // The rotation is changed behind the flag's back; a rebuild would lose the turn by q.
    t.rotation.SetIdentity();
    t.UpdateMatrix();  // valid: left alone
    EXPECT_TRUE(Near(t.matrix, Compose({5, 6, 7}, q, {2, 3, -4}), 1e-6f));
}

TEST(CachedTransformTest, CopyTakesOnlyWhatIsValid) {
    CachedTransform source;
    source.SetRotation(UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f));
    source.matrix.translation = {1, 2, 3, 1};
    CachedTransform copy;
    // The copy starts with a matrix and an inverse of its own, to show that neither its flags nor
    // its translation survive.
    copy.matrix = Compose({9, 9, 9}, Quaternion{}, {5, 5, 5});
    copy.inverseValid = true;
    copy.CopyFrom(source);
    ExpectFlags(copy, false, false, true);
    EXPECT_TRUE(Near(copy.matrix.translation, {1, 2, 3, 1}, 0.0f));
    EXPECT_TRUE(Near(copy.rotation, source.rotation, 0.0f));
    copy.UpdateMatrix();
    source.UpdateMatrix();
    EXPECT_TRUE(Near(copy.matrix, source.matrix, 0.0f));

    CachedTransform matrixOnly;
    matrixOnly.matrix = Compose({4, 5, 6}, Quaternion{}, {2, 2, 2});
    // Now the source has only a matrix, so the copy must drop the rotation and scale flag it held.
    copy.CopyFrom(matrixOnly);
    ExpectFlags(copy, true, false, false);
    EXPECT_TRUE(Near(copy.matrix, matrixOnly.matrix, 0.0f));
}

TEST(CachedTransformTest, PointsGoThroughTheTransformAndBack) {
    const Quaternion q = UnitQuaternion(0.9f, 0.1f, -0.2f, 0.3f);
    CachedTransform t;
    t.matrix = Compose({5, 6, 7}, q, {2, 2, 2});
    const Vector3 p{1, -2, 3};
    const Vector3 moved = t.TransformPoint(p);
    EXPECT_TRUE(Near(moved, (Compose({5, 6, 7}, q, {2, 2, 2}).TransformVector4({1, -2, 3, 1})).XYZ(), 1e-5f));
    EXPECT_TRUE(Near(t.InverseTransformPoint(moved), p, 1e-5f));
    // The first inverse request computes the inverse and leaves it marked valid for later calls.
    EXPECT_TRUE(t.inverseValid);
    EXPECT_TRUE(Near(t.InverseTransformVector(t.TransformVector(p)), p, 1e-5f));
    EXPECT_TRUE(Near(t.InverseRotateScale(t.TransformVector(p)), p, 1e-5f));

    // Local moves go along the turned, scaled axes.
    t.TranslateLocal({1, 0, 0});
    EXPECT_FALSE(t.matrixValid);
    EXPECT_TRUE(Near(t.matrix.translation.XYZ(), {5 + 2 * q.RotateVector({1, 0, 0}).x,
                                                  6 + 2 * q.RotateVector({1, 0, 0}).y,
                                                  7 + 2 * q.RotateVector({1, 0, 0}).z},
                     1e-5f));
    t.RotateAboutAxis(0.5f, 2);
    Quaternion expected = q;
    expected.RotateAboutAxis(0.5f, 2);
    EXPECT_TRUE(Near(t.rotation, expected, 1e-6f));
    // A zero component gives 0 instead of infinity, while 2 gives 0.5 and -4 gives -0.25.
    EXPECT_TRUE(Near(Vector3{0, 2, -4}.Reciprocal(), {0, 0.5f, -0.25f}, 0.0f));
}

}  // namespace
