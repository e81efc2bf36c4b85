// hvxhost edit: a shader's settings dialog driven from the command line, its settings printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "image.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// One finished run of the command; the settings stay empty when it printed none.
struct Outcome {
    int exitCode;
    std::string output;
    std::map<int, std::string> settings;  // parameter id and value, as printed
};

// Each test gets its own folder holding only Vaporel, which Edit passes as the plug-in folder.
// Runs within one test share it, along with the files earlier runs left there.
class EditCommand : public testing::Test {
protected:
    // A copy of the built Vaporel, so that the dialog's position file goes to the test's folder.
    void SetUp() override {
        fs::copy(HALVEX_PLUGIN_DIR "/Vaporel", folder_.Path() / "Vaporel", fs::copy_options::recursive);
    }

    // Runs the command to its end and parses what it printed. The arguments become part of one
    // shell command line, so the caller must quote a value that holds spaces.
    Outcome Edit(const std::string& arguments, const std::string& shader = "TOVRA") const {
        const testing_support::CommandOutcome run = testing_support::RunCommand(
            std::string(HVXHOST) + " edit " + shader + " --plugins " + folder_.Path().string() + " " + arguments);
        Outcome outcome{run.exitCode, run.output, {}};
        std::istringstream lines(outcome.output);
        for (std::string line; std::getline(lines, line);) {
            int id = 0;
            char value[128] = {};
            // A setting is a line with a number and then a word: "1000144 0.5" is kept, while
            // "Quillfen TOVRA: OK" fails at the number and is skipped. The width 127 leaves room
            // for the terminating zero. An id printed twice keeps its last value.
            if (std::sscanf(line.c_str(), "%d %127s", &id, value) == 2) outcome.settings[id] = value;
        }
        return outcome;
    }

    testing_support::TempFolder folder_;
};

TEST_F(EditCommand, OkKeepsTheEditCancelDropsIt) {
    const std::string edits = "--set 44111=1 --set 44120=50 --set 44160=150 --set 44118=0.25,0.5,1,0.8 --set 44159=400";
    const Outcome ok = Edit(edits + " --ok");
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Quillfen TOVRA: OK"), std::string::npos) << ok.output;
    // at() throws for an id that was not printed, which fails the test just as a wrong value does.
    EXPECT_EQ(ok.settings.at(1000007), "1") << "environment on";
    EXPECT_EQ(ok.settings.at(1000144), "0.5") << "environment strength";
    // 150 typed is 1.5 shown, and 750 is 500 times that; SILPO's 40 % becomes 200 by the same
    // factor.
    EXPECT_EQ(ok.settings.at(1000124), "750") << "bump strength shown 1.5";
    // The stored value falls as the shown one rises: 10 / 4 = 2.5 here, and 10 / 0.5 = 20 for the
    // 50 % typed in SILPO and GRUVA.
    EXPECT_EQ(ok.settings.at(1000123), "2.5") << "noise parameter shown 4";
    EXPECT_TRUE(fs::exists(folder_.Path() / "Vaporel/Resources/Preferences"));

    // The same edits in a new process. 0 and 200 are the values without the edit, against 1 and
    // 750 above, so the OK of the first run does not carry over either.
    const Outcome cancelled = Edit(edits + " --cancel");
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.output;
    EXPECT_NE(cancelled.output.find("Quillfen TOVRA: cancelled"), std::string::npos);
    EXPECT_EQ(cancelled.settings.at(1000007), "0");
    EXPECT_EQ(cancelled.settings.at(1000124), "200");
}

TEST_F(EditCommand, SavesThePreviewAndRefusesWhatDoesNotFit) {
    const std::string picture = folder_.File("preview.png");
    // The picture is written even though the dialog is cancelled.
    const Outcome outcome = Edit("--set 44006=0 --preview " + picture + " --cancel");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    halvex::Image preview;
    ASSERT_EQ(halvex::LoadImageFile(picture, preview), halvex::ImageFileStatus::kLoaded);
    EXPECT_EQ(preview.width, 90);
    EXPECT_EQ(preview.height, 90);

    // A file ending that is no supported picture format fails the command, even with --cancel.
    const Outcome unwritable = Edit("--preview " + folder_.File("preview.bmp") + " --cancel");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.output.find("cannot write " + folder_.File("preview.bmp") + ": pictures are written as"),
              std::string::npos)
        << unwritable.output;
    EXPECT_EQ(Edit("--set 44014=red --ok").exitCode, 1) << "a colour gadget takes r,g,b";
    // Status 2 stands for a command line that does not fit, status 1 for a request that was
    // understood but refused.
    EXPECT_EQ(Edit("--set 44014=1,0,0").exitCode, 2) << "no --ok or --cancel";
    EXPECT_EQ(Edit("--wait x --ok").exitCode, 2);
}

// A typed value the gadget would not take, or a gadget the dialog does not have, is refused by
// name; the material keeps its settings.
TEST_F(EditCommand, ValuesTheGadgetWouldRefuseAreRefused) {
    // The whole-number gadget refuses fractions and values beyond 32 bits, such as 3e9. The
    // percentage gadget refuses 500 as out of range and also 0x10, which C's own number parsing
    // would read as 16. Some messages give only the beginning, since they are searched for in the
    // output and not compared whole.
    const struct {
        const char* set;
        const char* message;
    } cases[] = {
        {"44111=nan", "gadget 44111 takes a whole number from -2147483648 to 2147483647, not \"nan\""},
        {"44111=3e9", "gadget 44111 takes a whole number from -2147483648 to 2147483647, not \"3e9\""},
        {"44111=2.5", "gadget 44111 takes a whole number"},
        {"44016=inf", "gadget 44016 takes a number from 0 % to 200 %, not \"inf\""},
        {"44016=500", "gadget 44016 takes a number from 0 % to 200 %, not \"500\""},
        {"44016=0x10", "gadget 44016 takes a number from 0 % to 200 %, not \"0x10\""},
        {"44102=0.5,1,0,-5", "gadget 44102 takes a colour r,g,b[,brightness], r, g and b from 0 to 1, the "
                             "brightness from 0 to 1, not \"0.5,1,0,-5\""},
        {"44102=nan,0,0", "gadget 44102 takes a colour r,g,b[,brightness]"},
        {"44102=inf,0,0", "gadget 44102 takes a colour r,g,b[,brightness]"},
        {"44102=2,0,0", "gadget 44102 takes a colour r,g,b[,brightness]"},
        {"44999=1", "the dialog has no gadget 44999"},
    };
    for (const auto& [set, message] : cases) {
        const Outcome outcome = Edit(std::string("--set ") + set + " --ok");
        EXPECT_EQ(outcome.exitCode, 1) << set << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(std::string("hvxhost: ") + message), std::string::npos) << outcome.output;
        // No output line parsed as a setting, so a refused edit prints none even though --ok was
        // given.
        EXPECT_TRUE(outcome.settings.empty()) << set;
    }
}

// MERKA's gradient reversed with its key, its blend chosen, and the result printed as knots.
TEST_F(EditCommand, MerkaGradientThroughItsKeys) {
    const Outcome ok = Edit("--key 73:2 --set 49013=3 --set 49014=200 --ok", "MERKA");
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Quillfen MERKA: OK"), std::string::npos) << ok.output;
    EXPECT_EQ(ok.settings.at(1000022), "3") << "linear";
    EXPECT_EQ(ok.settings.at(1000023), "2");
    EXPECT_EQ(ok.settings.at(1000001), "4") << "pattern parameter shown 2";
    // A knot's colour is under 1001500 plus its index and its position under 1001600 plus the same
    // index, here 0 and 1. Values are compared as printed text with up to nine significant digits,
    // so the float nearest 0.15 reads 0.150000006.
    EXPECT_EQ(ok.settings.at(1001500), "0.150000006,0.0769999996,0.0280000009") << "the brown knot first";
    EXPECT_EQ(ok.settings.at(1001600), "0");
    EXPECT_EQ(ok.settings.at(1001501), "0.5,0.200000003,0.0670000017");
    EXPECT_EQ(ok.settings.at(1001601), "1");
}

// SILPO's typed noise scale and bump strength converted, its transparency switched on, a gradient key.
TEST_F(EditCommand, SilpoConvertsItsTypedValues) {
    const Outcome ok = Edit("--set 46174=50 --set 46175=40 --set 46094=1 --key 73:2 --ok", "SILPO");
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Quillfen SILPO: OK"), std::string::npos) << ok.output;
    EXPECT_EQ(ok.settings.at(1000006), "1");
    EXPECT_EQ(ok.settings.at(1000132), "20") << "noise scale shown 50 %";
    EXPECT_EQ(ok.settings.at(1000133), "200") << "bump strength shown 40 %";
}

// GRUVA's typed noise scale converted, its noise switched on; cancelled, nothing stays.
TEST_F(EditCommand, GruvaKeepsTheEditOnlyOnOk) {
    const Outcome ok = Edit("--set 40141=50 --set 40130=1 --ok", "GRUVA");
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Quillfen GRUVA: OK"), std::string::npos) << ok.output;
    EXPECT_EQ(ok.settings.at(1000007), "1");
    EXPECT_EQ(ok.settings.at(1000102), "20") << "noise scale shown 50 %";
    // 5 is the noise scale without an edit, against the 20 that OK kept for the same typed value.
    const Outcome cancelled = Edit("--set 40141=50 --cancel", "GRUVA");
    EXPECT_EQ(cancelled.settings.at(1000102), "5");
}

}  // namespace
