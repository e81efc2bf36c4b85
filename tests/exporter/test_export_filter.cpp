/*
 * Drives the export filter through its host-facing calls, Init, Message and Save, and checks how
 * result codes become host file errors. Options reach the filter through the settings container of
 * one null-object node, not as an argument, so a test stores them on the node before calling Save.
 * Afterwards it reads the settings back or looks for the files in a temporary folder. The node
 * lives for one test, from SetUp to TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document.h"
#include "exporter/export_filter.h"
#include "exporter/export_options.h"
#include "exporter/size_report.h"
#include "hvx_basecontainer.h"
#include "hvx_elements.h"
#include "hvx_filename.h"
#include "scx/foundation/component_registry.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ExportFilterTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node = halvex::NewObject(halvex::kTypeNullObject, u"filter");
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the node was made after the base fixture
        // came up, so it goes before that fixture is taken down.
        halvex::FreeElement(node);
        scx::ResetComponentRegistryIndexForTests();
        SceneTest::TearDown();
    }

    halvex::HostElement* Node() { return halvex::AsHandle(node); }
    ExportOptions Stored() {
        ExportOptions options;
        options.ReadFrom(hvx::BaseList::ReadSettings(Node()));
        return options;
    }
    void Store(const ExportOptions& options) {
        hvx::BaseContainer settings;
        options.WriteTo(settings);
        hvx::BaseList::WriteSettings(Node(), settings, 0);
    }
    ExportOptions Defaults() {
        ExportOptions options;
        options.SetDefaults();
        // SetDefaults leaves preview at 1; the tests that save run with it cleared.
        options.preview = 0;
        return options;
    }
    int32_t Save(const std::string& path, int32_t flags) {
        // A named local, so that the storage handed to the filter lives until Save has returned.
        const hvx::FilePath file{hvx::String(path.c_str())};
        return filter.Save(Node(), file.Storage(), scene().Handle(), flags);
    }

    halvex::Element* node = nullptr;
    ExportFilter filter;
    testing_support::TempFolder folder;
};

TEST_F(ExportFilterTest, InitStoresTheDefaults) {
    EXPECT_TRUE(filter.Init(Node()));
    const ExportOptions stored = Stored();
    EXPECT_EQ(stored.reportBits, kReportDump);
    EXPECT_EQ(stored.frameRate, 30.0f);
    EXPECT_EQ(stored.quality23, 1000);
    EXPECT_EQ(stored.preview, 1);
}

TEST_F(ExportFilterTest, OnlyTheSettingsMessageRepairsStoredOptions) {
    ExportOptions broken = Defaults();
    broken.frameRate = 0.0f;
    Store(broken);
    // The neighbouring message id is the control: the frame rate of 0 has to survive it, which
    // shows that the repair belongs to the settings message and not to Message as such.
    EXPECT_TRUE(filter.Message(Node(), kMessageSettingsChanged + 1, nullptr));
    EXPECT_EQ(Stored().frameRate, 0.0f);
    EXPECT_TRUE(filter.Message(Node(), kMessageSettingsChanged, nullptr));
    EXPECT_EQ(Stored().frameRate, 30.0f);
}

TEST_F(ExportFilterTest, SaveRepairsTheStoredOptionsBeforeExporting) {
    // The accepted range is 1 to 100, so one value lies below it and one above. Both are replaced
    // by 30, even when the flags ask for no export.
    for (const float frameRate : {0.0f, 101.0f}) {
        for (const int32_t flags : {0, kSaveExport}) {
            ExportOptions broken = Defaults();
            broken.frameRate = frameRate;
            Store(broken);
            const std::string path = folder.File("repaired" + std::to_string(flags) + ".w3d");
            EXPECT_EQ(Save(path, flags), 0);
            EXPECT_EQ(Stored().frameRate, 30.0f) << frameRate;
            // Flag bit 0 clear exports nothing.
            EXPECT_EQ(fs::exists(path), flags == kSaveExport) << flags;
            // The file name depends on the flags alone, so the second frame rate uses the same
            // path. A file left from the first round would satisfy the exists check without a new
            // export.
            fs::remove(path);
        }
    }
}

TEST_F(ExportFilterTest, SaveWritesTheDocumentAndItsReport) {
    ExportOptions options = Defaults();
    options.reportBits = kReportSizes;
    Store(options);
    scene().AddCube(u"Cube");
    const std::string path = folder.File("scene.w3d");
    ASSERT_EQ(Save(path, kSaveExport), 0);
    BlockStatistics statistics{};
    ASSERT_EQ(ReadBlockStatistics(path.c_str(), &statistics), scx::ResultOk);
    // The length found in the file's blocks must match the size on disk, so a cut file or a stray
    // tail fails here.
    EXPECT_EQ(statistics.totalLength, fs::file_size(path));
    EXPECT_TRUE(fs::exists(path + ".Stats.txt"));
}

TEST_F(ExportFilterTest, AFileThatCannotBeOpenedAnswersTheHostsError) {
    Store(Defaults());
    // The folder "missing" is never created, so opening fails, and the invalid-file result comes
    // back as the host's -105.
    EXPECT_EQ(Save(folder.File("missing/scene.w3d"), kSaveExport), -105);
}

TEST(ExportFilterResult, MapsResultsToHostFileErrors) {
    const struct {
        scx::ResultCode result;
        int32_t expected;
    } cases[] = {
        {scx::ResultOk, 0},
        {scx::ResultOutOfMemory, -7},
        {scx::ResultWriteFailed, -4},
        {scx::ResultReadFailed, -3},
        {scx::ResultUnsupported, -105},
        {scx::ResultInvalidFile, -105},
        {4, -105},
    };
    // Memory, write and read failures have host codes of their own; the other failures in the
    // table, the bare code 4 among them, share -105.
    for (const auto& c : cases) EXPECT_EQ(FileErrorOf(c.result), c.expected) << c.result;
}

}  // namespace
