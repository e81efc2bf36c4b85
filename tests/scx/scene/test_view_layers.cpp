/*
 * Exercises the layers of a view, flat textured quads drawn behind or in front of its scene. Each
 * test adds layers through the view, then checks the outcome elsewhere: in the view's own getters,
 * the sizes of the node and shader palettes, the local matrix of a layer's node, or the calls
 * recorded during a render. SetUp must come first, because the expected pixel positions depend on
 * the view size and the size of the one texture it places.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scx/scene/managed_texture.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/property_table.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/view_render_lists.h"
#include "view_fixture.h"

namespace {

using namespace scx;

// Layers on a 640 x 480 view whose default model is a one-mesh model; texture "wide" is 64 x 32.
class LayerTest : public scene_testing::ViewTest {
protected:
    // The default model is set here because no test hands a model to AddLayer. The texture gets
    // its size by way of a source object whose two size properties are written by name.
    void SetUp() override {
        ViewTest::SetUp();
        AddPalette(kTexturePalette, "DefaultTexture");
        ModelResourceInterface* plane = nullptr;
        PlaceModel("plane", {scene_testing::Cube(-0.5f)}, &plane);
        ASSERT_EQ(Palette(kModelPalette).SetDefaultResourcePtr(plane), ResultOk);

        auto* item = Make<SceneResourceInterface>(clsid::CSCXTextureObject);
        TextureObjectInterface* texture = nullptr;
        ASSERT_EQ(item->QueryInterface(&TextureObjectInterface::kIid, reinterpret_cast<void**>(&texture)), ResultOk);
        texture->Release();  // the fixture holds it
        ManagedTextureInterface* managed = nullptr;  // a 64 x 32 image
        ASSERT_EQ(CSCXManagedTexture::Create(&managed), ResultOk);
        PropertyListInterface* source = nullptr;
        ASSERT_EQ(managed->QueryInterface(&PropertyListInterface::kIid, reinterpret_cast<void**>(&source)), ResultOk);
        // The reference from QueryInterface, now in source, keeps the object alive after this
        // release.
        managed->Release();
        const char* const names[2] = {"originalwidth", "originalheight"};
        // Keys are looked up by name first, since SetProperty takes a key. The 4 passed with each
        // value is the byte size of a uint32_t.
        uint32_t keys[2] = {}, size[2] = {64, 32};
        ASSERT_EQ(source->GetKeysByName(names, 2, keys), ResultOk);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(source->SetProperty(keys[i], 4, &size[i]), ResultOk);
        ASSERT_EQ(texture->SetSource(0, source), ResultOk);
        source->Release();
        wide = Place(kTexturePalette, "wide", item);
        ASSERT_EQ(view->SetSize(640.0f, 480.0f), ResultOk);
    }

    uint32_t Count(uint32_t list) {
        // Starts at 99, a count no test expects, so a call that succeeds without writing a count
        // still fails the comparison.
        uint32_t count = 99;
        EXPECT_EQ(view->GetLayerCount(list, &count), ResultOk);
        return count;
    }
    // Used for differences before and after a step, so a test need not know how many entries the
    // fixture has already placed.
    uint32_t PaletteCount(PaletteId id) {
        uint32_t count = 0;
        Palette(id).GetCount(&count);
        return count;
    }
    // Only x is returned, so the ordering test gives each layer its own x (10, 30, 50, 70) and
    // recognises it by that.
    float X(uint32_t list, uint32_t position) {
        float x = -1.0f, y = -1.0f;
        EXPECT_EQ(view->GetLayerPosition(list, position, &x, &y), ResultOk);
        return x;
    }
    uint32_t wide = 0;
};

// Positions count from 1. A position beyond the end appends, while 0 is an error.
TEST_F(LayerTest, AddLayerPlacesLayersByPositionAndRefusesPositionZeroBeforeMakingAnything) {
    ASSERT_EQ(view->AddLayer(kOverlays, 5, wide, 10.0f, 20.0f, 0.0f, 0, 0, 0, 0), ResultOk);  // empty: the first
    ASSERT_EQ(view->AddLayer(kOverlays, 1, wide, 30.0f, 40.0f, 0.0f, 0, 0, 0, 0), ResultOk);  // before it
    ASSERT_EQ(view->AppendLayer(kOverlays, wide, 50.0f, 60.0f, 0.0f, 0, 0, 0, 0), ResultOk);
    ASSERT_EQ(view->AddLayer(kOverlays, 9, wide, 70.0f, 0.0f, 0.0f, 0, 0, 0, 0), ResultOk);  // past the end
    EXPECT_EQ(Count(kOverlays), 4u);
    EXPECT_EQ(X(kOverlays, 1), 30.0f);
    EXPECT_EQ(X(kOverlays, 2), 10.0f);
    EXPECT_EQ(X(kOverlays, 3), 50.0f);
    EXPECT_EQ(X(kOverlays, 4), 70.0f);
    EXPECT_EQ(Count(kBackdrops), 0u);

    // These counts are taken just before the refused call. A node, shader or registration made
    // before the position check would show up as a difference.
    const uint32_t nodes = PaletteCount(kNodePalette), shaders = PaletteCount(kShaderPalette);
    const uint32_t registered = RegisteredPairCount();
    EXPECT_EQ(view->AddLayer(kOverlays, 0, wide, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0), ResultLayerOutOfRange);
    EXPECT_EQ(PaletteCount(kNodePalette), nodes);
    EXPECT_EQ(PaletteCount(kShaderPalette), shaders);
    EXPECT_EQ(RegisteredPairCount(), registered);
    EXPECT_EQ(Count(kOverlays), 4u);

    float x = 0.0f, y = 0.0f;
    // With four layers the valid positions are 1 to 4, so 0 and 5 probe both ends. A bad list
    // number, below, gives a different result code from a bad position.
    EXPECT_EQ(view->GetLayerPosition(kOverlays, 0, &x, &y), ResultLayerOutOfRange);
    EXPECT_EQ(view->GetLayerPosition(kOverlays, 5, &x, &y), ResultLayerOutOfRange);
    EXPECT_EQ(view->GetLayerPosition(2, 1, &x, &y), ResultInvalidPointer);
    EXPECT_EQ(view->AddLayer(2, 1, wide, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0), ResultInvalidPointer);

    uint32_t texture = 0;
    ASSERT_EQ(view->GetLayerTexture(kOverlays, 2, &texture), ResultOk);
    EXPECT_EQ(texture, wide);

    // The second removal counts in the list already shortened: 30, 10, 50, 70 becomes 10, 50, 70,
    // and taking position 3 then leaves 10, 50.
    ASSERT_EQ(view->RemoveLayer(kOverlays, 1), ResultOk);
    ASSERT_EQ(view->RemoveLayer(kOverlays, 3), ResultOk);
    EXPECT_EQ(Count(kOverlays), 2u);
    EXPECT_EQ(X(kOverlays, 1), 10.0f);
    EXPECT_EQ(X(kOverlays, 2), 50.0f);
    // Each removed layer takes its own node and its own shader out of the palettes, hence two
    // fewer of both.
    EXPECT_EQ(PaletteCount(kNodePalette), nodes - 2);
    EXPECT_EQ(PaletteCount(kShaderPalette), shaders - 2);
}

// Layer positions are pixels from the top left corner with y down, while the node's matrix has its
// origin at the middle of the view with y up.
TEST_F(LayerTest, TheQuadSitsAtItsPixelPositionWithTheTexturesSize) {
    ASSERT_EQ(view->AddLayer(kBackdrops, 1, wide, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0), ResultOk);
    uint32_t index = 0;
    // The newest palette entry is the layer's node only while nothing else has been added since
    // AddLayer.
    ASSERT_EQ(Palette(kNodePalette).Last(&index), ResultOk);  // the layer's node
    NodeInterface* node = nullptr;
    ASSERT_EQ(Palette(kNodePalette).GetResourcePtr(index, &NodeInterface::kIid, reinterpret_cast<void**>(&node)),
              ResultOk);
    Matrix4 local;
    node->GetLocalMatrix(&local);
    // The left edge is at -640 / 2 = -320 and half the texture is 32, giving -288. The top is at
    // 480 / 2 = 240, less half of 32, giving 224. The axes carry the full size, 64 and 32.
    EXPECT_FLOAT_EQ(local.translation.x, -288.0f);
    EXPECT_FLOAT_EQ(local.translation.y, 224.0f);
    EXPECT_FLOAT_EQ(local.xAxis.x, 64.0f);
    EXPECT_FLOAT_EQ(local.yAxis.y, 32.0f);

    ASSERT_EQ(view->SetLayerRotation(kBackdrops, 1, 90.0f), ResultOk);
    node->GetLocalMatrix(&local);
    EXPECT_FLOAT_EQ(local.translation.x, -288.0f);  // turned about its centre
    EXPECT_NEAR(local.xAxis.x, 0.0f, 1e-4f);
    EXPECT_NEAR(local.xAxis.y, -64.0f, 1e-4f);  // clockwise on the screen
    EXPECT_NEAR(local.yAxis.x, 32.0f, 1e-4f);

    // Rotation goes back to 0 so that the x axis shows the scaled width directly: 64 * 2 = 128.
    ASSERT_EQ(view->SetLayerScale(kBackdrops, 1, 2.0f), ResultOk);
    ASSERT_EQ(view->SetLayerRotation(kBackdrops, 1, 0.0f), ResultOk);
    ASSERT_EQ(view->SetLayerRegistration(kBackdrops, 1, 4.0f, 6.0f), ResultOk);
    node->GetLocalMatrix(&local);
    // The half sizes are doubled too, 64 and 32. The registration point moves the quad left by 4
    // and up by 6, unscaled, giving -260 and 214.
    EXPECT_FLOAT_EQ(local.translation.x, -320.0f + 64.0f - 4.0f);
    EXPECT_FLOAT_EQ(local.translation.y, 240.0f - 32.0f + 6.0f);
    EXPECT_FLOAT_EQ(local.xAxis.x, 128.0f);
    node->Release();
}

TEST_F(LayerTest, BackdropsDrawBeforeTheSceneAndOverlaysAfterWithTheirBlend) {
    ASSERT_EQ(layer->SetWindowRect(0, 0, 640, 480, 0), ResultOk);
    ASSERT_EQ(view->SetRootNode(root), ResultOk);
    ASSERT_EQ(view->AddLayer(kBackdrops, 1, wide, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0), ResultOk);
    ASSERT_EQ(view->AddLayer(kOverlays, 1, wide, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0), ResultOk);
    ASSERT_EQ(view->SetLayerBlend(kOverlays, 1, 40.0f), ResultOk);
    // Drops the calls made while setting up, so that the first recorded one belongs to the render.
    layer->ClearCalls();
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    ForgetPreparedRoot();
    std::vector<std::string> projections;
    // Keeps the calls in the order they were made; rfind with position 0 serves as a prefix test.
    for (const std::string& call : layer->CallTexts())
        if (call.rfind("SetProjectionMode", 0) == 0 || call.rfind("DrawPolygons", 0) == 0) projections.push_back(call);
    ASSERT_GE(projections.size(), 3u);
    EXPECT_EQ(projections.front(), "SetProjectionMode(1)");  // the backdrops
    // Both layer lists are drawn in mode 1, so mode 0 is set once, for the scene between them.
    EXPECT_EQ(std::count(projections.begin(), projections.end(), "SetProjectionMode(0)"), 1);
    uint32_t material = 0;
    ASSERT_EQ(Palette(kMaterialPalette).Find("Default Layer Material", &material), ResultOk);
    MaterialResourceInterface* shared = nullptr;
    ASSERT_EQ(Palette(kMaterialPalette).GetResourcePtr(material, &MaterialResourceInterface::kIid,
                                                       reinterpret_cast<void**>(&shared)), ResultOk);
    float opacity = 0.0f;
    shared->GetOpacity(&opacity);
    // The overlay's blend of 40 is a percentage and becomes 0.4. The material is found by name in
    // the palette, and it still holds this value after the render because the overlay was drawn
    // last.
    EXPECT_FLOAT_EQ(opacity, 0.4f);
    shared->Release();
}

}  // namespace
