/*
 * Adapts a bone track mixer to the scene's component interface, one object per playing motion.
 * Binding, time range and bone pose calls are forwarded to the track mixer, with poses converted
 * between matrices and position plus rotation on the way. The name, node, block and play
 * properties are only stored here for callers; of these, just the node enters a calculation, the
 * world matrix. The factory runs Construct before handing an object out, because the forwarding
 * methods use the track mixer without testing it.
 */
#include "scx/animation/skeleton_mixer.h"

#include "scx/animation/bone_track_mixer.h"
#include "scx/scene/node_interface.h"

namespace scx {
namespace {

class CSCXSkeletonMixer final : public Component<CSCXSkeletonMixer, WithStampBase<MixerInterface>> {
public:
    CSCXSkeletonMixer() : name_("<no motion>") {}
    // Also runs after a failed Construct, where tracks_ may still be null; deleting null does
    // nothing. The node and block are left alone because they are not owned.
    ~CSCXSkeletonMixer() { delete tracks_; }

    void* ExtraFace(const ComponentGuid& id) {
        return ComponentGuid::Equals(id, SceneResourceInterface::kIid) ? static_cast<SceneResourceInterface*>(this)
                                                                       : nullptr;
    }

    // False when the bone track mixer or the name cannot be made.
    bool Construct() {
        tracks_ = new BoneTrackMixer();
        return tracks_ && name_.Narrow();
    }

    ResultCode MapMotion(int32_t motionIndex) override { return tracks_->MapMotion(motionIndex); }
    ResultCode MapMotionToSubtree(int32_t motionIndex, int32_t boneIndex) override {
        return tracks_->MapMotionToSubtree(motionIndex, boneIndex);
    }
    ResultCode MapTrack(int32_t motionIndex, SharedText trackName, int32_t boneIndex) override {
        return tracks_->MapTrack(motionIndex, trackName, boneIndex);
    }
    // Points into this object, so callers edit the live values and must not keep the pointer
    // beyond the mixer's lifetime.
    PlayProperties* Properties() override { return &properties_; }
    ResultCode GetTimeRange(float* first, float* last) override {
        tracks_->GetTimeRange(first, last);
        return ResultOk;
    }
    ResultCode GetBoneLocalMatrix(int32_t boneIndex, Matrix4* out) override {
        if (!out) return ResultInvalidPointer;
        Vector3 position;
        Quaternion rotation;
        const ResultCode result = tracks_->GetBonePose(boneIndex, &position, &rotation, nullptr);
        // Leaving here keeps *out unchanged, since it is first written below.
        if (Failed(result)) return result;
        *out = kIdentityMatrix;
        out->SetRotation(rotation);
        // The fourth component stays 1: position (2, 3, 4) is stored as {2, 3, 4, 1}.
        out->translation = {position.x, position.y, position.z, 1.0f};
        return ResultOk;
    }
    ResultCode SetBoneLocalMatrix(int32_t boneIndex, const Matrix4* in) override {
        if (!in) return ResultInvalidPointer;
        Quaternion rotation;
        rotation.FromMatrix(*in);
        const Vector3 position = in->translation.XYZ();
        return tracks_->SetBonePose(boneIndex, &position, &rotation, nullptr);
    }
    ResultCode GetBoneWorldMatrix(int32_t boneIndex, Matrix4* out) override {
        if (!out) return ResultInvalidPointer;
        Matrix4 node;
        if (node_) node_->GetLocalMatrix(&node);
        Matrix4 bone;
        const ResultCode result = tracks_->GetBoneGlobalMatrix(boneIndex, &bone);
        if (Failed(result)) return result;
        // Written last, so a failed bone query leaves the caller's matrix as it was.
        out->Multiply(node, bone);
        return ResultOk;
    }
    ResultCode GetName(SharedText* out) override { return CopyOut(out, name_); }
    ResultCode SetName(const SharedText& name) override {
        // Changes the label alone; the tracks already bound stay as they are.
        name_ = name;
        return ResultOk;
    }
    // Replaces the bare pointer; null is accepted and makes GetBoneWorldMatrix skip the node
    // query.
    void SetNode(NodeInterface* node) override { node_ = node; }
    void SetBlock(ComponentBase* block) override { block_ = block; }
    NodeInterface* GetNode() override { return node_; }
    ComponentBase* GetBlock() override { return block_; }
    BoneTrackMixer* GetBoneTrackMixer() override { return tracks_; }
    ResultCode GetSceneGraph(SceneGraphInterface** out) override { return CopyOut(out, stampBase_.SceneGraph()); }

private:
    NodeInterface* node_ = nullptr;
    ComponentBase* block_ = nullptr;
    BoneTrackMixer* tracks_ = nullptr;
    PlayProperties properties_;
    SharedText name_;
};

}  // namespace

ResultCode CreateSkeletonMixer(const ComponentGuid* interfaceId, void** out) {
    if (!out) return ResultInvalidPointer;
    CSCXSkeletonMixer* mixer = new CSCXSkeletonMixer();
    if (mixer && !mixer->Construct()) {
        // Deleted directly, as no caller has received the object yet.
        delete mixer;
        return ResultOutOfMemory;
    }
    return HandOutNew(mixer, interfaceId, out);
}

}  // namespace scx
