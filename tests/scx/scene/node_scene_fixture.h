#pragma once
// A scene for the node kinds: a fake scene graph holding real light, model, shader and node
// palettes (each with its named default entry), resources placed in them, nodes made by class id
// and a recording render layer. At the end every node and resource must be gone and the node
// registry empty.

#include <vector>

#include "fake_scene_graph.h"
#include "model_testing.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/group_node.h"
#include "scx/scene/light_node.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/node_globals.h"
#include "support/held_components.h"
#include "support/host_fixture.h"
#include "support/render_recorder.h"

namespace scene_testing {

class NodeSceneTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        scx::ResetNodeGlobalsForTests();
        scene = new FakeSceneGraph();
        scene->AddRef();
        const struct {
            scx::PaletteId id;
            const char* name;
        } palettes[] = {{scx::kLightPalette, "DefaultLight"},
                        {scx::kModelPalette, "DefaultModel"},
                        {scx::kShaderPalette, "DefaultShader"},
                        {scx::kNodePalette, "World"}};
        for (const auto& palette : palettes) AddPalette(palette.id, palette.name);
        layer = testing_support::RecordingRenderLayer::Create();
        static const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
        static int window;
        ASSERT_EQ(layer->Initialize(reinterpret_cast<win32::DeviceContextHandle>(&window), &params), scx::ResultOk);
        layer->ClearCalls();
    }
    void TearDown() override {
        held_.ReleaseAll();
        scx::ReleaseAndClear(scene);
        scx::ReleaseAndClear(layer);
        EXPECT_EQ(scx::RegisteredPairCount(), 0u) << "observer pairs left registered";
        scx::ResetNodeGlobalsForTests();
        scx::ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    scx::PaletteInterface& Palette(scx::PaletteId id) { return *scene->palettes[id]; }

    // Gives the scene palette `id` with its default entry named `defaultName`.
    void AddPalette(scx::PaletteId id, const char* defaultName) {
        scx::PaletteInterface*& made = scene->palettes[id];
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXPalette, &made), scx::ResultOk);
        ASSERT_EQ(made->Initialize(10, 0), scx::ResultOk);
        uint32_t index = 0;
        made->SetDefault(defaultName, &index);
    }

    // Stores `item` under `name` in palette `id` and answers its index.
    uint32_t Place(scx::PaletteId id, const char* name, scx::ComponentBase* item) {
        return testing_support::PlaceInPalette(Palette(id), name, item);
    }

    // A component made by class id, initialised with the scene and kept until teardown.
    template <typename T>
    T* Make(const scx::ComponentGuid& classId) {
        return held_.Make<T>(classId, scene);
    }

    // A node of the class, named in the node palette when a name is given.
    template <typename T>
    T* Node(const scx::ComponentGuid& classId, const char* name = nullptr) {
        T* node = Make<T>(classId);
        if (node && name) Place(scx::kNodePalette, name, node);
        return node;
    }

    // A light resource in the light palette.
    uint32_t PlaceLight(const char* name, scx::LightResourceInterface** out = nullptr) {
        auto* light = Make<scx::LightResourceInterface>(scx::clsid::CSCXLightResource);
        if (out) *out = light;
        return Place(scx::kLightPalette, name, light);
    }

    // A model resource with these meshes in the model palette.
    int32_t PlaceModel(const char* name, const std::vector<MeshData>& meshes,
                       scx::ModelResourceInterface** out = nullptr) {
        auto* resource = Make<scx::ModelResourceInterface>(scx::clsid::CSCXModelResource);
        scx::ModelDataInterface* data = resource->GetModelData();
        EXPECT_EQ(data->SetMeshGroup(MakeGroup(meshes), scene), scx::ResultOk);
        data->Release();
        if (out) *out = resource;
        return int32_t(Place(scx::kModelPalette, name, resource));
    }

    FakeSceneGraph* scene = nullptr;
    testing_support::RecordingRenderLayer* layer = nullptr;

private:
    testing_support::HeldComponents held_;
};

}  // namespace scene_testing
