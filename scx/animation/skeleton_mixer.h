#pragma once
// CSCXSkeletonMixer: one playing motion of a parameter block's play list or history. It keeps the
// entry's play properties and motion name, the node and block it plays for, and owns the bone
// track mixer that binds and samples the motion.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/matrix4.h"
#include "scx/foundation/scene_resource.h"
#include "scx/foundation/shared_text.h"

namespace scx {

class BoneTrackMixer;
class NodeInterface;

// Play states of an entry.
enum class PlayState : int32_t { Running = 0, Starting = 1, Finished = 2 };

// What the play list keeps per entry; the mixer only stores it.
struct PlayProperties {
    float timeOffset = 0.0f;  // minus the local time at which the entry starts
    float startTime = 0.0f;
    float endTime = -0.001f;  // negative: the motion's last key
    float rate = 1.0f;
    int32_t looping = 0;
    int32_t matchPhase = 0;
    int32_t started = 0;
    int32_t bindPending = 0;
    int32_t endEventPending = 0;
    int32_t offsetNotGiven = 0;
    PlayState playState = PlayState::Starting;
};

class MixerInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("C958E0D8-274E-4ABB-BA1F-C540A8A8B630");

    // The bone track mixer's bindings (BoneTrackMixer::MapMotion and its kin).
    virtual ResultCode MapMotion(int32_t motionIndex) = 0;
    virtual ResultCode MapMotionToSubtree(int32_t motionIndex, int32_t boneIndex) = 0;
    virtual ResultCode MapTrack(int32_t motionIndex, SharedText trackName, int32_t boneIndex) = 0;
    virtual PlayProperties* Properties() = 0;
    virtual ResultCode GetTimeRange(float* first, float* last) = 0;
    // Pose A's rotation and position as a matrix (scale left out).
    virtual ResultCode GetBoneLocalMatrix(int32_t boneIndex, Matrix4* out) = 0;
    // The matrix's rotation and translation become the bone's pose; the bone leaves its track.
    virtual ResultCode SetBoneLocalMatrix(int32_t boneIndex, const Matrix4* in) = 0;
    // The node's local matrix times the bone's global matrix.
    virtual ResultCode GetBoneWorldMatrix(int32_t boneIndex, Matrix4* out) = 0;
    virtual ResultCode GetName(SharedText* out) = 0;
    virtual ResultCode SetName(const SharedText& name) = 0;
    // Neither is counted.
    virtual void SetNode(NodeInterface* node) = 0;
    virtual void SetBlock(ComponentBase* block) = 0;
    virtual NodeInterface* GetNode() = 0;
    virtual ComponentBase* GetBlock() = 0;
    // Owned by the mixer; no reference.
    virtual BoneTrackMixer* GetBoneTrackMixer() = 0;
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;

protected:
    ~MixerInterface() = default;
};

// Registry factory: ResultOutOfMemory when the mixer or its bone track mixer cannot be made.
ResultCode CreateSkeletonMixer(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
