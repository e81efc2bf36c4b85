// hvxhost export killed at random moments, many of them while it writes: the W3D file, its dump
// and its size report at the target are each the old file or the whole new one, never anything in
// between; the dump and the report are new only beside a new W3D file; and what a killed export
// left beside the target goes with the next export.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kScene = "/usr/share/assimp/models/3DS/fels.3ds";

// hvxhost export of the scene to `target` with its size report, started and left running.
pid_t StartExport(const std::string& target) {
    const std::vector<std::string> arguments = {HVXHOST, "export", kScene, target, "--report", "--dump", "--plugins",
                                                HALVEX_PLUGIN_DIR};
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t process = -1;
    const int spawned = posix_spawn(&process, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0 ? process : -1;
}

// The files being written beside the targets, or left there.
int FilesBeside(const fs::path& folder) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".part";
    return count;
}

// Kills the export at `delay` after its start, or once it writes when `atWrite` is set (and then
// after `delay` more); true when it was killed before it ended.
bool KillExport(pid_t process, const fs::path& folder, bool atWrite, Clock::duration delay) {
    if (atWrite) {
        while (FilesBeside(folder) == 0 && waitpid(process, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(delay);
    const bool running = waitpid(process, nullptr, WNOHANG) == 0 && kill(process, SIGKILL) == 0;
    if (running) waitpid(process, nullptr, 0);
    return running;
}

// Runs the export to its end; true when it succeeded.
bool Export(const std::string& target) {
    const pid_t process = StartExport(target);
    int status = 0;
    return process > 0 && waitpid(process, &status, 0) == process && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ExportKills, TheTargetIsAlwaysTheOldFileOrTheNewOne) {
    if (!fs::exists(kScene)) GTEST_SKIP() << "no test models";
    testing_support::TempFolder folder;
    const std::string target = folder.File("scene.w3d");
    const std::string dump = target + ".txt", report = target + ".Stats.txt";

    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(Export(target));
    const Clock::duration whole = Clock::now() - start;
    const std::string newFile = testing_support::FileText(target);
    const std::string newReport = testing_support::FileText(report);
    const std::string oldFile = "an earlier export", oldDump = "an earlier dump", oldReport = "an earlier report";

    std::mt19937 random(37);
    int killed = 0, leftBeside = 0;
    for (int round = 0; round < 24; ++round) {
        folder.Write("scene.w3d", oldFile);
        folder.Write("scene.w3d.txt", oldDump);
        folder.Write("scene.w3d.Stats.txt", oldReport);
        const bool atWrite = round % 2 == 1;
        const auto span = atWrite ? std::chrono::microseconds(3000) : std::chrono::duration_cast<std::chrono::microseconds>(whole);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count())(random));
        const pid_t process = StartExport(target);
        ASSERT_GT(process, 0);
        killed += KillExport(process, folder.Path(), atWrite, delay);

        const std::string file = testing_support::FileText(target);
        const std::string dumped = testing_support::FileText(dump);
        const std::string text = testing_support::FileText(report);
        EXPECT_TRUE(file == oldFile || file == newFile) << "round " << round << ": " << file.size() << " bytes";
        EXPECT_TRUE(dumped == oldDump || dumped.rfind("Debug Info for ", 0) == 0) << "round " << round;
        EXPECT_TRUE(text == oldReport || text == newReport) << "round " << round << ": " << text;
        if (file == oldFile) {
            EXPECT_TRUE(dumped == oldDump) << "round " << round << ": a new dump beside the old file";
            EXPECT_TRUE(text == oldReport) << "round " << round << ": a new report beside the old file";
        }
        leftBeside = std::max(leftBeside, FilesBeside(folder.Path()));
    }
    EXPECT_GT(killed, 12);
    EXPECT_GT(leftBeside, 0) << "no kill came while the files were written";
    ASSERT_TRUE(Export(target));
    EXPECT_EQ(FilesBeside(folder.Path()), 0) << "the next export removes what killed ones left";
}

}  // namespace
