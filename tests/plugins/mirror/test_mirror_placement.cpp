/*
 * Checks how a mirrored copy is placed, which origin the mirror uses and when a direction option
 * changes sign. MirroredLocalValues turns a source's global matrix into position, rotation and
 * scale relative to the copy's parent. LocalMatrix turns such values back into a matrix, which
 * lets the chain test use each finished copy as the parent of the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hvx_matrix.h"
#include "mirror_Placement.h"
#include "support/expect_near.h"

namespace {

using namespace rigflip;

constexpr testing_support::NearWithin ExpectNear{1e-5f};

Vector Negated(const Vector& v) { return {-v.x, -v.y, -v.z}; }

// The host's local matrix of position, rotation angles and scale.
Matrix3x4 LocalMatrix(const LocalValues& values) {
    hvx::Matrix3x4 m;
    hvx::Matrix3x4::FromAngles(&m, values.rotation.x, values.rotation.y, values.rotation.z);
    m.offset = values.position;
    // Scale multiplies whole axis vectors after the rotation, so it acts along the object's own
    // axes and leaves the offset alone.
    m.xAxis = {m.xAxis.x * values.scale.x, m.xAxis.y * values.scale.x, m.xAxis.z * values.scale.x};
    m.yAxis = {m.yAxis.x * values.scale.y, m.yAxis.y * values.scale.y, m.yAxis.z * values.scale.y};
    m.zAxis = {m.zAxis.x * values.scale.z, m.zAxis.y * values.scale.z, m.zAxis.z * values.scale.z};
    return m;
}

Matrix3x4 Translation(const Vector& offset) {
    Matrix3x4 m = kIdentityMatrix;
    m.offset = offset;
    return m;
}

TEST(MirrorPlacement, SingleObjectsLandAtTheirReflection) {
    struct Case {
        Vector offset;
        Vector origin;
        Vector position;
    };
    const Case cases[] = {
        {{3, 1, 0}, {0, 0, 0}, {-3, 1, 0}},  // about the world origin
        {{3, 1, 0}, {3, 1, 0}, {3, 1, 0}},   // about its own offset: in place
        {{3, 1, 0}, {1, 5, 5}, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        const LocalValues values = MirroredLocalValues(Translation(c.offset), kIdentityMatrix, c.origin, 0);
        ExpectNear(values.position, c.position);
        ExpectNear(values.rotation, {0, 0, 0});  // the reflected x axis is turned back
        ExpectNear(values.scale, {1, 1, 1});
    }
    // Under a parent the values are relative to the parent's frame.
    const LocalValues under = MirroredLocalValues(Translation({3, 1, 0}), Translation({-1, 0, 0}), {0, 0, 0}, 0);
    // The reflection lies at x = -3 and the parent at x = -1, so the local value is -3 - (-1) =
    // -2.
    ExpectNear(under.position, {-2, 1, 0});
}

TEST(MirrorPlacement, ABoneChainMirroredLinkByLinkRebuildsTheReflectedChain) {
    const std::vector<LocalValues> chain{
        {{2, 0.5f, 0}, {0.4f, 0.2f, 0.1f}, {1, 1, 1}},
        {{0, 0, 1.5f}, {-0.3f, 0.5f, 0}, {1, 1, 1}},
        {{0, 0, 1.2f}, {0.2f, -0.1f, 0.7f}, {1, 1, 1}},
    };
    const Matrix3x4 holder = Translation({0.5f, 0, -1});  // the parent of the chain and of its copy
    for (int32_t axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const Vector origin{0.25f, -0.5f, 1};
        Matrix3x4 sourceGlobal = holder;
        Matrix3x4 copyParent = holder;
        for (const LocalValues& link : chain) {
            // The order matters: the source matrix must already include this link, while
            // copyParent must still stand for the parent of the link's copy. It takes in the new
            // link only after the mirrored values are computed, so an error in one link carries on
            // to the links below it.
            sourceGlobal = MultiplyMatrices(sourceGlobal, LocalMatrix(link));
            const LocalValues mirrored = MirroredLocalValues(sourceGlobal, copyParent, origin, axis);
            copyParent = MultiplyMatrices(copyParent, LocalMatrix(mirrored));
            const Matrix3x4 reflected = ReflectMatrix(sourceGlobal, origin, axis);
            ExpectNear(copyParent.offset, reflected.offset);
            // Only x is turned back. This keeps the frame a proper rotation, so the scale can stay
            // at 1 instead of going negative.
            ExpectNear(copyParent.xAxis, Negated(reflected.xAxis));
            ExpectNear(copyParent.yAxis, reflected.yAxis);
            ExpectNear(copyParent.zAxis, reflected.zAxis);
            ExpectNear(mirrored.scale, {1, 1, 1});
        }
    }
}

TEST(MirrorPlacement, OriginFollowsTheChosenMode) {
    const Matrix3x4 object = Translation({3, 1, 0});
    const Matrix3x4 parent = Translation({1, 1, 1});
    const Matrix3x4 root = Translation({-2, 0, 4});
    const Vector previous{9, 9, 9};
    struct Case {
        int32_t mode;
        bool hasParent;
        Vector origin;
    };
    // Mode 0 takes the object and mode 3 the world origin. Without a parent, mode 1 falls back to
    // the world origin but mode 2 to the object itself. The other numbers tried, 4 and -1, keep
    // the previous origin.
    const Case cases[] = {
        {0, true, {3, 1, 0}},  {1, true, {1, 1, 1}},  {1, false, {0, 0, 0}}, {2, true, {-2, 0, 4}},
        {2, false, {3, 1, 0}}, {3, true, {0, 0, 0}},  {4, true, {9, 9, 9}},  {-1, false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A missing parent or root is passed as null.
        ExpectNear(MirrorOrigin(c.mode, object, c.hasParent ? &parent : nullptr, c.hasParent ? &root : nullptr,
                                previous),
                   c.origin, 0);
    }
}

TEST(MirrorPlacement, DirectionOptionSwapsWhenTheAxisTurnsAwayFromTheTarget) {
    struct Case {
        int32_t option;
        Vector sourceTarget;
        Vector copyTarget;
        int32_t mirrored;
    };
    // With +x, a target at x = 1 lies ahead and its copy at x = -1 behind, so the option swaps; a
    // copy at x = 2 is still ahead and keeps it. Zero on both sides keeps the option, while zero
    // followed by a negative value swaps it. The last row expects 10045 back unchanged although
    // the target changes sides.
    const Case cases[] = {
        {kAxisPlusX, {1, 0, 0}, {-1, 0, 0}, kAxisMinusX},
        {kAxisMinusX, {1, 0, 0}, {-1, 0, 0}, kAxisPlusX},
        {kAxisPlusY, {0, 1, 0}, {0, -1, 0}, kAxisMinusY},
        {kAxisMinusY, {0, 1, 0}, {0, -1, 0}, kAxisPlusY},
        {kAxisPlusX, {1, 0, 0}, {2, 0, 0}, kAxisPlusX},  // still facing it
        {kAxisPlusY, {1, 0, 0}, {-1, 0, 0}, kAxisPlusY},  // across: both zero
        {kAxisPlusX, {0, 0, 0}, {-1, 0, 0}, kAxisMinusX}, // target on the object: zero, then away
        {10045, {1, 0, 0}, {-1, 0, 0}, 10045},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MirroredDirectionOption(c.option, kIdentityMatrix, c.sourceTarget, kIdentityMatrix, c.copyTarget),
                  c.mirrored)
            << c.option;
    }
}

}  // namespace
