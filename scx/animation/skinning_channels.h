#pragma once
// The numbered settings of a skinning system: 47 bool, 8 integer and 20 float channels.

#include <cstdint>

namespace scx {

namespace bool_channel {
enum : int32_t {
    kShowBones = 0,
    kShowBoneLabels = 1,
    kShowBoneOffsets = 2,
    kShowGrid = 3,
    kShowAxes = 4,
    kShowBoneAxes = 5,
    kShowJointRings = 6,
    kShowJointTubes = 7,
    kShowJointLimits = 8,
    kShowSelectedWeights = 9,
    kShowWeightColors = 10,
    kShowBoneTargets = 11,
    kShowLinkBones = 12,
    kClearPackedWeights = 13,
    kShowNormals = 14,
    kApplyIK = 15,
    kIKLimitStep = 16,
    kReferencePose = 17,
    kLockRootPosition = 18,
    kExtractRootPosition = 19,
    kExtractRootRotation = 20,
    kSkipDeform = 21,
    kNormalizeNormals = 22,
    kIKFromCurrentPose = 23,
    kTimingUpdated = 24,  // read-only; reading clears it
    kActiveVerticesOnly = 25,
    kKeepRootPositionX = 26,  // and Y, Z at 27, 28
    kKeepRootRotationX = 29,  // and Y, Z at 30, 31
    kKeepRootScaleX = 32,     // and Y, Z at 33, 34
    kBlendByTime = 35,
    kRebuildBoneTable = 36,
    kCreateBoneLinks = 37,
    kRegenerateWeights = 38,
    kRemoveRogueWeights = 39,
    kSmoothWeights = 40,
    kKeepWeightList = 42,
    kSelectedBoneCalcJoints = 43,
    kSelectedBoneLinks = 44,
    kSelectTipJoint = 45,
    kSelectedBoneRegenerate = 46,
    kCount = 47,
};
}  // namespace bool_channel

namespace integer_channel {
enum : int32_t {
    kSelectedBone = 0,
    kBoneCount = 1,  // read-only
    kLinksPerBone = 2,
    kDrawMesh = 3,
    kIKIterations = 6,
    kSelectedBoneLinkCount = 7,
    kCount = 8,
};

// The counts that size the skinning's work: link bones made per bone (each a bone of the skeleton)
// and solver passes per frame. Values from outside (a motion's name) reach them, so they are
// bounded: a channel refuses a count outside 0 to its most.
inline constexpr int32_t kMostLinkBones = 64;
inline constexpr int32_t kMostSolverPasses = 100;
constexpr bool CountFits(int32_t channel, int32_t value) {
    if (channel == kLinksPerBone || channel == kSelectedBoneLinkCount) return value >= 0 && value <= kMostLinkBones;
    if (channel == kIKIterations) return value >= 0 && value <= kMostSolverPasses;
    return true;
}
}  // namespace integer_channel

namespace float_channel {
enum : int32_t {
    kTime = 0,
    kMotionStart = 1,
    kMotionEnd = 2,
    kBoneMarkerRatio = 3,
    kBoneMarkerMax = 4,
    kGridSpacing = 5,
    kNormalLength = 6,
    kAxesLength = 7,
    kIKMaxStep = 8,
    kBlendFraction = 9,
    kBlendStart = 10,
    kSkinRadius = 11,  // read-only, computed on reading
    kAutoSkinF = 12,
    kAutoSkinD = 13,
    kAutoSkinE = 14,
    kSelectedBoneLinkRadius = 15,
    kSelectedJointCentreY = 16,
    kSelectedJointCentreZ = 17,
    kSelectedJointRadiusY = 18,
    kSelectedJointRadiusZ = 19,
    kCount = 20,
};
}  // namespace float_channel

}  // namespace scx
