/*
 * Checks how a resource folder and its table of strings are loaded. Each test lays out a folder
 * named res inside a temporary one and calls Load, which gives the folder, or nothing with a
 * message when the table is bad. A missing folder also gives nothing, but with an empty message,
 * so a caller has to look at the message to tell the two apart.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "resource_folder.h"
#include "support/temp_folder.h"

namespace {

using halvex::ResourceFolder;
using Strings = std::map<int32_t, std::string>;

// Load reads the folder anew at each call, so a test can change the files between calls and see
// the effect.
class ResourceFolderFormat : public ::testing::Test {
protected:
    std::optional<ResourceFolder> Load(std::string& error) { return ResourceFolder::Load(folder_.File("res"), error); }

    testing_support::TempFolder folder_;
};

TEST_F(ResourceFolderFormat, ReadsIdsAndTexts) {
    // One space ends the id and the rest of the line is the text: a second space belongs to it,
    // and so does a space at the end. A carriage return before the line's end is dropped, and an
    // id alone has an empty text.
    folder_.Write("res/strings.txt",
                  "# names\n"
                  "10002 W3D\n"
                  "\n"
                  "10003 W3D Preview - \r\n"
                  "10004  two spaces\n"
                  "10005\n"
                  "-7 négatif ✓\n");
    std::string error;
    const auto folder = Load(error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(folder->Strings(), (Strings{{10002, "W3D"},
                                          {10003, "W3D Preview - "},
                                          {10004, " two spaces"},
                                          {10005, ""},
                                          {-7, "négatif ✓"}}));
}

TEST_F(ResourceFolderFormat, BadLinesMakeTheFolderUnreadableAndSayWhere) {
    const struct {
        const char* table;
        const char* where;
    } cases[] = {
        {"10002 W3D\nW3D\n", "strings.txt:2: expected a string id"},
        {"10002W3D\n", "strings.txt:1: expected a string id"},
        {"\n# c\n10002 a\n10002 b\n", "strings.txt:4: string 10002 is given twice"},
        {"99999999999 too big\n", "strings.txt:1: expected a string id"},
    };
    for (const auto& c : cases) {
        folder_.Write("res/strings.txt", c.table);
        std::string error;
        EXPECT_FALSE(Load(error)) << c.table;
        // The place is searched for inside the message, which may hold more around it.
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

TEST_F(ResourceFolderFormat, MissingFolderIsNoErrorAndAFolderWithoutTableHasNoStrings) {
    // The old text shows that Load empties the message itself.
    std::string error = "stale";
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error, "");

    // Writing the file creates the folder around it, which then exists but has no strings.txt.
    folder_.Write("res/TagDoubleSided.tif", "");
    const auto folder = Load(error);
    ASSERT_TRUE(folder) << error;
    EXPECT_TRUE(folder->Strings().empty());
}

// A folder or a pipe in the table's place is refused at once: a pipe is never waited on.
TEST_F(ResourceFolderFormat, AStringTableThatIsNotAFileCannotBeRead) {
    // Writing a file below this name turns strings.txt itself into a folder.
    folder_.Write("res/strings.txt/inside", "");
    std::string error;
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error, "cannot read " + folder_.File("res/strings.txt") + ": it is no plain file");

    std::filesystem::remove_all(folder_.File("res/strings.txt"));
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does so here: a loader that waited would hang the test.
    ASSERT_EQ(mkfifo(folder_.File("res/strings.txt").c_str(), 0600), 0);
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error, "cannot read " + folder_.File("res/strings.txt") + ": it is no plain file");
}

}  // namespace
