/*
 * Exercises the export scene that the fixture provides ready for use: its node hierarchy, the
 * names it gives to entries, and the files it writes. Groups and model resources are entered into
 * palettes under names that MakeUniqueName fits to what the palette already holds, and the tests
 * read those names back by index. Written files are checked by reading their block statistics and
 * by looking at the folder. A test that needs clean palettes midway releases the scene and
 * initializes it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exporter/builder_entries.h"
#include "exporter/export_scene_context.h"
#include "exporter/size_report.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/model_resource.h"
#include "hvx_string.h"
#include "export_scene_fixture.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ExportSceneContextTest : public WithExportScene<testing_support::HostTest> {
protected:
    scx::ResultCode Write(const std::string& path) {
        return exportScene.WriteFile(hvx::String(path.c_str()), 0xFFFF, 1000, 1000, 1000);
    }

    testing_support::TempFolder folder;
};

// Works for any palette, so the repeated-name test uses it for model resources as well as nodes.
// The size starts out as the capacity of the buffer.
std::string NodeName(scx::PaletteInterface* palette, uint32_t index) {
    char name[256];
    uint32_t size = sizeof name;
    EXPECT_GE(palette->GetName(index, &size, name), 0);
    return name;
}

TEST_F(ExportSceneContextTest, SceneRootHangsBelowTheWorldAndTurnsZ) {
    ASSERT_NE(exportScene.GetWorld(), nullptr);
    ASSERT_NE(exportScene.GetSceneRoot(), nullptr);
    scx::NodeInterface* child = nullptr;
    ASSERT_EQ(exportScene.GetWorld()->GetFirstChild(&child), scx::ResultOk);
    EXPECT_EQ(child, exportScene.GetSceneRoot());

    uint32_t index = 0;
    ASSERT_EQ(exportScene.GetNodePalette()->Find("Scene Root", &index), scx::ResultOk);
    // The index was set to 0 before the search, so this also fails when Find reports success
    // without filling it in.
    EXPECT_NE(index, 0u);
    scx::Matrix4 local;
    ASSERT_EQ(exportScene.GetSceneRoot()->GetLocalMatrix(&local), scx::ResultOk);
    // Only z is turned, which mirrors the scene across the xy plane: a point (1, 2, 3) below this
    // node lands at (1, 2, -3) in the world.
    EXPECT_EQ(local.zAxis.z, -1.0f);
    EXPECT_EQ(local.xAxis.x, 1.0f);
    EXPECT_EQ(local.yAxis.y, 1.0f);
    EXPECT_EQ(local.translation.x, 0.0f);
}

TEST_F(ExportSceneContextTest, GroupsGetUniqueNamesAndTheirMatrix) {
    scx::NodeInterface* group = nullptr;
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(exportScene.CreateGroup("Box", {1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, exportScene.GetSceneRoot(),
                                      &group, &first, true),
              scx::ResultOk);
    // The parent and the returned node are both optional and are null here. Names are compared
    // without regard to case, so "box" clashes with "Box", yet the result keeps the spelling asked
    // for: "box.1".
    ASSERT_EQ(exportScene.CreateGroup("box", {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, nullptr, &second, true),
              scx::ResultOk);
    EXPECT_EQ(NodeName(exportScene.GetNodePalette(), first), "Box");
    EXPECT_EQ(NodeName(exportScene.GetNodePalette(), second), "box.1");

    scx::Matrix4 local;
    ASSERT_EQ(group->GetLocalMatrix(&local), scx::ResultOk);
    EXPECT_EQ(local.xAxis.y, 1.0f);
    EXPECT_EQ(local.yAxis.x, -1.0f);
    EXPECT_EQ(local.translation.z, 3.0f);
    scx::NodeInterface* child = nullptr;
    ASSERT_EQ(exportScene.GetSceneRoot()->GetFirstChild(&child), scx::ResultOk);
    EXPECT_EQ(child, group);
    // CreateGroup hands out a reference along with the node, and the caller has to give it back.
    group->Release();
}

TEST_F(ExportSceneContextTest, UniqueNamesCountUpAndCutLongNames) {
    // When this name is already taken, the suffix is not put behind all 200 characters: the name
    // is cut to its first 112 and ".1" follows, 114 characters in all. A suffix put on first and
    // cut afterwards would be lost.
    const std::string longName(200, 'n');
    struct Case {
        std::string name;
        std::vector<std::string> present;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Cube", {}, "Cube"},
        {"Cube", {"cube"}, "Cube.1"},
        {"Cube", {"Cube", "Cube.1"}, "Cube.2"},
        {longName, {longName}, longName.substr(0, 112) + ".1"},
    };
    for (const Case& c : cases) {
        // Fetched anew in each round, because the scene that owned the last palette has been
        // released by then.
        scx::PaletteInterface* palette = exportScene.GetModelPalette();
        for (const std::string& present : c.present) {
            uint32_t index = 0;
            ASSERT_GE(palette->Add(present.c_str(), &index), 0);
        }
        char name[kBuilderNameCapacity];
        ASSERT_EQ(MakeUniqueName(palette, name, c.name.c_str(), sizeof name), scx::ResultOk);
        EXPECT_EQ(std::string(name), c.expected);
        // Starts the next case with a fresh scene; otherwise "Cube" from an earlier case would
        // still be taken and shift the expected numbers.
        exportScene.Release();
        ASSERT_EQ(exportScene.Initialize(), scx::ResultOk);
    }
}

// Names made unique one after another go on counting where the last search for the same name
// ended, and come out as a search from 1 gives them: past names entered under their own suffixed
// form, in any letter case, and for each palette on its own.
TEST_F(ExportSceneContextTest, RepeatedNamesTakeTheNextFreeNumber) {
    // The steps build on each other, so their order matters. "Null.4", entered by name, makes the
    // search go from 3 to 5; "NULL" shares the count and gets 6; "null.7" takes 7, so the next is
    // 8. Model resources begin anew at "Null", and the groups then go on at 9, untouched by them.
    const struct {
        const char* name;
        bool model;  // a model resource rather than a group
        const char* expected;
    } steps[] = {
        {"Null", false, "Null"},     {"Null", false, "Null.1"},   {"Null", false, "Null.2"},
        {"Null.4", false, "Null.4"}, {"Null", false, "Null.3"},   {"Null", false, "Null.5"},
        {"NULL", false, "NULL.6"},   {"null.7", false, "null.7"}, {"Null", false, "Null.8"},
        {"Null", true, "Null"},      {"Null", true, "Null.1"},    {"Null", false, "Null.9"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        uint32_t index = 0;
        if (step.model) {
            scx::ModelResourceInterface* resource = nullptr;
            ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXModelResource, &resource), scx::ResultOk);
            ASSERT_EQ(exportScene.AddModelResource(step.name, resource, &index, true), scx::ResultOk);
            // Gives up the reference from CreateComponent; the check goes through the palette and
            // its index, not through this pointer.
            resource->Release();
            EXPECT_EQ(NodeName(exportScene.GetModelPalette(), index), step.expected);
        } else {
            ASSERT_EQ(exportScene.CreateGroup(step.name, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, nullptr, &index,
                                              true),
                      scx::ResultOk);
            EXPECT_EQ(NodeName(exportScene.GetNodePalette(), index), step.expected);
        }
    }
}

// A name made unique but never entered stays free: the next search for the name finds it again.
TEST_F(ExportSceneContextTest, AUniqueNameLeftUnusedIsMadeAgain) {
    scx::PaletteInterface* palette = exportScene.GetNodePalette();
    uint32_t index = 0;
    ASSERT_GE(palette->Add("Box", &index), 0);
    // Remembers between calls where the search for a name ended. The caller owns it and may leave
    // it out, as the test of long names does.
    SuffixNumbers numbers;
    char first[kBuilderNameCapacity];
    char second[kBuilderNameCapacity];
    ASSERT_EQ(MakeUniqueName(palette, first, "Box", sizeof first, &numbers), scx::ResultOk);
    // Making a name reserves nothing. If the remembered number were taken as used, this call would
    // answer "Box.2" and leave a gap.
    ASSERT_EQ(MakeUniqueName(palette, second, "Box", sizeof second, &numbers), scx::ResultOk);
    EXPECT_EQ(std::string(first), "Box.1");
    EXPECT_EQ(std::string(second), "Box.1");
    // Entering "Box.1" is what makes it taken, so the search after this moves on to 2.
    ASSERT_GE(palette->Add(second, &index), 0);
    ASSERT_EQ(MakeUniqueName(palette, second, "Box", sizeof second, &numbers), scx::ResultOk);
    EXPECT_EQ(std::string(second), "Box.2");
}

TEST_F(ExportSceneContextTest, EmptySceneWritesAValidFileThatReadsBack) {
    const std::string path = folder.File("empty.w3d");
    ASSERT_EQ(Write(path), scx::ResultOk);
    BlockStatistics statistics{};
    ASSERT_EQ(ReadBlockStatistics(path.c_str(), &statistics), scx::ResultOk);
    EXPECT_EQ(statistics.totalLength, fs::file_size(path));
    EXPECT_EQ(statistics.fileVersion, 17u);
    EXPECT_GE(statistics.blockCount, 1u);

    // WriteReport takes the path of the scene file and adds the ending itself, so the report lies
    // beside the scene.
    ASSERT_EQ(exportScene.WriteReport(hvx::String(path.c_str())), scx::ResultOk);
    EXPECT_TRUE(fs::exists(path + ".Stats.txt"));
}

TEST_F(ExportSceneContextTest, PathsAreNeverCut) {
    // A path far beyond 127 characters is written under its whole name.
    const fs::path deep = folder.Path() / std::string(90, 'd') / std::string(90, 'e');
    // Each folder name has 90 characters, below the usual limit of 255 for a single name, while
    // the two together push the path past 200. The folders must exist first, since writing does
    // not create them, as the failures below show.
    fs::create_directories(deep);
    const std::string longPath = (deep / "scene.w3d").string();
    ASSERT_GT(longPath.size(), 200u);
    EXPECT_EQ(Write(longPath), scx::ResultOk);
    EXPECT_TRUE(fs::exists(longPath));
    // Exactly one entry may be in the folder: a second file under a shortened name would show up
    // here even though the full name exists.
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 1);

    const struct {
        std::string path;
        scx::ResultCode expected;
    } failures[] = {
        {"", scx::ResultInvalidFile},
        {folder.File("missing/scene.w3d"), scx::ResultInvalidFile},
    };
    for (const auto& failure : failures) EXPECT_EQ(Write(failure.path), failure.expected) << failure.path;
}

}  // namespace
