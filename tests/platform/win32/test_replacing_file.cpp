// Files written aside and put in place whole: the target holds its old bytes or all the new ones,
// whatever happens in between, and nothing else is left beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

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

// A finished file waits beside the target for Commit; dropped, it leaves the target as it was.
TEST(ReplacingFile, AFinishedFileTakesItsPlaceOnlyWhenCommitted) {
    testing_support::TempFolder folder;
    const std::string target = folder.File("scene.w3d");
    folder.Write("scene.w3d", "old");
    {
        win32::ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(Write(file, "new"));
        ASSERT_TRUE(file.Finish());
        EXPECT_EQ(testing_support::FileText(file.WrittenPath()), "new");
        EXPECT_EQ(testing_support::FileText(target), "old");
    }
    EXPECT_EQ(testing_support::FileText(target), "old");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
    win32::ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(Write(file, "new"));
    ASSERT_TRUE(file.Finish());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(testing_support::FileText(target), "new");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// A write that fails keeps the system's reason, also when it surfaces only at the end.
TEST(ReplacingFile, AFailedWriteKeepsTheSystemsReason) {
    win32::ReplacingFile file;
    ASSERT_TRUE(file.Open("/dev/full"));
    EXPECT_EQ(file.Failure(), 0);
    Write(file, std::string(100000, 'x'));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Failure(), ENOSPC);

    testing_support::TempFolder folder;
    EXPECT_FALSE(file.Open(folder.File("no/such/folder/file.txt")));
    EXPECT_EQ(file.Failure(), ENOENT);
}

// A process id that no process has: one of a child that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Files a killed writer left beside a target go with the next write to that target; those of
// running writers and of other targets stay.
TEST(ReplacingFile, WhatAnEndedWriterLeftIsRemovedByTheNextWrite) {
    testing_support::TempFolder folder;
    const std::string ended = std::to_string(EndedProcess());
    const std::string longName = std::string(NAME_MAX - 4, 'n') + ".w3d";
    const std::string cutName = longName.substr(0, NAME_MAX - (ended.size() + 8)) + "." + ended + "-0.part";
    const std::vector<std::string> left = {"scene.w3d." + ended + "-0.part", "scene.w3d." + ended + "-17.part",
                                           cutName};
    const std::vector<std::string> kept = {"scene.w3d.1-0.part", "scene.w3d." + std::to_string(getpid()) + "-99.part",
                                           "scene.w3d.txt." + ended + "-0.part", "scene.w3d." + ended + "-x.part",
                                           "other.w3d." + ended + "-0.part"};
    for (const std::string& name : left) folder.Write(name, "left by a killed export");
    for (const std::string& name : kept) folder.Write(name, "someone else's");

    win32::ReplacingFile file;
    ASSERT_TRUE(file.Open(folder.File("scene.w3d")));
    ASSERT_TRUE(Write(file, "whole"));
    ASSERT_TRUE(file.Commit());
    ASSERT_TRUE(file.Open(folder.File(longName)));
    ASSERT_TRUE(file.Commit());
    for (const std::string& name : left) EXPECT_FALSE(fs::exists(folder.File(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder.File(name))) << name;
    EXPECT_EQ(FilesIn(folder.Path()), kept.size() + 2);
}

}  // namespace
