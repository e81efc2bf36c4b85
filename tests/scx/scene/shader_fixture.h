#pragma once
// A shader under test on a recording render layer: a scene graph with material and texture palettes,
// and shader data that hands the shader one mesh with its world matrix and map cache.

#include <memory>

#include "fake_scene_graph.h"
#include "render_layer_fixture.h"
#include "scene_test_items.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/palette.h"
#include "scx/scene/shader_data.h"
#include "shader_testing.h"

namespace scene_testing {

class ShaderTest : public testing_support::RenderLayerTest {
protected:
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(Initialize(), scx::ResultOk);
        scene = new FakeSceneGraph();
        scene->AddRef();
        for (scx::PaletteId id : {scx::kMaterialPalette, scx::kTexturePalette}) {
            ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXPalette, &scene->palettes[id]), scx::ResultOk);
            ASSERT_EQ(scene->palettes[id]->Initialize(10, 0), scx::ResultOk);
            uint32_t index = 0;
            scene->palettes[id]->SetDefault("Default", &index);
        }
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXShaderData, &data), scx::ResultOk);
        cache.savedCoordinates = nullptr;
        cache.Reset();
    }
    void TearDown() override {
        ReleaseAndClear(data);
        ReleaseAndClear(scene);
        cache.Reset();
        mesh.reset();
        RenderLayerTest::TearDown();
    }

    // Puts `item` into a new entry of the palette; answers the entry's index.
    uint32_t Add(scx::PaletteId id, scx::ComponentBase* item, const char* name) {
        uint32_t index = 0;
        scene->palettes[id]->Add(name, &index);
        scene->palettes[id]->SetResourcePtr(index, item);
        return index;
    }
    // A texture of that format in a new entry of the texture palette, held by the palette alone.
    FakeTexture* AddTexture(uint32_t format, const char* name, uint32_t* index) {
        FakeTexture* texture = FakeTexture::Make(format);
        *index = Add(scx::kTexturePalette, texture->Main(), name);
        texture->Release();
        return texture;
    }
    // Hands the shader data the test's mesh, world matrix and cache.
    void GiveMesh(scx::SCXMesh* newMesh) {
        mesh.reset(newMesh);
        meshSlot = newMesh;
        cachePointer = &cache;
        data->SetMeshCount(1);
        data->SetWorldMatrix(&world);
        data->SetMeshSlot(&meshSlot);
        data->SetRenderRecordSlot(&cachePointer);
    }
    // The shader data's mesh after drawing; the test then owns it in place of the old one.
    scx::SCXMesh* DrawnMesh() {
        if (meshSlot != mesh.get()) {
            mesh.release();  // the shader deleted it
            mesh.reset(meshSlot);
        }
        return meshSlot;
    }

    FakeSceneGraph* scene = nullptr;
    scx::ShaderDataInterface* data = nullptr;
    std::unique_ptr<scx::SCXMesh> mesh;
    scx::SCXMesh* meshSlot = nullptr;
    scx::Matrix4 world;
    scx::UVMapCache cache;
    scx::UVMapCache* cachePointer = nullptr;
};

}  // namespace scene_testing
