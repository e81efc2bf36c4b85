/*
 * Follows the shared registry of render layers through its life, and the texture deletion that
 * runs over it. Layers enter the registry when they are created and leave it on their last
 * release, and Instance is null once none is left. The deletions are observed through the calls
 * each recording layer keeps, whose sequence numbers can be compared between layers.
 */
#include <gtest/gtest.h>

#include "render_layer_fixture.h"
#include "scx/scene/layer_registry.h"

namespace {

using scx::DeleteTextureInAllLayers;
using scx::LayerRegistry;
using testing_support::RecordingRenderLayer;
using testing_support::RenderLayerTest;

using LayerRegistryTest = RenderLayerTest;

TEST_F(LayerRegistryTest, LivesFromTheFirstLayerToTheLast) {
    LayerRegistry* registry = LayerRegistry::Instance();
    ASSERT_NE(registry, nullptr);
    RecordingRenderLayer* second = RecordingRenderLayer::Create();
    EXPECT_EQ(LayerRegistry::Instance(), registry);
    second->Release();
    EXPECT_EQ(LayerRegistry::Instance(), registry);
    layer->Release();
    // The fixture's layer is gone after this release, so the pointer is cleared to keep it from
    // being used again.
    layer = nullptr;
    EXPECT_EQ(LayerRegistry::Instance(), nullptr);

    RecordingRenderLayer* next = RecordingRenderLayer::Create();
    EXPECT_NE(LayerRegistry::Instance(), nullptr);
    next->Release();
    EXPECT_EQ(LayerRegistry::Instance(), nullptr);
}

TEST_F(LayerRegistryTest, DeletesATextureInEveryLayerNewestFirst) {
    RecordingRenderLayer* second = RecordingRenderLayer::Create();
    DeleteTextureInAllLayers(5);
    ASSERT_EQ(layer->CountOf("DeleteTexture"), 1u);
    ASSERT_EQ(second->CountOf("DeleteTexture"), 1u);
    EXPECT_EQ(second->Calls()[0].Text(), "DeleteTexture(5)");
    EXPECT_LT(second->Calls()[0].sequence, layer->Calls()[0].sequence);

    layer->ClearCalls();
    second->Release();
    DeleteTextureInAllLayers(6);
    EXPECT_EQ(layer->CallTexts(), std::vector<std::string>{"DeleteTexture(6)"});
}

TEST_F(LayerRegistryTest, RegisteringALayerTwiceKeepsOneEntry) {
    // Creating the fixture's layer already registered it, so this is the second time.
    ASSERT_EQ(LayerRegistry::Instance()->Register(layer), scx::ResultOk);
    DeleteTextureInAllLayers(9);
    EXPECT_EQ(layer->CountOf("DeleteTexture"), 1u);
}

TEST_F(LayerRegistryTest, TextureZeroIsNeverDeleted) {
    EXPECT_EQ(DeleteTextureInAllLayers(0), scx::ResultOk);
    EXPECT_EQ(layer->CountOf("DeleteTexture"), 0u);
}

}  // namespace
