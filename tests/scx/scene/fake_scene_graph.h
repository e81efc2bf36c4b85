#pragma once
// A scene graph for components under test: its stamp stays where the test puts it (1 at first) and
// it hands out only the palettes and the particle shader the test gives it and keeps debug flags;
// every other operation answers ResultNotDefined. Like the real one, it tells the nodes registered
// with it when it goes.

#include "scx/foundation/component.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/palette.h"

namespace scene_testing {

class FakeSceneGraph final : public scx::Component<FakeSceneGraph, scx::WithStampBase<scx::SceneGraphInterface>> {
public:
    ~FakeSceneGraph() {
        for (scx::PaletteInterface*& palette : palettes) scx::ReleaseAndClear(palette);
        scx::TellObserversGone(static_cast<scx::SceneGraphInterface*>(this));
    }

    scx::ResultCode GetPalette(scx::PaletteId id, scx::PaletteInterface** out) override {
        if (!out) return scx::ResultInvalidPointer;
        if (id >= scx::kPaletteCount || !palettes[id]) return scx::ResultNotInitialized;
        palettes[id]->AddRef();
        *out = palettes[id];
        return scx::ResultOk;
    }
    uint32_t GetCurrentStamp() override { return currentStamp; }
    scx::ResultCode GetDebugFlags(uint32_t* out) override { return scx::CopyOut(out, debugFlags); }
    scx::ResultCode SetDebugFlags(uint32_t flags) override {
        debugFlags = flags;
        return scx::ResultOk;
    }
    scx::ResultCode AdvanceStamp() override { return scx::ResultNotDefined; }
    scx::ResultCode GetMeshFactory(scx::MeshFactory**) override { return scx::ResultNotDefined; }
    using WithStampBase::Initialize;
    scx::ResultCode Initialize(scx::CoreServicesInterface*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetParticleShader(const scx::ComponentGuid* id, void** out) override {
        return particleShader ? particleShader->QueryInterface(id, out) : scx::ResultNotDefined;
    }
    scx::ResultCode GetCoreServices(scx::CoreServicesInterface**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetTextureManager(scx::ComponentBase**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSceneFlag(uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode SetSceneFlag(uint32_t) override { return scx::ResultNotDefined; }

    uint32_t currentStamp = 1;
    uint32_t debugFlags = 0;
    scx::PaletteInterface* palettes[scx::kPaletteCount] = {};  // held: released with the scene
    scx::ComponentBase* particleShader = nullptr;                // not held
};

}  // namespace scene_testing
