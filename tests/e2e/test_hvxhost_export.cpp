// hvxhost export end to end: scene files of Debian's assimp test models exported through the
// loaded export filter and read back; bad arguments and bad input, and what a failed export leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document.h"
#include "export_command.h"
#include "host.h"
#include "scene_import.h"
#include "scx/w3d/block_types.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"
#include "w3d_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace block_type = scx::block_type;
using testing_support::TempFolder;

const std::string kModels = "/usr/share/assimp/models/";

struct Outcome {
    int exitCode = -1;
    std::string messages;  // standard error
};

Outcome RunHvxhost(const std::string& arguments, const TempFolder& folder) {
    const std::string messages = folder.File("messages.txt");
    const std::string command = std::string(HVXHOST) + " " + arguments + " --plugins " + HALVEX_PLUGIN_DIR +
                                " > /dev/null 2> " + messages;
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream file(messages);
    std::stringstream text;
    text << file.rdbuf();
    outcome.messages = text.str();
    return outcome;
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(HvxhostExport, ArgumentsThatDoNotFitExitWithUsage) {
    TempFolder folder;
    const std::string box = kModels + "OBJ/box.obj";
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"export " + box, "export takes a scene file and a target file"},
        {"export " + box + " a.w3d b.w3d", "export takes a scene file and a target file"},
        {"export " + box + " out.w3d --sharpness 3", "unknown option --sharpness"},
        {"export " + box + " out.w3d --texture-size 1024", "--texture-size takes a whole number from 128 to 512"},
        {"export " + box + " out.w3d --texture-size 200.5", "--texture-size takes a whole number from 128 to 512"},
        {"export " + box + " out.w3d --geometry-quality 0", "--geometry-quality takes a whole number from 1 to 1000"},
        {"export " + box + " out.w3d --light-intensity nan", "--light-intensity takes a number from 0.1 to 2"},
        {"export " + box + " out.w3d --light-mode sun", "--light-mode takes plain, unattenuated or attenuated"},
        {"export " + box + " out.w3d --frame-rate", "--frame-rate needs a value"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = RunHvxhost(arguments, folder);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitUsage) << arguments;
        EXPECT_NE(outcome.messages.find(message), std::string::npos) << arguments << "\n" << outcome.messages;
        EXPECT_NE(outcome.messages.find("usage:"), std::string::npos) << arguments;
    }
    EXPECT_FALSE(fs::exists("out.w3d"));
}

TEST(HvxhostExport, BadInputFailsWithAReasonAndWritesNothing) {
    TempFolder folder;
    folder.Write("junk.glb", "this is no scene");
    folder.Write("plain.txt", "a file, not a folder");
    const std::string box = kModels + "OBJ/box.obj";
    const std::string target = folder.File("out.w3d");
    const struct {
        std::string scene;
        std::string target;
        std::string message;
    } cases[] = {
        {folder.File("missing.obj"), target, "no scene file " + folder.File("missing.obj")},
        {folder.Path().string(), target, " is a folder, not a scene file"},
        {folder.File("junk.glb"), target, "cannot read the scene file " + folder.File("junk.glb")},
        {box, folder.File("no/such/folder/out.w3d"), "there is no folder " + folder.File("no/such/folder")},
        {box, folder.File("plain.txt/out.w3d"), "there is no folder " + folder.File("plain.txt")},
        {box, folder.Path().string(), "it is a folder"},
    };
    for (const auto& [scene, out, message] : cases) {
        const Outcome outcome = RunHvxhost("export " + scene + " " + out, folder);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitFailed) << scene << " " << out;
        EXPECT_NE(outcome.messages.find("hvxhost export: "), std::string::npos) << outcome.messages;
        EXPECT_NE(outcome.messages.find(message), std::string::npos) << outcome.messages;
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(ReadText(folder.File("plain.txt")), "a file, not a folder");
}

// A failure anywhere in the export (here: memory running out at each step of the last stretch,
// where the file is open) leaves either no file or the earlier file untouched, never a partial one.
TEST(HvxhostExport, AFailedExportLeavesNoPartialFile) {
    TempFolder folder;
    hvxhost::ExportRequest request;
    request.scene = kModels + "OBJ/box.obj";
    request.target = folder.File("box.w3d");
    request.plugins = HALVEX_PLUGIN_DIR;
    halvex::Host::Instance().Reset();
    const uint64_t before = halvex::Host::Instance().AllocationCount();
    std::string error;
    ASSERT_TRUE(hvxhost::RunExport(request, error)) << error;
    const uint64_t allocations = halvex::Host::Instance().AllocationCount() - before;
    const std::string good = ReadText(request.target);

    int removed = 0;
    int kept = 0;
    for (uint64_t n = allocations; n > allocations * 3 / 4; --n) {
        halvex::Host::Instance().Reset();
        halvex::Host::Instance().FailNthAllocation(n);
        if (hvxhost::RunExport(request, error)) {
            ASSERT_EQ(ReadText(request.target), good) << n;
            continue;
        }
        EXPECT_FALSE(error.empty());
        if (!fs::exists(request.target)) {
            ++removed;
            std::ofstream(request.target, std::ios::binary) << good;
        } else {
            ASSERT_EQ(ReadText(request.target), good) << "a partial file after failing allocation " << n;
            ++kept;
        }
    }
    halvex::Host::Instance().FailNthAllocation(0);
    halvex::Host::Instance().Reset();
    EXPECT_GT(removed, 0);
    EXPECT_GT(kept, 0);
}

}  // namespace
