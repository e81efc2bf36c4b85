// hvxhost mirror: a scene file in, its mirrored hierarchy printed or saved through Sceneport.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::CommandOutcome;

// hvxhost with the arguments and what it printed, standard error too unless `errors` sends it
// elsewhere. A run that does not end within a minute is stopped and fails.
Outcome RunHvxhost(const std::string& arguments, const std::string& errors = "2>&1") {
    // When the minute is up, timeout ends with 124, which differs from the 0, 1 and 2 the tests
    // expect. The arguments are not quoted here, so a caller has to write an empty value as ''.
    return testing_support::RunCommand("timeout 60 " + std::string(HVXHOST) + " " + arguments, errors);
}

Outcome RunMirror(const std::string& arguments) { return RunHvxhost("mirror " + arguments); }

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Asked for, a usage goes once to standard output and the command ends with 0.
TEST(HvxhostHelp, EachCommandPrintsItsUsageWhenAsked) {
    const struct {
        const char* arguments;
        const char* usage;
    } cases[] = {
        {"--help", "usage: hvxhost load"},     {"-h", "usage: hvxhost load"},
        {"render --help", "hvxhost render"},   {"load --help", "hvxhost load"},
        {"export --help", "hvxhost export"},   {"view --help", "hvxhost view"},
        {"mirror --help", "usage: hvxhost mirror"}, {"edit --help", "usage: hvxhost edit"},
        {"mirror -h", "usage: hvxhost mirror"},
    };
    for (const auto& [arguments, usage] : cases) {
        // Standard error is dropped, so a usage found in the output can only have come from
        // standard output.
        const Outcome outcome = RunHvxhost(arguments, "2>/dev/null");
        EXPECT_EQ(outcome.exitCode, 0) << arguments << "\n" << outcome.output;
        EXPECT_EQ(Occurrences(outcome.output, "usage:"), 1u) << arguments << "\n" << outcome.output;
        EXPECT_EQ(Occurrences(outcome.output, usage), 1u) << arguments << "\n" << outcome.output;
        // The test for emptiness must come first, as back() on an empty string is undefined.
        EXPECT_TRUE(!outcome.output.empty() && outcome.output.back() == '\n') << arguments;
    }
    // Redirections apply from left to right: standard error first takes over the captured output,
    // then standard output alone is discarded. In the opposite order both would be lost.
    const Outcome wrong = RunHvxhost("frobnicate", "2>&1 >/dev/null");
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(Occurrences(wrong.output, "usage:"), 1u) << "on standard error";
}

class MirrorCommand : public testing::Test {
protected:
    // A rig with an arm at (3, 1, 0) and a hand 2 further along z, the arm carrying a triangle. The
    // host keeps the file's z negated.
    static std::string Scene() { return std::string(HALVEX_SOURCE_DIR) + "/tests/data/scenes/rig.dae"; }

    // The fixture is built anew for each test, so files written by one test are not seen by
    // another.
    testing_support::TempFolder folder_;
};

TEST_F(MirrorCommand, PrintsTheMirroredHierarchy) {
    const Outcome outcome =
        RunMirror(Scene() + " - --object Arm_L --axis x --origin world --search L --replace R --suffix '' --tree");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Arm_L (polygon) at 3, 1, 0"), std::string::npos) << outcome.output;
    // Mirroring across x at the world's origin turns the arm's (3, 1, 0) into (-3, 1, 0). The hand
    // is at z 2 in the file and -2 in the host, and the mirror leaves z alone, giving (-3, 1, -2).
    EXPECT_NE(outcome.output.find("Arm_R (polygon) at -3, 1, 0"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("Hand_R (null) at -3, 1, -2"), std::string::npos) << outcome.output;

    // Without --suffix the default is added after the renaming: Arm_L becomes Arm_R and then
    // Arm_R.mirror.
    const Outcome alone =
        RunMirror(Scene() + " - --object Arm_L --origin world --search L --replace R --no-children --tree");
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    EXPECT_NE(alone.output.find("Arm_R.mirror (polygon)"), std::string::npos) << "the dialog's default suffix";
    EXPECT_EQ(alone.output.find("Hand_R"), std::string::npos) << alone.output;
}

TEST_F(MirrorCommand, SavesTheResultThroughSceneport) {
    const std::string out = folder_.File("rig.w3d");
    const Outcome outcome = RunMirror(Scene() + " " + out + " --object Arm_L --origin world --search L --replace R" +
                                " --plugins " + HALVEX_PLUGIN_DIR);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // Asserted before the size is read, because fs::file_size throws when the file does not exist.
    ASSERT_TRUE(fs::exists(out));
    EXPECT_GT(fs::file_size(out), 0u);
}

// The replacement and the character before it make the search text again: one pass renames once.
TEST_F(MirrorCommand, ARenameThatRebuildsItsSearchTextEnds) {
    // In LLR the match is at index 1, so the result is L followed by RRLL, which is LRRLL. That
    // contains LR again at index 0; starting over from there would give RRLLRLL, with yet another
    // LR, and so on without end. The time limit of RunHvxhost would turn such a loop into a
    // failure.
    folder_.Write("llr.obj", "o LLR\nv 1 0 0\nv 2 0 0\nv 1 1 0\nf 1 2 3\n");
    const Outcome outcome =
        RunMirror(folder_.File("llr.obj") + " - --object LLR --search LR --replace RRLL --suffix '' --tree");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("LRRLL (polygon)"), std::string::npos) << outcome.output;
}

TEST_F(MirrorCommand, BadInputGivesAClearMessageAndAnExitCode) {
    struct Case {
        // Held as std::string because many entries are joined from temporaries, to which a plain
        // pointer would dangle.
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 2 stands for arguments that cannot be accepted, and 1 for a well-formed request
    // that fails on its object, files or plug-ins. The values nan, inf and -1 can all be read as
    // numbers, so they test the range rule, whereas "much" is no number at all.
    const Case cases[] = {
        {Scene() + " - --tree", 2, "no object to mirror"},
        {Scene() + " - --object Arm_L --axis w --tree", 2, "the axis is x, y or z"},
        {Scene() + " - --object Arm_L --origin middle --tree", 2, "the origin is object, parent, top or world"},
        {Scene() + " - --object Arm_L --tolerance much --tree", 2, "the tolerance is a number"},
        {Scene() + " - --object Arm_L --tolerance nan --tree", 2, "the tolerance is a number of 0 or more, not \"nan\""},
        {Scene() + " - --object Arm_L --tolerance inf --tree", 2, "the tolerance is a number of 0 or more, not \"inf\""},
        {Scene() + " - --object Arm_L --tolerance -1 --tree", 2, "the tolerance is a number of 0 or more, not \"-1\""},
        {Scene() + " - --object Arm_L --frobnicate --tree", 2, "unknown option --frobnicate"},
        {Scene() + " - --object Arm_L --search", 2, "no value after --search"},
        {Scene() + " - --object Leg_L --tree", 1, "no object named \"Leg_L\" in " + Scene() +
                                                       " (its objects: Scene, Rig, Arm_L, Hand_L)"},
        {folder_.File("missing.dae") + " - --object Arm_L --tree", 1, "missing.dae"},
        {Scene() + " " + folder_.File("out.w3d") + " --object Arm_L --plugins " + folder_.File("none"), 1,
         "Rigflip"},
        // The scene file itself is never written over, by any name.
        {folder_.File("rig.dae") + " " + folder_.File("rig.dae") + " --object Arm_L", 1,
         "hvxhost mirror: cannot write " + folder_.File("rig.dae") + ": it is the scene file " + folder_.File("rig.dae")},
        {folder_.File("rig.dae") + " " + folder_.File("link.w3d") + " --object Arm_L", 1,
         "hvxhost mirror: cannot write " + folder_.File("link.w3d") + ": it is the scene file"},
    };
    // The overwrite cases work on a copy, so a failing run cannot damage the scene in the source
    // tree. The table above holds only paths, so it is enough that the copy and the link exist
    // before the loop.
    fs::copy_file(Scene(), folder_.File("rig.dae"));
    // The link has another name and extension but leads to the same file, so comparing the two
    // paths as text would not reveal it.
    fs::create_symlink(folder_.File("rig.dae"), folder_.File("link.w3d"));
    for (const Case& c : cases) {
        const Outcome outcome = RunMirror(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.arguments << "\n" << outcome.output;
    }
    // The exit code and message alone would not show a file that was emptied before the refusal,
    // so the contents are compared with the source scene after all the runs.
    EXPECT_EQ(testing_support::FileText(folder_.File("rig.dae")), testing_support::FileText(Scene()));
}

}  // namespace
