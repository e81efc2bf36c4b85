#pragma once
// SkinningSystem: the engine of one character. It owns the character (bone tree and skin), keeps
// the settings in numbered channels, plays up to two bone track mixers (the current motion A and,
// during a cross-fade, the outgoing motion B), updates the pose every frame and deforms the skin.
// Not a component: made by Create and destroyed by Destroy.

#include <cstdint>

#include "scx/animation/skeleton_node.h"
#include "scx/animation/skinning_channels.h"
#include "scx/animation/stage_timer.h"
#include "scx/animation/weight_list.h"
#include "scx/foundation/cached_transform.h"
#include "scx/foundation/memory.h"

namespace scx {

class BoneTrackMixer;
class DebugLineDrawer;
class SCXMesh;
class SkeletonBone;
struct SCXMeshGroup;
struct VertexIndexMap;

// How BlendToMotion cross-fades.
struct MotionBlendRecord {
    uint8_t holdOutgoing = 0;   // the outgoing motion stays at the time it had when the blend began
    uint8_t blendFromPose = 0;  // blend from the pose of the frame before the switch
    float blendStart = 0.0f;
    float lead = 0.0f;
    float blendDuration = 0.0f;
    float blendExponent = 1.0f;
};

// The time source of the stage timing; its unit is taken as milliseconds.
using SkinClock = float (*)();

class SkinningSystem : public HostAllocated {
public:
    // A system with a new empty character, or one whose character copies `source`'s (sharing bone
    // cores, records and skin). Null when memory is short.
    static SkinningSystem* Create(const SkinningSystem* source);
    // Null is ignored.
    static void Destroy(SkinningSystem* system);

    // Channels. ResultBadArgument for a channel number outside its kind's range and
    // ResultCannotChange for a read-only channel (Bool 24, Integer 1, Float 11).
    ResultCode SetBool(int32_t channel, bool value);
    ResultCode GetBool(int32_t channel, bool* out);
    // Integer 0 accepts -1 up to the bone count - 1 (ResultOutOfRange otherwise).
    ResultCode SetInteger(int32_t channel, int32_t value);
    ResultCode GetInteger(int32_t channel, int32_t* out);
    ResultCode SetFloat(int32_t channel, float value);
    ResultCode GetFloat(int32_t channel, float* out);

    // Adopts the mesh group the skin reads and deforms in place, and records it as the current one.
    ResultCode SetInputMesh(SCXMeshGroup* group, VertexIndexMap* vertexMap);
    // The frame: samples and blends the motions at Float 0, moves the root motion, stores the
    // global transforms and (unless Bool 21) deforms. Always ResultOk.
    ResultCode Update(SCXMeshGroup* in, SCXMeshGroup** out);
    // Adopts `in` when it is not the current group, then deforms it in place; *out = the group.
    ResultCode Deform(SCXMeshGroup* in, SCXMeshGroup** out);
    ResultCode ResetSettings();
    // Root offsets back to none and both motions dropped.
    ResultCode ResetMotionState();
    ResultCode SetMeshSource(void* source);
    // Rebuilds the bone table first with Bool 36, then runs AutoSkin (its result is not passed on).
    ResultCode PrepareSkin(void* input);
    ResultCode AutoSkin();
    // The weights kept by AutoSkin with Bool 42 stand for the character's while the input is
    // checked; ResultNotInitialized without Bool 42.
    ResultCode ReapplyWeights(void* first, void* second);
    // The index of the bone of that name (ignoring case); ResultCannotFind, index -1, otherwise.
    ResultCode FindBone(const SharedText& name, int32_t* index);
    ResultCode GetBoneName(int32_t index, SharedText* out);
    // Motion A := mixer (bound to this character first), motion B none, the poses back to the
    // reference pose. ResultAlreadyInitialized when the mixer plays another character (both
    // motions dropped then). Null drops both motions.
    ResultCode SetMotion(BoneTrackMixer* mixer);
    // SetMotion, with the motion that was current fading out as motion B as the record says.
    ResultCode BlendToMotion(BoneTrackMixer* mixer, const MotionBlendRecord* record);
    // Bone `second` becomes an effector whose chain runs up to (not including) bone `first`.
    ResultCode LinkBones(int32_t first, int32_t second);
    ResultCode GetRootTransform(CachedTransform* out);
    ResultCode SetRootPosition(const Vector3* value, bool sideB);
    ResultCode SetRootRotation(const Quaternion* value, bool sideB);
    ResultCode SetRootScale(const Vector3* value, bool sideB);
    // Side B: position += v; side A: position += (rotation A v) * scale A.
    ResultCode OffsetRootPosition(const Vector3* value, bool sideB);
    ResultCode OffsetRootRotation(const Quaternion* value, bool sideB);
    ResultCode OffsetRootScale(const Vector3* value, bool sideB);
    // Motion B when `outgoing`, else motion A.
    ResultCode GetMotion(bool outgoing, BoneTrackMixer** out);
    ResultCode GetCharacter(SkeletonBone** out);
    ResultCode ApplyMeshSource(void* mesh, SCXMeshGroup** out);
    ResultCode GetOutputMesh(int32_t index, SCXMesh** out);
    ResultCode SetLineDrawer(DebugLineDrawer* drawer);
    ResultCode DrawDebug();
    ResultCode SetProgressCallback(BonesProgressFunction callback);
    ResultCode SetClock(SkinClock clock);
    // The average time per frame of stage 0..11 at the last averaging.
    ResultCode GetStageTime(int32_t stage, float* out);

    SkeletonBone* Character() const { return character_; }

    // Points of the unit circle in the local YZ plane, the last one again the first.
    static constexpr uint32_t kCirclePoints = 65;

private:
    friend class SkeletonDrawing;

    SkinningSystem() = default;
    ~SkinningSystem();
    static void TimeStage(SkeletonBone* character, int32_t stage, bool start);

    // The joints of every bone fitted in the reference pose, once until the next AutoSkin.
    ResultCode FinalCalcJoints();
    // The bone channel 0 selects; null when none.
    BoneNode* SelectedBone() const;
    // Copies the selected bone's per-bone values into their channels.
    void ReadSelectedBone();
    float SkinRadius();
    // The steps of Update.
    void SampleMotions(bool* reverse, float* weight);
    void MaskRootOffsets();
    void ApplyRootOffsets(bool reverse);
    void ExtractRoot();

    SkeletonBone* character_ = nullptr;
    WeightList savedWeights_;
    void* meshSource_ = nullptr;
    DebugLineDrawer* lineDrawer_ = nullptr;
    uint8_t bools_[bool_channel::kCount] = {};
    int32_t integers_[integer_channel::kCount] = {};
    float floats_[float_channel::kCount] = {};
    bool jointsFinal_ = false;
    SkinClock clock_ = nullptr;
    uint32_t timedFrames_ = 0;
    float stageStart_[stage::kCount] = {};
    float stageSum_[stage::kCount] = {};
    float stageAverage_[stage::kCount] = {};
    BoneTrackMixer* motionA_ = nullptr;
    BoneTrackMixer* motionB_ = nullptr;
    bool holdOutgoing_ = true;
    bool blendFromPose_ = true;
    float blendStart_ = 0.0f;
    float lead_ = 0.0f;
    float blendDuration_ = 0.5f;
    float blendExponent_ = 1.0f;
    float outgoingStart_ = 0.0f;
    float outgoingRate_ = 1.0f;
    CachedTransform rootTransform_;
    Pose rootOffsetsA_;
    Pose rootOffsetsB_;
    Vector3 unitCircle_[kCirclePoints];
};

}  // namespace scx
