#pragma once
// CSCXSkeletonModifierParam: the per-node companion of a skeleton modifier. It holds a skinning
// system copied from the modifier's (so that nodes sharing a model pose independently), the play
// list and history of motions with their clocks, the root-motion state, and a scheduler task that
// animates the node once per simulation step.

#include <cstdint>

#include "scx/animation/mixer_ring.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/foundation/component.h"
#include "scx/scene/modifier_param_base.h"

namespace scx {

class BoneTrackMixer;
class ParamTask;

class CSCXSkeletonModifierParam final
    : public Component<CSCXSkeletonModifierParam, ModifierParamBase<SkeletonParamInterface>> {
public:
    enum class Mode : uint8_t { Skeleton = 0, KeyFrame = 1, Unset = 255 };

    CSCXSkeletonModifierParam();
    ~CSCXSkeletonModifierParam();

    ResultCode QueryInterface(const ComponentGuid* interfaceId, void** out) override;
    // Binds the block and registers its task with the scheduler's timed tasks.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;

    ModifierInterface* GetModifier() override { return Modifier(); }
    ResultCode AttachModifier(ModifierInterface* modifier) override;
    NodeInterface* GetNode() override { return node_; }
    void SetNode(NodeInterface* node) override { node_ = node; }
    ResultCode Pause() override;
    ResultCode Resume() override;
    ResultCode Play(const SharedText& name, const float* offset, const float* start, const float* end,
                    const float* rate, const int32_t* loop, const int32_t* matchPhase, bool deferBinding,
                    bool queue) override;
    ResultCode Remove(bool last) override;
    ResultCode GetPlayTime(uint32_t index, float* out) override;
    ResultCode SetPlayTime(uint32_t index, float time) override;
    ParamProperties* Properties() override { return &properties_; }
    uint32_t GetPlayCount() override { return playList_.Count(); }
    uint32_t GetHistoryCount() override { return history_.Count(); }
    uint32_t IsKeyFrameMode() override { return mode_ == Mode::KeyFrame ? 1 : 0; }
    MixerInterface* GetPlayEntry(uint32_t index) override;
    MixerInterface* PeekPlayEntry(uint32_t index) override { return playList_.At(index); }
    MixerInterface* GetHistoryEntry(uint32_t index) override { return history_.At(index); }
    SkinningSystem* GetSkinningSystem() override { return system_; }
    ResultCode GetBoneLocalMatrix(int32_t bone, Matrix4* out) override;
    ResultCode SetBoneLocalMatrix(int32_t bone, const Matrix4* in) override;
    ResultCode GetBoneWorldMatrix(int32_t bone, Matrix4* out) override;
    bool Advance() override;
    Playback* GetPlaybackState() override { return &state_; }
    SkeletonInterface* GetTypedModifier(bool borrow) override;
    ResultCode TransferRootMotion(SCXMeshGroup* group) override;

private:
    // A play-list entry that was saved while the block moved to another modifier.
    struct SavedEntry {
        SharedText name;
        float rate;
        int32_t looping;
        int32_t matchPhase;
    };

    // Runs a "pragma " text command; false when `name` is none (a motion name). A command whose
    // count is out of range runs not at all and leaves kResultCommandRefused in *result.
    bool RunTextCommand(const SharedText& name, ResultCode* result);
    float Now();
    class BoneNode* BoneOf(int32_t bone) const;
    void NormaliseEntry(uint32_t index);
    void StartEntry(MixerInterface& entry, float phase);
    // Normalises and starts entry 0 at the phase left by the one before it.
    void StartCurrent();
    ResultCode ConfigureBlend(MixerInterface* entry);
    void RestartRootMotion();
    void AddLoopDisplacement(uint32_t index, float a, float b);
    ResultCode Notify(bool started, MixerInterface& entry, float time);
    // The played range (first key clamped by the start, the end or last key), ascending.
    void PlayedRange(MixerInterface& entry, float* first, float* last);
    bool IsMotionB(MixerInterface& entry) const;
    void DetachFromModifier(bool keepPlayList, HostVector<SavedEntry>* saved);

    NodeInterface* node_ = nullptr;
    Mode mode_ = Mode::Unset;
    ParamTask* task_ = nullptr;
    SkinningSystem* system_ = nullptr;
    bool attached_ = false;
    Playback state_ = Playback::New;
    MixerRing playList_;
    MixerRing history_;
    CachedTransform rootReference_;
    CachedTransform rootStart_;
    float phase_ = 0.0f;
    float referenceTime_ = 0.0f;
    ParamProperties properties_;
    bool endPending_ = false;
    bool applyGuard_ = false;
    bool advanceGuard_ = false;
};

}  // namespace scx
