// Files written aside and put in place whole: the target holds its old bytes or all the new ones,
// whatever happens in between, and nothing else is left beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/win32/replacing_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

bool Write(win32::ReplacingFile& file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file.Stream()) == text.size();
}

TEST(ReplacingFile, TheTargetChangesOnlyWhenCommitted) {
    testing_support::TempFolder folder;
    const std::string target = folder.File("picture.png");
    folder.Write("picture.png", "old");
    chmod(target.c_str(), 0640);

    win32::ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(Write(file, "new bytes"));
    EXPECT_EQ(testing_support::FileText(target), "old");
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(testing_support::FileText(target), "new bytes");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";

    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(Write(file, "dropped"));
    file.Discard();
    EXPECT_FALSE(file.Commit());
    {
        win32::ReplacingFile abandoned;
        ASSERT_TRUE(abandoned.Open(folder.File("new.png")));
        ASSERT_TRUE(Write(abandoned, "never committed"));
    }
    EXPECT_EQ(testing_support::FileText(target), "new bytes");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// The file written beside a target of the longest name the folder takes has a name it takes too.
TEST(ReplacingFile, TargetsOfTheLongestNamesAreReplaced) {
    testing_support::TempFolder folder;
    const std::string target = folder.File(std::string(NAME_MAX - 4, 'n') + ".w3d");
    win32::ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(Write(file, "whole"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(testing_support::FileText(target), "whole");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(ReplacingFile, LinksAndDevicesAreWrittenWhereTheyLead) {
    testing_support::TempFolder folder;
    folder.Write("real/report.txt", "old");
    fs::create_symlink(folder.File("real/report.txt"), folder.File("report.txt"));
    win32::ReplacingFile file;
    ASSERT_TRUE(file.Open(folder.File("report.txt")));
    ASSERT_TRUE(Write(file, "new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(folder.File("report.txt")));
    EXPECT_EQ(testing_support::FileText(folder.File("real/report.txt")), "new");

    ASSERT_TRUE(file.Open("/dev/null"));
    ASSERT_TRUE(Write(file, "nothing"));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    EXPECT_FALSE(file.Open(folder.Path().string())) << "a folder is not replaced";
    EXPECT_FALSE(file.Open(folder.File("no/such/folder/file.txt")));
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

}  // namespace
