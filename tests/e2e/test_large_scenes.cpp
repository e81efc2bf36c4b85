// Scenes wider and deeper than any call stack holds, exported through the loaded W3D filter and
// drawn through the exporter's scene as the preview shows it: 300,000 nulls beside one another,
// and a chain of 100,000 nulls; each holds the lit cube of the view references.
#include <gtest/gtest.h>

#include <string>

#include "document.h"
#include "export_command.h"
#include "halvex/scene_ids.h"
#include "plugin_loader.h"
#include "reference_pictures.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/node_globals.h"
#include "scx/w3d/block_types.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"
#include "view_command.h"
#include "view_scenes.h"
#include "w3d_contents.h"

namespace {

using halvex::Element;

constexpr int32_t kSettingAnimation = 10;

class LargeScenes : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        std::string error;
        ASSERT_TRUE(loader_.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    }
    void TearDown() override {
        loader_.EndAll();
        scx::ResetComponentRegistryIndexForTests();
        scx::ResetNodeGlobalsForTests();
        SceneTest::TearDown();
    }

    static std::u16string Name(uint32_t i) {
        const std::string text = "N" + std::to_string(i);
        return {text.begin(), text.end()};
    }

    // The lit cube below `parent`, turned as in the reference, lit by a lamp beside it, seen by
    // the editor camera from 7 units in front of the world's origin.
    Element& AddLitCube(Element& parent) {
        Element& cube = scene().AddCube(u"Cube", &parent);
        e2e::Place(cube, {0, 0, 0}, 0.6f, 0.4f);
        e2e::AddLamp(scene(), {-3.0f, 4.0f, -5.0f}, &parent);
        e2e::Place(*scene().Document().view->editorCamera, {0.0f, 0.0f, -7.0f});
        return cube;
    }

    // The names of the group nodes of the file in the order they were written, and the file.
    std::vector<std::string> Export(e2e::W3dContents& contents, bool animated = false) {
        testing_support::TempFolder folder;
        hvxhost::ExportRequest request;
        request.target = folder.File("large.w3d");
        if (animated) request.settings.push_back({kSettingAnimation, false, 1, 0});
        std::string error;
        EXPECT_TRUE(hvxhost::SaveAsW3d(scene().Document(), request, error)) << error;
        EXPECT_TRUE(e2e::ReadW3dFile(request.target, contents));
        std::vector<std::string> groups;
        for (const e2e::W3dBlock& block : contents.blocks)
            if (block.type == scx::block_type::GroupNodeBlock) groups.push_back(e2e::LeadingName(block.data));
        return groups;
    }

    // The scene drawn through its default view, as the preview draws it: the lit cube of the reference.
    void ExpectTheLitCube() {
        hvxhost::ViewRequest request;
        request.width = 160;
        request.height = 120;
        hvxhost::ViewResult result;
        std::string error;
        ASSERT_TRUE(hvxhost::DrawDocument(scene().Document(), request, result, error)) << error;
        EXPECT_EQ(result.triangles, 12u);
        e2e::ExpectMatchesReference(result.picture, "view", "lit_cube");
    }

    halvex::PluginLoader loader_;
};

TEST_F(LargeScenes, ThreeHundredThousandNullsSideBySide) {
    constexpr uint32_t kNulls = 300000;
    Element& crowd = scene().Add(halvex::kTypeNullObject, u"Crowd");
    for (uint32_t i = 1; i < kNulls; ++i) scene().Add(halvex::kTypeNullObject, Name(i), &crowd);
    AddLitCube(crowd);

    e2e::W3dContents contents;
    const std::vector<std::string> groups = Export(contents);
    ASSERT_EQ(groups.size(), kNulls + 1);
    EXPECT_EQ(groups[0], "Scene Root");
    EXPECT_EQ(groups[1], "Crowd");
    for (uint32_t i = 1; i < kNulls; ++i) {
        ASSERT_EQ(groups[i + 1], "N" + std::to_string(i));
        ASSERT_EQ(contents.nodes.at(groups[i + 1]).parent, "Crowd");
    }
    EXPECT_EQ(contents.nodes.at("Crowd").parent, "Scene Root");
    EXPECT_EQ(contents.nodes.at("Cube").parent, "Crowd");
    ExpectTheLitCube();
}

// The links step 1 along x and back in turn, so that the cube at the bottom stands where the
// reference's does; with animation the cube's track becomes its motion.
TEST_F(LargeScenes, AHundredThousandNullsDeep) {
    constexpr uint32_t kDepth = 100000;
    Element* parent = nullptr;
    for (uint32_t i = 0; i < kDepth; ++i)
        parent = &scene().Add(halvex::kTypeNullObject, Name(i), parent, {i % 2 ? -1.0f : 1.0f, 0, 0});
    Element& cube = AddLitCube(*parent);

    e2e::W3dContents contents;
    const std::vector<std::string> groups = Export(contents);
    ASSERT_EQ(groups.size(), kDepth + 1);
    EXPECT_EQ(contents.nodes.at("N0").parent, "Scene Root");
    for (uint32_t i = 1; i < kDepth; ++i) ASSERT_EQ(contents.nodes.at(groups[i + 1]).parent, groups[i]) << i;
    EXPECT_EQ(contents.nodes.at("Cube").parent, "N" + std::to_string(kDepth - 1));
    // The links cancel out: the cube stands in the world as it stands below the scene's root.
    const e2e::W3dMatrix world = contents.WorldMatrix("Cube");
    const e2e::W3dMatrix expected = contents.WorldMatrix("Scene Root") * contents.nodes.at("Cube").local;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) EXPECT_EQ(world.Column(column)[row], expected.Column(column)[row]);
    ExpectTheLitCube();

    // Animated, every link gets an export node that is sampled and let go again; the cube's track
    // becomes its motion.
    scene().AddTrack(cube, {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}});
    e2e::W3dContents animated;
    EXPECT_EQ(Export(animated, true).size(), kDepth + 1);
    EXPECT_EQ(animated.Count(scx::block_type::MotionBlock), 1u);
}

}  // namespace
