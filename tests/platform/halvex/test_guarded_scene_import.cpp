// Scene files read behind the guard: a file the reader crashes on, never finishes or grows on
// without end fails with an error naming it, and the host goes on reading other files.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "guarded_scene_import.h"
#include "host_text.h"
#include "scene_import.h"
#include "support/host_fixture.h"
#include "support/malformed_scenes.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;

// The reader's limits for one test.
class ReaderLimits {
public:
    // Both variables hold these values only while the object lives, and the 1 makes setenv replace
    // a value already there. The limits are looked up during the call under test, so the object
    // must be alive around that call.
    ReaderLimits(const char* seconds, const char* megabytes) {
        setenv("HALVEX_SCENE_SECONDS", seconds, 1);
        setenv("HALVEX_SCENE_MEGABYTES", megabytes, 1);
    }
    // The variables are removed, not put back to earlier values, so defaults apply again as soon
    // as the scope closes.
    ~ReaderLimits() {
        unsetenv("HALVEX_SCENE_SECONDS");
        unsetenv("HALVEX_SCENE_MEGABYTES");
    }
};

using GuardedSceneImport = testing_support::HostTest;

// The time follows the file's size: five seconds and one more for every whole megabyte; the
// variables set both limits, and a value that is no whole number in range is refused by name.
TEST_F(GuardedSceneImport, LimitsFollowTheFileAndTheEnvironment) {
    testing_support::TempFolder folder;
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    folder.Write("small.ply", "ply\nformat binary_little_endian 1.0\n");
    // One file sits exactly on a megabyte and one a single byte past it, to show that only whole
    // megabytes count. resize_file stretches the empty files, so no megabytes have to be written.
    for (const auto& [name, size] : {std::pair{"one.ply", kMegabyte}, std::pair{"more.ply", kMegabyte + 1},
                                     std::pair{"large.ply", 40 * kMegabyte}}) {
        folder.Write(name, "");
        std::filesystem::resize_file(folder.File(name), size);
    }
    // With five seconds as the base, 1048577 bytes still hold one whole megabyte and give 5 + 1 =
    // 6, while 40 megabytes give 45. The file missing.ply is never written: it counts as size zero
    // and is no error at this stage.
    const struct {
        std::string file;
        int32_t seconds;
    } sized[] = {{"small.ply", 5}, {"one.ply", 6}, {"more.ply", 6}, {"large.ply", 45}, {"missing.ply", 5}};
    for (const auto& [file, seconds] : sized) {
        halvex::ChildLimits limits;
        std::string error;
        ASSERT_TRUE(halvex::SceneReaderLimits(folder.File(file), limits, error)) << error;
        EXPECT_EQ(limits.seconds, seconds) << file;
        EXPECT_EQ(limits.megabytes, 4096) << file;
    }
    {
        // The given 300 replaces the 45 seconds worked out for this file and is not added to it.
        // The inner braces unset the variables before the refused values are tried.
        const ReaderLimits given("300", "7");
        halvex::ChildLimits limits;
        std::string error;
        ASSERT_TRUE(halvex::SceneReaderLimits(folder.File("large.ply"), limits, error)) << error;
        EXPECT_EQ(limits.seconds, 300);
        EXPECT_EQ(limits.megabytes, 7);
    }
    // Each row spoils one variable and leaves the other valid, so the message must name the right
    // one. A lenient parser would take "0x10" as 16 and skip the blank in " 5"; here the whole
    // text must be a plain number.
    const struct {
        const char* seconds;
        const char* megabytes;
        std::string message;
    } refused[] = {
        {"-3", "7", "HALVEX_SCENE_SECONDS is \"-3\": it takes a whole number of seconds from 1 to 86400"},
        {"0", "7", "HALVEX_SCENE_SECONDS is \"0\""},
        {"86401", "7", "HALVEX_SCENE_SECONDS is \"86401\""},
        {"0x10", "7", "HALVEX_SCENE_SECONDS is \"0x10\""},
        {" 5", "7", "HALVEX_SCENE_SECONDS is \" 5\""},
        {"", "7", "HALVEX_SCENE_SECONDS is \"\""},
        {"5", "lots", "HALVEX_SCENE_MEGABYTES is \"lots\": it takes a whole number of megabytes from 1 to 1073741824"},
        {"5", "2.5", "HALVEX_SCENE_MEGABYTES is \"2.5\""},
    };
    for (const auto& [seconds, megabytes, message] : refused) {
        const ReaderLimits given(seconds, megabytes);
        halvex::ChildLimits limits;
        std::string error;
        EXPECT_FALSE(halvex::SceneReaderLimits(folder.File("small.ply"), limits, error)) << seconds << megabytes;
        // rfind with position 0 matches only at the start, so the rows may give just the beginning
        // of a message.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        // Starting from true shows that the call clears the flag itself. A bad limit is a mistake
        // in the settings, not a failure of the reader, so the import returns null with fault
        // false.
        bool fault = true;
        EXPECT_EQ(halvex::ImportSceneGuarded(folder.File("small.ply"), error, nullptr, &fault), nullptr);
        EXPECT_FALSE(fault);
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST_F(GuardedSceneImport, FilesTheReaderFailsOnGiveAnErrorNamingThem) {
    testing_support::TempFolder folder;
    folder.Write("crash.ply", testing_support::CrashingPly());
    folder.Write("endless.ply", testing_support::EndlessPly());
    // The growing case reads an installed model instead of a file written here, so the whole test
    // is skipped where that model is absent.
    if (!std::filesystem::exists(testing_support::kGrowingOff)) GTEST_SKIP() << "no test models";
    // Each row makes one limit tight, or none for the crash, and leaves the rest generous, so the
    // failure can only come from the cause its message names. The crash text stops at the bracket
    // because the details after it are not fixed here.
    const struct {
        const char* seconds;
        const char* megabytes;
        std::string path;
        std::string message;
    } cases[] = {
        {"60", "4096", folder.File("crash.ply"), "the scene reader crashed on " + folder.File("crash.ply") + " ("},
        {"2", "4096", folder.File("endless.ply"),
         "the scene reader did not finish " + folder.File("endless.ply") +
             " within 2 seconds (HALVEX_SCENE_SECONDS sets the limit)"},
        {"60", "32", testing_support::kGrowingOff,
         std::string("the scene reader needed more than 32 MB for ") + testing_support::kGrowingOff +
             " (HALVEX_SCENE_MEGABYTES sets the limit)"},
    };
    for (const auto& [seconds, megabytes, path, message] : cases) {
        const ReaderLimits limits(seconds, megabytes);
        std::string error;
        // The flag starts false here, the opposite of the refused cases, so a call that never sets
        // it is caught.
        bool fault = false;
        EXPECT_EQ(halvex::ImportSceneGuarded(path, error, nullptr, &fault), nullptr) << path;
        EXPECT_TRUE(fault) << path;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST_F(GuardedSceneImport, ReadableAndRefusedFilesAreAsWithoutTheGuard) {
    testing_support::TempFolder folder;
    folder.Write("triangle.obj", "v 0 0 0\nv 2 0 0\nv 0 3 0\nf 1 2 3\n");
    folder.Write("junk.glb", "this is no scene");
    std::string error;
    bool fault = true;
    Element* document = halvex::ImportSceneGuarded(folder.File("triangle.obj"), error, nullptr, &fault);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_FALSE(fault);
    // The mesh may sit below one or more group objects, so the loop follows first children until
    // it meets a polygon object or runs out.
    Element* triangle = halvex::FirstObject(*document);
    while (triangle && triangle->type != halvex::kTypePolygonObject) triangle = triangle->firstChild;
    ASSERT_NE(triangle, nullptr);
    const Element* points = halvex::FindTag(*triangle, halvex::kTypePointTag);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->points.size(), 3u);
    // The second vertex was written as 2 0 0 and the third as 0 3 0, so these two values show that
    // order, scale and axes came through unchanged.
    EXPECT_EQ(points->points[1].x, 2.0f);
    EXPECT_EQ(points->points[2].y, 3.0f);
    // The caller owns the returned document. The triangle and its point tag belong to it, so they
    // must not be used after this.
    halvex::FreeElement(document);

    // A file the reader turns down by itself is an ordinary error: null comes back as with a
    // crash, but fault stays false. The error still begins with the file's name, and the reason
    // after the colon is left open.
    EXPECT_EQ(halvex::ImportSceneGuarded(folder.File("junk.glb"), error, nullptr, &fault), nullptr);
    EXPECT_FALSE(fault);
    EXPECT_EQ(error.find("cannot read the scene file " + folder.File("junk.glb") + ": "), 0u) << error;
}

// What of a document the reader's hand-over could lose: each object's type, name, placement,
// camera and light values and points, and each material's pictures, as text.
std::string Described(const Element* first) {
    // Siblings follow through next and children are described inside braces, so an object moved to
    // another level changes the text even when its own values stay the same.
    std::string text;
    // std::to_string writes six decimals, so a difference smaller than that does not show.
    const auto number = [&text](float value) { text += std::to_string(value) + ' '; };
    for (const Element* object = first; object; object = object->next) {
        text += std::to_string(object->type) + " \"" + halvex::Utf8FromUtf16(object->name) + "\" ";
        for (const halvex::Vector3Value& v : {object->Local().offset, object->Local().xAxis, object->Local().yAxis, object->Local().zAxis})
            for (const float value : {v.x, v.y, v.z}) number(value);
        text += std::to_string(object->camera.projection) + ' ';
        // The fallback of -1 stands in for a setting the object lacks, so a light value dropped on
        // the way shows up as a different number.
        for (const float value : {object->camera.zoom, object->camera.focalLength,
                                  halvex::ReadReal(object->settings, halvex::kLightConeAngle, -1),
                                  halvex::ReadReal(object->settings, halvex::kLightBrightness, -1),
                                  halvex::ReadReal(object->settings, halvex::kLightFalloffDistance, -1)})
            number(value);
        // Each point becomes one number, and the weights 1, 3 and 9 make the order of coordinates
        // matter: (1, 2, 0) gives 7 and (2, 1, 0) gives 5.
        if (const Element* points = halvex::FindTag(*object, halvex::kTypePointTag))
            for (const halvex::Vector3Value& p : points->points) number(p.x + 3 * p.y + 9 * p.z);
        text += "{" + Described(object->firstChild) + "}\n";
    }
    return text;
}

std::string MaterialsDescribed(const Element& document) {
    std::string text;
    for (const Element* material = halvex::FirstMaterial(document); material; material = material->next) {
        text += halvex::Utf8FromUtf16(material->name) + ":";
        for (const auto& channel : material->channels) {
            // A channel slot can be null or have no picture, and neither adds to the text.
            if (!channel || !channel->picture) continue;
            const halvex::Image& picture = *channel->picture;
            // The pixels go in as a hash to keep a mismatch readable. std::hash need only agree
            // within one run of a program, which is enough because both texts are made in this
            // process.
            text += " " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + "/" +
                    std::to_string(std::hash<std::string_view>{}(std::string_view(
                        reinterpret_cast<const char*>(picture.rgb.data()), picture.rgb.size())));
        }
        text += "\n";
    }
    return text;
}

TEST_F(GuardedSceneImport, TheReaderHandsBackTheWholeScene) {
    // Parts named after their meshes, embedded pictures found by their file names (FBX, Half-Life
    // models, a zipped Collada file), lights and parallel cameras.
    const std::string models = "/usr/share/assimp/models/";
    if (!std::filesystem::exists(models)) GTEST_SKIP() << "no test models";
    for (const char* file : {"FBX/embedded_ascii/box.FBX", "MDL/MDL (HL1)/man.mdl", "Collada/duck.zae",
                             "Collada/lights.dae", "glTF2/cameras/Cameras.gltf", "BLEND/yxa_1.blend",
                             "FBX/cubes_nonames.fbx"}) {
        SCOPED_TRACE(file);
        std::string error;
        std::vector<std::string> warnings, guardedWarnings;
        // The unguarded import in this process is the reference: warnings, objects and materials
        // of the guarded one must match it exactly, whatever the reader makes of the file.
        Element* direct = halvex::ImportScene(models + file, error, &warnings);
        ASSERT_NE(direct, nullptr) << error;
        Element* guarded = halvex::ImportSceneGuarded(models + file, error, &guardedWarnings);
        ASSERT_NE(guarded, nullptr) << error;
        EXPECT_EQ(guardedWarnings, warnings);
        EXPECT_EQ(Described(halvex::FirstObject(*guarded)), Described(halvex::FirstObject(*direct)));
        EXPECT_EQ(MaterialsDescribed(*guarded), MaterialsDescribed(*direct));
        halvex::FreeElement(direct);
        halvex::FreeElement(guarded);
    }
}

}  // namespace
