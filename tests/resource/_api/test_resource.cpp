/*
 * Checks how the plugin loads, reads and gives back its resources from a temporary plugin folder.
 * Two hooks in the host's resource table count loads and frees and forward each call, so a test
 * can tell whether the host was asked at all. Some tests use the shared GlobalResource, which
 * LoadResourceString reads from; the others make their own PluginResource and call Release on it
 * before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host_values.h"
#include "hvx_resource.h"
#include "plugin_folder_fixture.h"
#include "resource_problems.h"
#include "support/recording_block.h"

namespace {

using hvx::FilePath;
using hvx::String;

std::string Utf8(const String& text) { return halvex::StringUtf8(text.Storage()); }

int g_loads = 0, g_frees = 0;

halvex::HostResource* CountLoad(const halvex::HostFilePath* folder) {
    // Counted before forwarding, so a load that fails in the host counts too.
    ++g_loads;
    return testing_support::RecordingBlock::Original().Resource()->Get<halvex::resource::Load>()(folder);
}
void CountFree(halvex::HostResource* resource) {
    ++g_frees;
    testing_support::RecordingBlock::Original().Resource()->Get<halvex::resource::Free>()(resource);
}

class Resources : public testing_support::PluginFolderTest {
protected:
    void SetUp() override {
        PluginFolderTest::SetUp();
        // Zeroed after the base set-up and before the hooks go in, so each test starts from 0.
        g_loads = g_frees = 0;
        recording_.emplace();
        recording_->Resource().Set<halvex::resource::Load>(&CountLoad);
        recording_->Resource().Set<halvex::resource::Free>(&CountFree);
    }

    FilePath Folder(const std::string& path) const { return FilePath(String(path.c_str())); }

    std::optional<testing_support::RecordingBlock> recording_;
};

TEST_F(Resources, StringsFoundAndMissing) {
    EXPECT_EQ(Utf8(hvx::LoadResourceString(10002)), "") << "before the resources are loaded";
    ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
    EXPECT_EQ(Utf8(hvx::LoadResourceString(10002)), "W3D");
    EXPECT_EQ(Utf8(hvx::LoadResourceString(10003)), "W3D Preview - ");
    EXPECT_EQ(Utf8(hvx::LoadResourceString(10004)), "W3D Double-Sided");
    // An unknown id, a negative id and a table not yet loaded all give the same empty string, so
    // callers cannot tell these cases apart.
    EXPECT_EQ(Utf8(hvx::LoadResourceString(10005)), "");
    EXPECT_EQ(Utf8(hvx::LoadResourceString(-1)), "");
}

TEST_F(Resources, LibraryWithoutResourceFolderLoadsNothing) {
    std::filesystem::remove_all(folder_.Path() / "res");
    EXPECT_FALSE(hvx::GlobalResource().LoadFromPluginDirectory());
    EXPECT_EQ(hvx::GlobalResource().Handle(), nullptr);
    EXPECT_EQ(Utf8(hvx::LoadResourceString(10002)), "");

    folder_.Write("res/strings.txt", "10002 W3D\nnot a string line\n");
    EXPECT_FALSE(hvx::GlobalResource().LoadFromPluginDirectory()) << "the host is asked only once";
    // Both calls answer false, so it is the count that shows the first failure was remembered and
    // not repeated.
    EXPECT_EQ(g_loads, 1);
}

TEST_F(Resources, UnreadableStringTableLoadsNothing) {
    folder_.Write("res/strings.txt", "10002 W3D\nnot a string line\n");
    // The problem list may already hold entries from before, so only those after this count are
    // looked at.
    const std::size_t told = halvex::ResourceProblemCount();
    EXPECT_FALSE(hvx::GlobalResource().LoadFromPluginDirectory());
    const std::vector<std::string> problems = halvex::ResourceProblemsAfter(told);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("strings.txt:2:"), std::string::npos) << problems[0];
}

TEST_F(Resources, SecondLoadNeitherReloadsNorChangesTheFolder) {
    testing_support::TempFolder other;
    other.Write("res/strings.txt", "10002 Other\n");
    hvx::PluginResource resource;
    ASSERT_TRUE(resource.LoadFromPath(Folder(folder_.Path().string())));
    // Answers true because resources are already held, not because the other folder was read.
    // String 10002 would otherwise be "Other".
    EXPECT_TRUE(resource.LoadFromPath(Folder(other.Path().string())));
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(Utf8(resource.LoadString(10002)), "W3D");
    resource.Release();
}

TEST_F(Resources, ReleaseGivesBackOnlyWhatItHolds) {
    hvx::PluginResource loaded;
    ASSERT_TRUE(loaded.LoadFromPath(Folder(folder_.Path().string())));
    loaded.Release();
    // The first Release leaves a null handle, so the second has nothing to free and the count
    // stays at 1.
    loaded.Release();
    EXPECT_EQ(g_frees, 1);
    EXPECT_EQ(loaded.Handle(), nullptr);

    hvx::PluginResource failed;
    EXPECT_FALSE(failed.LoadFromPath(Folder(folder_.File("no such folder"))));
    failed.Release();  // gives back the kept folder; the host has no resource to free
    EXPECT_EQ(g_frees, 1);

    hvx::PluginResource never;
    never.Release();
    EXPECT_EQ(g_frees, 1);
}

TEST_F(Resources, NoStorageForTheFolderIsAFailure) {
    hvx::PluginResource resource;
    host().FailNthAllocation(1);
    EXPECT_FALSE(resource.LoadFromPath(Folder(folder_.Path().string())));
    // The failure comes before the host is asked. Unlike a load the host has refused, it is not
    // remembered, so the next call can succeed.
    EXPECT_EQ(g_loads, 0);
    EXPECT_TRUE(resource.LoadFromPath(Folder(folder_.Path().string()))) << "a later call may still load";
    resource.Release();
}

}  // namespace
