// Scene files the scene reader crashes on, never finishes or grows on without end: every command
// that reads a scene fails with exit status 3 and a message naming the file, and writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "export_command.h"
#include "support/malformed_scenes.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

using testing_support::RunCommand;

// Each command runs as its own process through RunCommand, so a crash while reading the scene
// shows here as an exit code and captured output and does not take the test down.
TEST(ReaderFaults, EveryCommandThatReadsASceneFailsWithTheFileNamed) {
    testing_support::TempFolder folder;
    const std::string scene = folder.File("crash.ply");
    folder.Write("crash.ply", testing_support::CrashingPly());
    const std::string plugins = std::string(" --plugins ") + HALVEX_PLUGIN_DIR;
    // The paths go into the command lines unquoted, so a new row needs paths without spaces. The
    // target is named again on its own because its place among the arguments differs from row to
    // row.
    const struct {
        std::string arguments;
        std::string target;
    } commands[] = {
        {"export " + scene + " " + folder.File("out.w3d") + plugins, "out.w3d"},
        {"mirror " + scene + " " + folder.File("mirrored.w3d") + " --object Anything" + plugins, "mirrored.w3d"},
        {"view " + scene + " " + folder.File("view.png"), "view.png"},
        {"render TOVRA " + folder.File("render.png") + " --scene " + scene + " --size 16x16" + plugins, "render.png"},
    };
    for (const auto& [arguments, target] : commands) {
        // Filling the target first lets the last check of the loop catch a run that empties,
        // replaces or deletes an existing file, which a check for a missing file would not.
        folder.Write(target, "what was there before");
        const testing_support::CommandOutcome outcome = RunCommand(std::string(HVXHOST) + " " + arguments);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitReaderFault) << arguments << "\n" << outcome.output;
        // The text ends at the opening bracket, so the reason that follows the file's name may
        // vary without failing the test.
        EXPECT_NE(outcome.output.find("the scene reader crashed on " + scene + " ("), std::string::npos)
            << outcome.output;
        EXPECT_EQ(testing_support::FileText(folder.File(target)), "what was there before") << arguments;
    }
}

// Each limit is an environment assignment in front of the host's path, so it holds for that one
// run, and the message must repeat its number: 48 in the variable gives "more than 48 MB".
TEST(ReaderFaults, HangsAndGrowthEndAtTheLimitsGiven) {
    testing_support::TempFolder folder;
    folder.Write("endless.ply", testing_support::EndlessPly());
    // This comes before the loop, so without the models neither case runs, the generated endless
    // PLY included.
    if (!std::filesystem::exists(testing_support::kGrowingOff)) GTEST_SKIP() << "no test models";
    const std::string plugins = std::string(" --plugins ") + HALVEX_PLUGIN_DIR;
    const struct {
        std::string limits;
        std::string scene;
        std::string message;
    } cases[] = {
        {"HALVEX_SCENE_SECONDS=1", folder.File("endless.ply"),
         "the scene reader did not finish " + folder.File("endless.ply") + " within 1 seconds"},
        {"HALVEX_SCENE_MEGABYTES=48", testing_support::kGrowingOff,
         std::string("the scene reader needed more than 48 MB for ") + testing_support::kGrowingOff},
    };
    for (const auto& [limits, scene, message] : cases) {
        const testing_support::CommandOutcome outcome = RunCommand(
            limits + " " + HVXHOST + " export " + scene + " " + folder.File("out.w3d") + plugins);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitReaderFault) << outcome.output;
        EXPECT_NE(outcome.output.find("hvxhost export: " + message), std::string::npos) << outcome.output;
        // Both cases name the same target and nothing creates it beforehand, so a file left by the
        // first case would fail the second as well.
        EXPECT_FALSE(std::filesystem::exists(folder.File("out.w3d")));
    }
}

// Without a limit set, the reader's time follows the file's size: a cut binary PLY that the reader
// never finishes is refused in seconds with the file named, while the package's largest model,
// which holds far more work, still exports.
TEST(ReaderFaults, TheTimeLimitFollowsTheFile) {
    const std::string models = "/usr/share/assimp/models/";
    const std::string cube = testing_support::FileText(models + "PLY/cube_binary.ply");
    // An empty text ends the test here, so the cut file written below holds at least one byte and
    // at most 33.
    if (cube.empty()) GTEST_SKIP() << "no test models";
    testing_support::TempFolder folder;
    folder.Write("cut.ply", cube.substr(0, 33));
    const std::string plugins = std::string(" --plugins ") + HALVEX_PLUGIN_DIR;
    const std::string scene = folder.File("cut.ply");
    const auto start = std::chrono::steady_clock::now();
    const testing_support::CommandOutcome cut =
        RunCommand(std::string(HVXHOST) + " export " + scene + " " + folder.File("out.w3d") + plugins);
    // The time covers the whole process, start and shutdown included, which is why 10 seconds are
    // allowed for a limit of 5.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(cut.exitCode, hvxhost::kExitReaderFault) << cut.output;
    // This command line sets no limit, so the 5 seconds must come from the host itself.
    EXPECT_NE(cut.output.find("hvxhost export: the scene reader did not finish " + scene + " within 5 seconds"),
              std::string::npos)
        << cut.output;
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.w3d")));

    const std::string largest = models + "IFC/AC14-FZK-Haus.ifc";
    const testing_support::CommandOutcome outcome =
        RunCommand(std::string(HVXHOST) + " export " + largest + " " + folder.File("haus.w3d") + plugins);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    // The size guards against an export that reports success but writes next to nothing. If no
    // file exists, file_size throws, which also fails the test.
    EXPECT_GT(std::filesystem::file_size(folder.File("haus.w3d")), 100000u);
}

}  // namespace
