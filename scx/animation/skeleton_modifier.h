#pragma once
// CSCXSkeletonModifier: the modifier of a model resource's chain that animates the model. In
// skeleton mode it holds bones and vertex weights and deforms the model's meshes; in key-frame mode
// one root bone carries the whole node. Its skinning system holds the skeleton and the skin; every
// parameter block attached to it animates a copy.

#include <cstdint>

#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/foundation/component.h"
#include "scx/foundation/host_vector.h"
#include "scx/scene/palette.h"

namespace scx {

class DebugLineDrawer;
class SchedulerInterface;

// Makes the line drawer the skeleton modifiers share: made when the first modifier is made and
// destroyed with the last one. By default an OpenGL debug line drawer; a factory answering null
// leaves the modifiers without one.
using LineDrawerFactory = DebugLineDrawer* (*)();
extern LineDrawerFactory MakeSharedLineDrawer;

// Serves the motions of the scene's motion palette by palette index.
class PaletteMotionSource final : public MotionSource {
public:
    PaletteMotionSource() = default;
    PaletteMotionSource(const PaletteMotionSource&) = delete;
    PaletteMotionSource& operator=(const PaletteMotionSource&) = delete;
    ~PaletteMotionSource() { ReleaseAndClear(palette_); }

    // Holds the palette with a reference (null drops it).
    void SetPalette(PaletteInterface* palette);
    PaletteInterface* Palette() const { return palette_; }
    // The motion of the motion resource at `index`; its kind is "Palette".
    ResultCode GetMotion(int32_t index, SCXMotion** out, SharedText* kind) override;

private:
    PaletteInterface* palette_ = nullptr;
};

class CSCXSkeletonModifier final
    : public Component<CSCXSkeletonModifier, ModifierBase<SkeletonInterface>, SkeletonDataInterface> {
public:
    enum class Mode : uint8_t { Skeleton = 0, KeyFrame = 1, Unset = 255 };

    CSCXSkeletonModifier();
    ~CSCXSkeletonModifier();

    // Answers the main face for the mode's interfaces (fixing the mode on the first such query),
    // the modifier and scene interfaces, and the data face in skeleton mode.
    ResultCode QueryInterface(const ComponentGuid* interfaceId, void** out) override;

    // ModifierInterface.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    void SetModelData(ModelDataInterface* modelData) override;
    // Walks the chain without animating, passing each modifier its parameter block.
    ResultCode Update(NodeInterface* node, ModifierParamInterface* parameterChain) override;
    // Animates and deforms for the node, draws its bones when the scene asks for them, then draws
    // the rest of the chain.
    ResultCode Render(SCXRenderLayer* layer, ModelNodeInterface* modelNode, ModifierParamInterface* parameterChain,
                      uint32_t lightCount, LightNodeInterface* const* lights, SCXView* view) override;

    // SkeletonInterface.
    ResultCode AutoSkin(VertexIndexMap* vertexMap, bool regenerate, bool removeRogue, bool smooth, bool links,
                        int32_t linksPerBone, float gradient, float tolerance, float scale) override;
    int32_t GetBoneCount() override;
    ResultCode FindBone(const SharedText& name, int32_t* index) override;
    ResultCode BindMotion(const SharedText& name, MixerInterface* mixer) override;
    float GetSkinRadius() override;
    int32_t CountParameter(bool add) override { return parameterCount_ += add ? 1 : -1; }
    int32_t GetParameterCount() override { return parameterCount_; }
    float UpdateTime(SkinningSystem* other) override;
    SkinningSystem* GetSkinningSystem() override { return system_; }
    uint32_t IsKeyFrameMode() override { return mode_ == Mode::KeyFrame ? 1 : 0; }
    ResultCode UpdateSkin(SCXMeshGroup* group) override;
    NotificationTaskManager* GetNotificationManager() override;
    ResultCode UpdateMotion(NodeInterface* node, ModifierParamInterface* parameterChain) override;
    ResultCode Apply(bool draw, NodeInterface* node, SkeletonParamInterface* parameter) override;
    ResultCode ReplaceVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, const uint32_t* bones,
                                    const float* weights) override;

    // SkeletonDataInterface.
    ResultCode SetBone(uint32_t index, const AuthorBone* bone) override;
    ResultCode GetBone(uint32_t index, AuthorBone* bone) override;
    ResultCode AllocateMeshWeights(uint32_t mesh, uint32_t vertexCount, uint32_t pairCount) override;
    ResultCode GetMeshWeightTotal(uint32_t mesh, uint32_t* out) override;
    ResultCode SetVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, const uint32_t* bones,
                                const float* weights) override;
    ResultCode GetVertexWeightCount(uint32_t vertex, uint32_t mesh, uint32_t* out) override;
    ResultCode GetVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, uint32_t* bones,
                                float* weights) override;

private:
    // Where the last read of a mesh's weights stopped.
    struct SeekState {
        uint32_t lastVertex = 0;
        uint32_t cursorAfterSeek = 0;
        uint32_t current = 0;  // byte offset of the current header
    };

    // The id a parameter block of this modifier's mode answers.
    const ComponentGuid& ParameterId() const;
    // Asks the chain's head for this modifier's parameter interface; *next gets the block behind it
    // (a reference) when it answers.
    ResultCode HeadParameter(ModifierParamInterface* chain, SkeletonParamInterface** parameter,
                             ModifierParamInterface** next);
    SCXMeshGroup* MeshGroup() const;
    float SimulationSeconds() const;
    // Seeks mesh `mesh`'s packed stream to the header of `vertex` (or the next one above it).
    ResultCode Seek(uint32_t mesh, uint32_t vertex, class PackedMesh** packed);
    // The current header of the seek when it is `vertex`'s and holds `count` influences.
    ResultCode MatchedHeader(uint32_t vertex, uint32_t mesh, uint32_t count, class PackedMesh** packed);
    ResultCode BindOneMotion(MixerInterface* mixer, uint32_t motionIndex, const SharedText& boneName);
    ResultCode WalkConstruct(MixerInterface* mixer, class MixerConstructInterface* construct,
                             const SharedText& boneName);
    class SkeletonNode* BoneNamed(const SharedText& name);

    SkinningSystem* system_ = nullptr;
    int32_t parameterCount_ = 0;
    Mode mode_ = Mode::Unset;
    bool bonesPrepared_ = false;
    bool deformed_ = false;
    SchedulerInterface* scheduler_ = nullptr;
    PaletteMotionSource motions_;
    HostVector<uint32_t> weightTotals_;
    HostVector<SeekState> seeks_;
};

}  // namespace scx
