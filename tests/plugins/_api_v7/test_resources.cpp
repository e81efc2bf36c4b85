/*
 * Follows a plug-in resource from loading a folder through reading strings to release. The loaded
 * field records that the host was asked, whatever the answer, and later load calls go by it.
 * Release frees what the resource holds but leaves that field, and Clear resets it. The edition's
 * list of live resources and the count of resource problems show how often the host was really
 * involved.
 */
#include <string>
#include <vector>

#include "_api_v7/hvx_resource.h"
#include "resource_problems.h"
#include "support/host7_fixture.h"

namespace {

using halvex::v7::ResourceObject;
using hvx7::FilePath;
using hvx7::PluginResource;
using hvx7::String;

// The source folder of Vaporel holds its resource folder "Resources".
const FilePath VaporelFolder() { return FilePath(String(VAPOREL_FOLDER)); }

class ResourceTest : public testing_support::Host7Test {
protected:
    void TearDown() override {
        // Many tests have released the resource already; a second Release finds nothing to free.
        // It has to run while the host still exists.
        resource_.Release();
        Host7Test::TearDown();
    }

    std::size_t LiveResources() { return edition().LiveOf<ResourceObject>().size(); }

    PluginResource resource_{};
};

TEST_F(ResourceTest, LoadsOnceAndGivesTheStrings) {
    ASSERT_TRUE(resource_.LoadFromPath(VaporelFolder()));
    EXPECT_EQ(resource_.loaded, 1);
    ASSERT_NE(resource_.folder, nullptr);
    EXPECT_EQ(Text(resource_.folder->ToString()), VAPOREL_FOLDER);
    EXPECT_EQ(Text(resource_.LoadString(40001)), "Vaporel");
    EXPECT_EQ(Text(resource_.LoadString(40002)), "") << "an id the resources do not hold";

    ResourceObject* first = resource_.handle;
    // The path is not looked at again: loaded is 1, so the answer repeats the first success even
    // for a folder that does not exist.
    EXPECT_TRUE(resource_.LoadFromPath(FilePath(String("/elsewhere"))));
    EXPECT_EQ(resource_.handle, first) << "the host is asked once";
    EXPECT_EQ(LiveResources(), 1u);

    resource_.Release();
    EXPECT_EQ(resource_.handle, nullptr);
    EXPECT_EQ(resource_.folder, nullptr);
    // Stays 1 after the release, so it must not be read as a sign that there is a handle.
    EXPECT_EQ(resource_.loaded, 1);
    EXPECT_EQ(LiveResources(), 0u);
    resource_.Release();  // nothing left to free
}

TEST_F(ResourceTest, MissingFolderAsksTheHostOnce) {
    EXPECT_FALSE(resource_.LoadFromPath(FilePath(String("/nonexistent/Vaporel"))));
    EXPECT_EQ(resource_.loaded, 1);
    EXPECT_EQ(halvex::ResourceProblemsAfter(0),
              std::vector<std::string>{"/nonexistent/Vaporel/Resources: no resource folder"});
    // The folder is good this time, but loaded is already 1 from the failure, so the answer stays
    // false and no second problem is noted.
    EXPECT_FALSE(resource_.LoadFromPath(VaporelFolder()));
    EXPECT_EQ(halvex::ResourceProblemCount(), 1u);
}

TEST_F(ResourceTest, EmptyPathOrNoMemoryLoadsNothing) {
    EXPECT_FALSE(resource_.LoadFromPath(FilePath()));
    EXPECT_EQ(resource_.loaded, 0);
    EXPECT_NE(resource_.folder, nullptr) << "the copy is kept first";
    // Frees the kept copy of the path before Clear, which would otherwise drop the pointer to it.
    resource_.Release();

    resource_.Clear();
    const FilePath folder = VaporelFolder();
    // folder is built before this, so the refused allocation is the copy made inside LoadFromPath.
    // The host is not asked in that case and loaded stays 0, which leaves the next call free to
    // try.
    host().FailNthAllocation(1);
    EXPECT_FALSE(resource_.LoadFromPath(folder));
    EXPECT_EQ(resource_.folder, nullptr);
    EXPECT_EQ(resource_.loaded, 0);
    EXPECT_TRUE(resource_.LoadFromPath(folder)) << "the next call tries again";
}

TEST_F(ResourceTest, BorrowedHandleIsLeftToItsOwner) {
    PluginResource owner{};
    ASSERT_TRUE(owner.LoadFromPath(VaporelFolder()));
    // Sets the fields by hand to share the owner's handle, with no folder copy. Release must leave
    // this handle alone, both here and in TearDown, when the owner has already freed it.
    resource_ = {owner.handle, 1, 1, nullptr};
    resource_.Release();
    EXPECT_EQ(resource_.handle, owner.handle);
    EXPECT_EQ(Text(resource_.LoadString(40001)), "Vaporel");
    owner.Release();
}

TEST_F(ResourceTest, LibraryResourceLoadsFromThePluginFolder) {
    PluginResource& library = hvx7::LibraryResource();
    EXPECT_EQ(Text(hvx7::LoadResourceString(40001)), "") << "nothing loaded yet";
    // The resources are looked up beside the plug-in file, so the name of the file itself does not
    // matter.
    ASSERT_TRUE(hvx7::StorePluginPath(VAPOREL_FOLDER "/Vaporel.so"));
    EXPECT_TRUE(library.LoadFromPluginDirectory());
    EXPECT_EQ(Text(hvx7::LoadResourceString(40001)), "Vaporel");
    // This resource is shared by the whole library and outlives the test. Releasing it, clearing
    // it and emptying the plug-in path lets later tests start with nothing loaded.
    library.Release();
    library.Clear();
    hvx7::StorePluginPath("");
}

}  // namespace
