/*
 * Gives a test a core services object backed by live components, so code that looks its services
 * up through the core can run. SetUp creates the services and fills the core's slots; a lookup
 * then queries the slot's component for the requested interface. The fixture keeps its own
 * references to the core and the scene graph, apart from those the core holds.
 */
#pragma once
// A scene graph of eight empty palettes, and core services that hand out that scene graph, a
// scheduler and the language tools: what the writers need of the core services.

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "fake_scene_graph.h"
#include "scx/scene/node_globals.h"
#include "w3d_test_support.h"

namespace w3d_test {

class WriterCore final : public scx::Component<WriterCore, scx::CoreServicesInterface> {
public:
    // Each slot's reference belongs to the core, so whoever fills a slot must hand a reference
    // over with the pointer.
    ~WriterCore() {
        scx::ReleaseAndClear(sceneGraph);
        scx::ReleaseAndClear(scheduler);
        scx::ReleaseAndClear(languageTools);
    }
    scx::ResultCode Initialize() override { return scx::ResultNotDefined; }
    scx::ResultCode GetScheduler(const scx::ComponentGuid* id, void** out) override { return Hand(scheduler, id, out); }
    scx::ResultCode GetSceneGraph(const scx::ComponentGuid* id, void** out) override { return Hand(sceneGraph, id, out); }
    scx::ResultCode GetDataBlockQueue(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetImageTools(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetReference(scx::CoreServicesInterface**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetLanguageTools(const scx::ComponentGuid* id, void** out) override {
        return Hand(languageTools, id, out);
    }
    scx::ResultCode GetSetting(int32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode SetSetting(int32_t) override { return scx::ResultNotDefined; }

    scx::ComponentBase* sceneGraph = nullptr;
    scx::ComponentBase* scheduler = nullptr;
    scx::ComponentBase* languageTools = nullptr;

private:
    // An unfilled slot answers ResultNotInitialized and leaves out untouched; otherwise
    // QueryInterface decides the result.
    static scx::ResultCode Hand(scx::ComponentBase* service, const scx::ComponentGuid* id, void** out) {
        return service ? service->QueryInterface(id, out) : scx::ResultNotInitialized;
    }
};

class SceneWriteTest : public W3dTest {
protected:
    void SetUp() override {
        W3dTest::SetUp();
        scx::ResetNodeGlobalsForTests();
        core_ = Held<WriterCore>(new WriterCore());
        core_->AddRef();
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXScheduler, reinterpret_cast<scx::SchedulerInterface**>(&core_->scheduler)),
                  scx::ResultOk);
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXHostLanguageTools,
                                       reinterpret_cast<scx::LanguageToolsInterface**>(&core_->languageTools)),
                  scx::ResultOk);
        auto* scene = new scene_testing::FakeSceneGraph();
        scene->AddRef();
        scene_ = Held<scx::SceneGraphInterface>(scene);
        // Iterating by reference makes each created palette land in the scene graph's own array.
        for (scx::PaletteInterface*& palette : scene->palettes) {
            ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXPalette, &palette), scx::ResultOk);
            ASSERT_EQ(palette->Initialize(8, 0), scx::ResultOk);
            uint32_t index = 0;
            ASSERT_EQ(palette->SetDefault("Default", &index), scx::ResultOk);
        }
        // The core's destructor releases this slot and scene_ releases its own pointer, so the
        // scene graph needs a second reference.
        scene_->AddRef();
        core_->sceneGraph = scene_.get();
    }
    void TearDown() override {
        // The core still holds its reference to the scene graph after this, and gives it up when
        // the core itself is destroyed.
        scene_.Reset();
        core_.Reset();
        scx::ResetNodeGlobalsForTests();
        W3dTest::TearDown();
    }

    Held<WriterCore> core_;
    Held<scx::SceneGraphInterface> scene_;
};

}  // namespace w3d_test
