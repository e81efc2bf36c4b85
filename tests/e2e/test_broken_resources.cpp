// A plug-in folder whose resources are broken, missing or replaced by a pipe: every command that
// loads it ends at once and says what is wrong with which library, wherever it is loaded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// How a file is damaged: replaced by a named pipe, cut to its first 100 bytes, given an extra line
// at its end, or emptied.
enum class Damage { kPipe, kCut, kBadLine, kEmpty };

// The built plug-in folder copied, with one of its resource files damaged.
void Damaged(const testing_support::TempFolder& folder, const std::string& file, Damage damage) {
    // Each case starts from a fresh copy, so damage done for an earlier case is gone.
    fs::remove_all(folder.Path() / "plugins");
    fs::copy(HALVEX_PLUGIN_DIR, folder.Path() / "plugins", fs::copy_options::recursive);
    const std::string path = folder.File("plugins/" + file);
    // Read before the removal, since two of the damages are made from the old bytes. The removal
    // itself is needed because mkfifo fails on a path that exists.
    const std::string bytes = testing_support::FileText(path);
    fs::remove(path);
    switch (damage) {
        // Opening a pipe for reading normally blocks until someone opens it for writing, and
        // nobody does here, so a command that simply opened it would hang.
        case Damage::kPipe: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Damage::kCut: folder.Write("plugins/" + file, bytes.substr(0, 100)); break;
        case Damage::kBadLine: folder.Write("plugins/" + file, bytes + "not a string line\n"); break;
        case Damage::kEmpty: folder.Write("plugins/" + file, ""); break;
    }
}

TEST(BrokenResources, EveryCommandEndsAndSaysWhy) {
    testing_support::TempFolder folder;
    const std::string plugins = folder.File("plugins");
    // The 6 in the bad-line message is the line number of the appended text, so it changes when
    // the built strings file gains or loses a line.
    const struct {
        std::string file;
        Damage damage;
        std::string message;  // said by every command, after the library's name; empty: none needs saying
    } cases[] = {
        {"Sceneport/res/strings.txt", Damage::kPipe,
         "cannot read " + plugins + "/Sceneport/res/strings.txt: it is no plain file"},
        {"Vaporel/Resources/strings.txt", Damage::kPipe,
         "cannot read " + plugins + "/Vaporel/Resources/strings.txt: it is no plain file"},
        {"Vaporel/Resources/strings.txt", Damage::kBadLine, plugins + "/Vaporel/Resources/strings.txt:6: expected a string id"},
        {"Rigflip/res/strings.txt", Damage::kEmpty, plugins + "/Rigflip/res/strings.txt has no string "},
        {"Sceneport/res/TagDoubleSided.tif", Damage::kCut,
         "cannot read the picture " + plugins + "/Sceneport/res/TagDoubleSided.tif"},
        {"Sceneport/res/TagDoubleSided.tif", Damage::kPipe,
         "cannot read the picture " + plugins + "/Sceneport/res/TagDoubleSided.tif"},
        {"Vaporel/Resources/Preview_Sphere.hvx", Damage::kPipe, ""},
        {"Vaporel/Resources/Preferences", Damage::kPipe, ""},
    };
    const std::string commands[] = {
        "load " + plugins,
        "edit TOVRA --cancel --plugins " + plugins,
        "render TOVRA " + folder.File("out.png") + " --size 8x8 --plugins " + plugins,
        "export /usr/share/assimp/models/OBJ/box.obj " + folder.File("out.w3d") + " --plugins " + plugins,
    };
    for (const auto& [file, damage, message] : cases) {
        Damaged(folder, file, damage);
        for (const std::string& command : commands) {
            // The export needs a model that may not be installed; the other three commands still
            // run.
            if (command.rfind("export", 0) == 0 && !fs::exists("/usr/share/assimp/models/OBJ/box.obj")) continue;
            const testing_support::CommandOutcome outcome =
                testing_support::RunCommand("timeout 60 " + std::string(HVXHOST) + " " + command);
            // 124 is the status timeout gives when it stops the command after 60 seconds.
            EXPECT_NE(outcome.exitCode, 124) << file << ": " << command << " never ended";
            // The library is the first folder of the path: Sceneport for
            // Sceneport/res/strings.txt.
            const std::string library = file.substr(0, file.find('/'));
            const std::string said = command.rfind("load", 0) == 0 ? "  error: " + message : library + ": " + message;
            // Damage without a message must not make the command fail. Where a message is
            // expected, only its text is checked, and the exit status may be anything but 124.
            if (message.empty()) {
                EXPECT_EQ(outcome.exitCode, 0) << file << ": " << command << "\n" << outcome.output;
            } else {
                EXPECT_NE(outcome.output.find(said), std::string::npos) << file << ": " << command << "\n"
                                                                        << outcome.output;
            }
        }
    }
}

}  // namespace
