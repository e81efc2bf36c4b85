#pragma once
// CSCXSceneGraph: the root of a scene. It owns the eight palettes in which every light, material,
// model resource, shader, texture, motion, node and mixer is registered by name, fills entry 0 of
// each with a default item, and keeps the scene-wide state its components consult.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/palette.h"

namespace scx {

class CSCXSceneGraph final : public Component<CSCXSceneGraph, WithStampBase<SceneGraphInterface>> {
public:
    CSCXSceneGraph();
    ~CSCXSceneGraph();

    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    ResultCode Stamp() override;
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override;
    ResultCode GetPalette(PaletteId id, PaletteInterface** out) override;
    ResultCode GetDebugFlags(uint32_t* out) override;
    ResultCode SetDebugFlags(uint32_t flags) override;
    uint32_t GetCurrentStamp() override { return currentStamp_; }
    ResultCode AdvanceStamp() override;
    ResultCode GetMeshFactory(MeshFactory** out) override;
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode GetParticleShader(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetCoreServices(CoreServicesInterface** out) override;
    ResultCode GetTextureManager(ComponentBase** out) override;
    ResultCode GetSceneFlag(uint32_t* out) override;
    ResultCode SetSceneFlag(uint32_t flag) override;

    void* ExtraFace(const ComponentGuid& id);

    // The palette at `id` (no reference), whether or not Initialize succeeded; null when none.
    PaletteInterface* HeldPalette(PaletteId id) const { return id < kPaletteCount ? palettes_[id] : nullptr; }
    // Moves the current stamp, so that tests reach its wrap-around.
    void SetCurrentStampForTests(uint32_t stamp) { currentStamp_ = stamp; }

private:
    // Fresh palettes for every id; the first failure ends the making.
    ResultCode MakePalettes();
    // Names entry 0 of every palette and stores the default items that can be made; answers the
    // failure of the default model's style chain, if any.
    ResultCode MakeDefaultEntries();
    void MakeDefaultTexture();
    ResultCode MakeParticleShader();
    // Calls `visit`(item) for every palette item that answers the stamp interface; answers the
    // first failure, after walking every palette.
    template <typename Visit>
    ResultCode VisitItems(Visit visit);

    uint32_t currentStamp_ = 1;
    uint32_t initialized_ = 0;
    PaletteInterface* palettes_[kPaletteCount] = {};
    uint32_t debugFlags_ = 0;
    MeshFactory* meshFactory_ = nullptr;
    ComponentBase* textureManager_ = nullptr;
    SceneResourceInterface* particleShader_ = nullptr;
    CoreServicesInterface* coreServices_ = nullptr;
    uint32_t sceneFlag_ = 1;
};

// Registry factory of CSCXSceneGraph.
ResultCode CreateSceneGraph(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
