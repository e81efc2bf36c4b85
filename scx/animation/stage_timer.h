#pragma once
// The process-wide progress reporting of the skinning code: step texts for the automatic skinning,
// and a timer called around the twelve timed stages of a frame.

#include <cstdint>

namespace scx {

class SkeletonBone;

using BonesProgressFunction = void (*)(const char* text);
using BonesStageTimerFunction = void (*)(SkeletonBone* character, int32_t stage, bool start);

extern BonesProgressFunction BonesProgressCallback;
extern BonesStageTimerFunction BonesStageTimer;

// The timed stages.
namespace stage {
inline constexpr int32_t kFrame = 0;
inline constexpr int32_t kDrawDebug = 1;
inline constexpr int32_t kOutsideUpdate = 2;
inline constexpr int32_t kDeformation = 3;
inline constexpr int32_t kBones = 4;
inline constexpr int32_t kBlendWeight = 5;
inline constexpr int32_t kPoseBlend = 6;
inline constexpr int32_t kInverseKinematics = 7;
inline constexpr int32_t kLinks = 8;
inline constexpr int32_t kBoneMatrices = 9;
inline constexpr int32_t kVertexBlend = 10;
inline constexpr int32_t kNormals = 11;
inline constexpr int32_t kCount = 12;
}  // namespace stage

inline void StartStage(SkeletonBone* character, int32_t stage) {
    if (BonesStageTimer) BonesStageTimer(character, stage, true);
}
inline void StopStage(SkeletonBone* character, int32_t stage) {
    if (BonesStageTimer) BonesStageTimer(character, stage, false);
}
// Sends a step text when a progress callback is set.
inline void ReportProgress(const char* text) {
    if (BonesProgressCallback) BonesProgressCallback(text);
}

}  // namespace scx
