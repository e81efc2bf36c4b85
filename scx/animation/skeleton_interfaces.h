#pragma once
// The interfaces of the skeleton modifier and of its per-node parameter block. Each object works in
// skeleton mode (own bones and skin) or key-frame mode (one root bone "key" that moves the whole
// node); the first query for a mode's interface fixes the mode, and the other mode's interfaces are
// refused from then on.

#include <cstdint>

#include "scx/authoring/skeleton_data_interface.h"
#include "scx/foundation/cached_transform.h"
#include "scx/foundation/shared_text.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/modifier_param_interface.h"

namespace scx {

class MixerInterface;
class NodeInterface;
class NotificationTaskManager;
class SkinningSystem;
struct VertexIndexMap;

// The key-frame mode's ids; they answer the same faces as the skeleton mode's.
inline constexpr ComponentGuid kKeyFrameInterfaceId = MakeGuid("AA1C4BBE-FC7C-4E4E-9F5E-131938D2595A");
inline constexpr ComponentGuid kKeyFrameParamInterfaceId = MakeGuid("9118789D-7BD3-42BA-85C6-6B354461964D");
// Answered by the OpenGL render layer only: bones are drawn into such a layer.
inline constexpr ComponentGuid kOpenGLRenderLayerId = MakeGuid("480FE22F-46BC-4E5B-9480-F8647DD364A7");
// The scene graph's debug flag that draws bones.
inline constexpr uint32_t kDebugSkeleton = 0x4000;
// Play's answer to a text command that gives a count out of range (integer_channel::CountFits).
inline constexpr ResultCode kResultCommandRefused = MakeResult(0x82090001u);

class SkeletonParamInterface;

// The skeleton modifier's own operations behind the modifier chain's. ModifierInterface::Update
// walks the chain without animating; UpdateMotion animates the node.
class SkeletonInterface : public ModifierInterface {
public:
    static constexpr const ComponentGuid& kIid = IID_SkeletonModifier;

    // Sets the automatic-skinning channels and runs the pipeline on the model's meshes.
    virtual ResultCode AutoSkin(VertexIndexMap* vertexMap, bool regenerate, bool removeRogue, bool smooth, bool links,
                                int32_t linksPerBone, float gradient, float tolerance, float scale) = 0;
    virtual int32_t GetBoneCount() = 0;
    virtual ResultCode FindBone(const SharedText& name, int32_t* index) = 0;
    // Binds the named motion (through the mixer palette) to the mixer.
    virtual ResultCode BindMotion(const SharedText& name, MixerInterface* mixer) = 0;
    // The farthest skin vertex from the origin, every mesh read up to its update count (at most
    // its allocated vertex count).
    virtual float GetSkinRadius() = 0;
    // Counts parameter blocks attached (add) or detached; answers the new count.
    virtual int32_t CountParameter(bool add) = 0;
    virtual int32_t GetParameterCount() = 0;
    // The simulation time in seconds, also written to Float 0 of this and `other`'s system.
    virtual float UpdateTime(SkinningSystem* other) = 0;
    virtual SkinningSystem* GetSkinningSystem() = 0;
    virtual uint32_t IsKeyFrameMode() = 0;
    // Deforms the group in the reference pose with every allocated vertex.
    virtual ResultCode UpdateSkin(SCXMeshGroup* group) = 0;
    // No reference.
    virtual NotificationTaskManager* GetNotificationManager() = 0;
    // The frame of a node: the motion of the parameter block heading `parameterChain`.
    virtual ResultCode UpdateMotion(NodeInterface* node, ModifierParamInterface* parameterChain) = 0;
    // The motion step (draw false) or the deformation for drawing (draw true).
    virtual ResultCode Apply(bool draw, NodeInterface* node, SkeletonParamInterface* parameter) = 0;
    virtual ResultCode ReplaceVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, const uint32_t* bones,
                                            const float* weights) = 0;

protected:
    ~SkeletonInterface() = default;
};

// The per-node settings of a parameter block.
struct ParamProperties {
    int32_t rootLock = 0;      // the node does not move with the root motion
    float playRate = 1.0f;     // speed factor of every motion
    int32_t autoBlend = 1;     // the cross-fade follows the time
    float blendTime = 0.5f;    // cross-fade length, seconds
    float blendFraction = 0.0f;  // cross-fade fraction while autoBlend is 0
    int32_t playing = 1;
    uint32_t rootMotionMask = 0;   // 0x1-0x4 position, 0x10-0x40 rotation, 0x100-0x400 scale (X, Y, Z)
    uint32_t lockTranslation = 0;  // 0x1-0x4: the node's position axes that do not follow the root
    float axisOffsets[3] = {0.0f, 0.0f, 0.0f};
};

// Playback states of a parameter block.
enum class Playback : int32_t { New = 0, Playing = 1, Drawn = 2, FirstUpdate = 3 };

class SkeletonParamInterface : public ModifierParamInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("21E7EB2F-BF99-40DB-9916-695A2901D841");

    // The linked modifier (no reference).
    virtual ModifierInterface* GetModifier() = 0;
    // Attaches to a modifier of the block's mode (null detaches); the play list moves over by
    // name. Answers 4 when it is the one attached already.
    virtual ResultCode AttachModifier(ModifierInterface* modifier) = 0;
    virtual NodeInterface* GetNode() = 0;
    virtual void SetNode(NodeInterface* node) = 0;
    virtual ResultCode Pause() = 0;
    virtual ResultCode Resume() = 0;
    // Plays the named motion now (queue false) or after the queued ones; a "pragma " text command
    // runs instead, or answers kResultCommandRefused when a count it gives is out of range. Null
    // values are not given.
    virtual ResultCode Play(const SharedText& name, const float* offset, const float* start, const float* end,
                            const float* rate, const int32_t* loop, const int32_t* matchPhase, bool deferBinding,
                            bool queue) = 0;
    virtual ResultCode Remove(bool last) = 0;
    virtual ResultCode GetPlayTime(uint32_t index, float* out) = 0;
    virtual ResultCode SetPlayTime(uint32_t index, float time) = 0;
    virtual ParamProperties* Properties() = 0;
    virtual uint32_t GetPlayCount() = 0;
    virtual uint32_t GetHistoryCount() = 0;
    virtual uint32_t IsKeyFrameMode() = 0;
    // Entry i of the play list, bound first when its binding was deferred; null past the end.
    virtual MixerInterface* GetPlayEntry(uint32_t index) = 0;
    // Entry i without side effects.
    virtual MixerInterface* PeekPlayEntry(uint32_t index) = 0;
    virtual MixerInterface* GetHistoryEntry(uint32_t index) = 0;
    virtual SkinningSystem* GetSkinningSystem() = 0;
    virtual ResultCode GetBoneLocalMatrix(int32_t bone, Matrix4* out) = 0;
    virtual ResultCode SetBoneLocalMatrix(int32_t bone, const Matrix4* in) = 0;
    virtual ResultCode GetBoneWorldMatrix(int32_t bone, Matrix4* out) = 0;
    // Advances every entry's clock; true when the caller must run another pass.
    virtual bool Advance() = 0;
    virtual Playback* GetPlaybackState() = 0;
    // The linked modifier asked for the block's mode; with `borrow` no reference is kept.
    virtual SkeletonInterface* GetTypedModifier(bool borrow) = 0;
    // The root-motion passes of a frame: advance, update the pose and move the node.
    virtual ResultCode TransferRootMotion(SCXMeshGroup* group) = 0;

protected:
    ~SkeletonParamInterface() = default;
};

// Registry factories.
ResultCode CreateSkeletonModifier(const ComponentGuid* interfaceId, void** out);
ResultCode CreateSkeletonModifierParam(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
