// The text dump beside the W3D file: a small exported scene against a committed golden text, and
// the rules of single sections.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exporter/document_conversion_fixture.h"
#include "exporter/export_driver.h"
#include "exporter/export_scene_fixture.h"
#include "exporter/scene_dump.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "halvex/scene_ids.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Binary mode keeps the line ends exactly as they were written, so comparisons with the golden
// text are byte for byte. A file that cannot be opened gives an empty string rather than a
// failure, which then shows up in the caller's comparison.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The dump with its first two lines (the file's own name, the time of the dump) set apart.
struct DumpText {
    // All three stay empty when the text has fewer than two line feeds.
    std::string heading, time, body;
};

// For "A\nB\nC" the line feeds are at 1 and 3, which gives heading "A", time "B" and body "C".
// Without any line feed, first is npos and first + 1 wraps to 0; the second search then fails as
// well and the empty split is returned.
DumpText Split(const std::string& text) {
    DumpText split;
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    if (second == std::string::npos) return split;
    split.heading = text.substr(0, first);
    split.time = text.substr(first + 1, second - first - 1);
    split.body = text.substr(second + 1);
    return split;
}

// Tests here fill exportScene directly through its Create calls, without converting a document,
// and read the dump back as text.
class SceneDumpTest : public WithExportScene<testing_support::HostTest> {
protected:
    std::string Dump() {
        // WriteDump gets the name of the scene file and adds ".txt" itself. EXPECT is used because
        // gtest's ASSERT macros return without a value and do not compile in a function that
        // returns a string.
        EXPECT_EQ(exportScene.WriteDump(hvx::String(target.c_str())), scx::ResultOk);
        return ReadText(target + ".txt");
    }

    // Must stay declared before target, whose initializer calls folder.File; members are
    // constructed in the order of their declaration.
    TempFolder folder;
    std::string target = folder.File("scene.w3d");
};

TEST_F(SceneDumpTest, HeadingNamesTheFileAndSectionsComeInOrder) {
    const DumpText dump = Split(Dump());
    EXPECT_EQ(dump.heading, "Debug Info for " + target);
    // rfind with position 0 can match at the very start alone, so this is a prefix test; the time
    // itself changes from run to run and is not compared.
    EXPECT_EQ(dump.time.rfind("Dumped at:  ", 0), 0u);
    std::size_t at = 0;
    for (const char* title : {"Node Palette", "Light Palette", "Model Palette", "Shader Palette", "Material Palette",
                              "Texture Palette", "Motion Palette"}) {
        // The search starts at the section found before, so a title that comes too early in the
        // dump is reported as missing. The line of stars in front keeps the same words elsewhere
        // in the body from matching.
        const std::size_t found = dump.body.find(std::string("*****************\n") + title + "\n", at);
        ASSERT_NE(found, std::string::npos) << title << " after position " << at;
        at = found;
    }
}

TEST_F(SceneDumpTest, APaletteWithoutEntriesSaysSo) {
    scx::PaletteInterface* empty = nullptr;
    ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXPalette, &empty), scx::ResultOk);
    ASSERT_EQ(empty->Initialize(4, 0), scx::ResultOk);
    {
        // The inner block ends the life of the file object before the text is read back. Nothing
        // calls Close here, so the text has to be on disk once the object is gone.
        SceneDumpFile file;
        file.Open(target.c_str());
        DumpLightPalette(file, empty);
    }
    empty->Release();
    // The whole body is compared, so the text must also stop right after "Empty Palette", with no
    // line feed behind it.
    EXPECT_EQ(Split(ReadText(target + ".txt")).body,
              "\n\n*****************\nLight Palette\n*****************\n\tEmpty Palette")
        << "a blank line after the time, then the section";
}

TEST_F(SceneDumpTest, MotionsShowTheirFirstAndLastKeyFrames) {
    // One motion with a single key and one with three, to cover both forms of the track text.
    for (uint32_t keys : {1u, 3u}) {
        SCOPED_TRACE(keys);
        scx::MotionResourceInterface* motion = nullptr;
        uint32_t index = 0;
        ASSERT_EQ(exportScene.CreateMotion(keys == 1 ? "still" : "walk", &index, &motion, false), scx::ResultOk);
        const scx::TextString name("key");
        uint32_t track = 0;
        ASSERT_EQ(motion->AddTrack(&name, &track), scx::ResultOk);
        // Only time and position are filled in below. Rotation and scale keep the values a new
        // KeyFrame has, which the expected text shows as the quaternion 1, 0, 0, 0 and a scale of
        // 1 on all axes.
        scx::KeyFrame frames[3];
        for (uint32_t k = 0; k < keys; ++k) {
            // For "walk" this gives keys at 0, 0.5 and 1 second with positions (0,0,0), (1,2,0)
            // and (2,4,0). The last is expected in the dump, and the time 0.5 must not appear.
            frames[k].time = 0.5f * float(k);
            frames[k].position = {float(k), 2.0f * float(k), 0.0f};
        }
        ASSERT_EQ(motion->InsertKeyFrames(track, keys, frames), scx::ResultOk);
        motion->Release();
    }
    const std::string dump = Dump();
    const std::size_t still = dump.find("Name:still\n");
    const std::size_t walk = dump.find("Name:walk\n");
    ASSERT_NE(still, std::string::npos);
    ASSERT_NE(walk, std::string::npos);
    // This relies on "still" being listed before "walk". In the other order the unsigned
    // difference would wrap, the slice would run to the end of the dump, and the checks on it
    // would no longer be about "still" alone.
    const std::string stillPart = dump.substr(still, walk - still);
    const std::string walkPart = dump.substr(walk);
    EXPECT_NE(stillPart.find("Dumping SCXMotion Object with 1 Tracks.\nTrack: key\n"
                             "\tFirst KeyFrame Time: 0.000000 POSITION:X: 0.000000, Y: 0.000000, Z: 0.000000 "
                             "ROTATION: Quat: 1.000000, 0.000000, 0.000000, 0.000000\n"
                             "\t\tSCALE:X: 1.000000, Y: 1.000000, Z: 1.000000\n"),
              std::string::npos)
        << stillPart;
    // With a single key the first is also the last, and it is not printed twice.
    EXPECT_EQ(stillPart.find("Last KeyFrame"), std::string::npos);
    EXPECT_NE(walkPart.find("\tLast KeyFrame Time: 1.000000 POSITION:X: 2.000000, Y: 4.000000, Z: 0.000000"),
              std::string::npos)
        << walkPart;
    EXPECT_EQ(walkPart.find("Time: 0.500000"), std::string::npos) << "the middle key is left out";
    EXPECT_NE(dump.find("    ********************************************************\n"
                        "    ********************************************************\n"
                        "\t*** Entry 1:  Index: "),
              std::string::npos)
        << "two star lines before each motion entry";
}

TEST_F(SceneDumpTest, ShaderWithoutChannelsAndNamesWithPercentSigns) {
    scx::LitTextureShaderInterface* shader = nullptr;
    ASSERT_EQ(exportScene.CreateShader("bare", &shader, nullptr, true), scx::ResultOk);
    ASSERT_EQ(shader->SetChannels(0), scx::ResultOk);
    shader->Release();
    // A name that ends in a percent sign would be misread if it were ever used as a printf format,
    // so it has to reach the text as data. It is checked both in its entry and in the node
    // hierarchy.
    ASSERT_EQ(exportScene.CreateGroup("50%", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, exportScene.GetSceneRoot(),
                                      nullptr, nullptr, true),
              scx::ResultOk);
    const std::string dump = Dump();
    EXPECT_NE(dump.find("Name:bare\n\t\tShader Properties\n\t\t\tEnabled Channels:None\n\t\t\tMaterial ID:  0\n"
                        "\t-----------------------\n"),
              std::string::npos);
    EXPECT_NE(dump.find("Name:50%\n"), std::string::npos);
    EXPECT_NE(dump.find("\t         50%\n"), std::string::npos) << "in the hierarchy below Scene Root";
}

TEST_F(SceneDumpTest, AFileThatCannotBeOpenedGivesNoOutput) {
    const std::string folderTarget = folder.File("missing/scene.w3d");
    // A dump that cannot be written is not an error for the caller: WriteDump still returns
    // ResultOk, and just the absence of the file shows it.
    EXPECT_EQ(exportScene.WriteDump(hvx::String(folderTarget.c_str())), scx::ResultOk);
    EXPECT_FALSE(std::filesystem::exists(folderTarget + ".txt"));

    // A name too long for the dump's buffer is refused, never cut to another file's name.
    const std::string longTarget = folder.File(std::string(SceneDumpFile::kNameCapacity, 'n'));
    EXPECT_EQ(exportScene.WriteDump(hvx::String(longTarget.c_str())), scx::ResultOk);
    // An empty folder proves two things at once: no file was made under a shortened name, and the
    // "missing" folder of the first case was not created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    SceneDumpFile file;
    EXPECT_EQ(file.Close(), 0) << "closing a file never opened";
    file.Open(target.c_str());
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), 0) << "closing twice closes once";
}

class ExportDumpTest : public DocumentConversionTest {
protected:
    // A box with a material moving over one second, a spot light and a camera.
    void BuildScene() {
        halvex::Element& box = scene().AddCube(u"Box");
        scene().AddTextureTag(box, scene().AddMaterial(u"Red", {0.8f, 0.1f, 0.1f}));
        // Two keys take the box from x = 0 at the start to x = 3 after one second.
        scene().AddTrack(box, {{0.0f, {0, 0, 0}}, {1.0f, {3, 0, 0}}});
        halvex::Element& lamp = scene().Add(halvex::kTypeLight, u"Lamp", nullptr, {0, 5, -5});
        halvex::WriteVector(lamp, halvex::kLightColor, {1.0f, 0.9f, 0.8f});
        halvex::WriteReal(lamp, halvex::kLightBrightness, 1.0f);
        halvex::WriteLong(lamp, halvex::kLightKind, halvex::kLightSpot);
        scene().Add(halvex::kTypeCamera, u"Eye", nullptr, {0, 1, -10});
    }

    TempFolder folder;
    std::string target = folder.File("small.w3d");
};

TEST_F(ExportDumpTest, SmallSceneMatchesTheGoldenTextAndLeavesModelsAtTheirCoarsest) {
    BuildScene();
    options.animation = 1;
    ASSERT_EQ(Convert(), scx::ResultOk);
    ASSERT_EQ(exportScene.WriteDump(hvx::String(target.c_str())), scx::ResultOk);
    // Heading and time are split off because they hold the temporary path and the clock; only the
    // body can equal a committed text.
    const DumpText dump = Split(ReadText(target + ".txt"));
    EXPECT_EQ(dump.heading, "Debug Info for " + target);
    // HALVEX_SOURCE_DIR is a string literal joined to the path at compile time, so the golden file
    // is found whatever the working directory is. If it were missing, ReadText would return an
    // empty string and the comparison would fail.
    const std::string golden = ReadText(HALVEX_SOURCE_DIR "/tests/data/dump/small_scene.txt");
    EXPECT_EQ(dump.body, golden);
    if (dump.body != golden) {
        const std::string written = ::testing::TempDir() + "small_scene.txt";
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before the failure message names it.
        std::ofstream(written, std::ios::binary) << dump.body;
        ADD_FAILURE() << "the dump written is in " << written;
    }

    scx::PaletteInterface* models = exportScene.GetModelPalette();
    uint32_t index = 0;
    ASSERT_EQ(models->Find("Box", &index), scx::ResultOk);
    scx::ModelResourceInterface* resource = nullptr;
    ASSERT_EQ(models->GetResourcePtr(index, &scx::ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource)),
              scx::ResultOk);
    // Starts at a value that is not expected, so a call that returned ResultOk without writing the
    // fraction could not pass for 0.
    float fraction = -1.0f;
    EXPECT_EQ(resource->GetResolutionFraction(&fraction), scx::ResultOk);
    EXPECT_EQ(fraction, 0.0f);
    resource->Release();
}

TEST_F(ExportDumpTest, TheExportWritesTheDumpOnlyWithTheOption) {
    BuildScene();
    // The run without the dump bit has to come first: both exports use the same target, and a dump
    // left by the other run would break the check that none exists.
    options.reportBits = 0;
    ASSERT_EQ(ExportToFile(scene().Handle(), hvx::String(target.c_str()), options), scx::ResultOk);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".txt"));
    options.reportBits |= kReportDump;
    ASSERT_EQ(ExportToFile(scene().Handle(), hvx::String(target.c_str()), options), scx::ResultOk);
    EXPECT_EQ(Split(ReadText(target + ".txt")).heading, "Debug Info for " + target);
}

}  // namespace
