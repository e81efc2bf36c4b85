/*
 * Checks how path objects join, split, copy and move, and what they do when the host refuses
 * memory. SetUp stores a plug-in path before each test, from which the plug-in directory is
 * derived. Paths are compared as text through PathText, or by handle where the fallback path is
 * expected.
 */
#include "_api_v7/hvx_filepath.h"
#include "support/host7_fixture.h"

namespace {

using hvx7::FilePath;
using hvx7::String;
using testing_support::Host7Test;

class FilePathTest : public Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        ASSERT_TRUE(hvx7::StorePluginPath("/opt/plugins/Vaporel/Vaporel.so"));
    }
    std::string PathText(const FilePath& path) { return Text(path.ToString()); }
};

TEST_F(FilePathTest, PluginDirectoryAndJoins) {
    // The directory is the stored path without its last part: "/opt/plugins/Vaporel/Vaporel.so"
    // gives "/opt/plugins/Vaporel".
    const FilePath resources = hvx7::FilePathJoin(hvx7::PluginDirectory(), FilePath(String("Resources")));
    EXPECT_EQ(PathText(resources), "/opt/plugins/Vaporel/Resources");
    // The copy needs a handle of its own, because appending changes it in place and resources must
    // keep its text.
    FilePath preferences(resources);
    preferences.AppendComponent(FilePath(String("Preferences")));
    EXPECT_EQ(PathText(preferences), "/opt/plugins/Vaporel/Resources/Preferences");
    EXPECT_EQ(PathText(preferences.DirectoryPart()), "/opt/plugins/Vaporel/Resources");
    EXPECT_EQ(PathText(resources), "/opt/plugins/Vaporel/Resources");
}

TEST_F(FilePathTest, AssignFromAPathWithoutHandleLeavesTheTarget) {
    FilePath target(String("/kept"));
    FilePath source(String("/gone"));
    FilePath taken(std::move(source));
    // source lost its handle to taken. Assigning from it changes nothing, so target keeps "/kept"
    // and is not emptied.
    target = source;
    EXPECT_EQ(PathText(target), "/kept");
    target = taken;
    EXPECT_EQ(PathText(target), "/gone");
}

TEST_F(FilePathTest, OverlongPluginPathIsRefused) {
    // The longest accepted path has 1023 characters, not counting the terminating zero. The
    // refused one of 1024 must leave the earlier path stored, not a shortened one.
    const std::string longPath(1024, 'a');
    EXPECT_FALSE(hvx7::StorePluginPath(longPath.c_str()));
    EXPECT_STREQ(hvx7::PluginPath(), "/opt/plugins/Vaporel/Vaporel.so");
    EXPECT_TRUE(hvx7::StorePluginPath(longPath.substr(0, 1023).c_str()));
}

TEST_F(FilePathTest, RefusedAllocationsFallBackToTheStaticEmptyPath) {
    const FilePath source(String("/a/b"));
    // Makes the next host allocation fail, and that one alone, so it is armed again before each
    // step. source is built earlier to keep its own allocations out of the count.
    host().FailNthAllocation(1);
    FilePath empty;
    EXPECT_EQ(empty.Handle(), edition().EmptyFilePath());
    host().FailNthAllocation(1);
    FilePath copy(source);
    EXPECT_EQ(copy.Handle(), edition().EmptyFilePath());
    // Failed paths share this one static object. If appending changed it, every other path that
    // fell back to it would show the new text.
    copy.AppendComponent(source);
    EXPECT_EQ(PathText(copy), "") << "the static empty path stays empty";
    host().FailNthAllocation(1);
    EXPECT_EQ(source.DirectoryPart().Handle(), edition().EmptyFilePath());
    host().FailNthAllocation(1);
    EXPECT_EQ(PathText(source), "") << "no string from the host, an empty one";
    // A path on the fallback is not stuck there: once memory is available again, assignment gives
    // it a real value.
    copy = source;
    EXPECT_EQ(PathText(copy), "/a/b");
}

}  // namespace
