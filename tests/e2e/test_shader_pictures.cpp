/*
 * Renders Vaporel's shaders to small pictures and judges them against stored references, against
 * each other at different thread counts, and by the channel lookups made on the way. The fixture
 * loads the plug-ins once; its helpers build a request, render it in process and hand the picture
 * to the comparison. The later tests run the hvxhost program instead and look at its exit codes,
 * messages and written pictures. A reference comparison allows a small difference per channel,
 * while the thread comparisons demand identical bytes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "host_v7.h"
#include "image.h"
#include "plugin_loader.h"
#include "shader_preview.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using halvex::render::PreviewShape;

// The shaders that render, each with its folder of reference pictures under tests/data and the
// switches of its environment term (both layers' for FENDO and ZORPA).
const struct {
    // The name is what a request asks for; the references entry is a folder name, so the two
    // differ in case.
    const char* name;
    const char* references;
    std::vector<int32_t> environmentSwitches;
} kShaders[] = {{"GRUVA", "gruva", {1000006}},          {"ZORPA", "zorpa", {1000037, 1000187}},
                {"FENDO", "fendo", {1000019, 1000167}}, {"TOVRA", "tovra", {1000007}},
                {"SILPO", "silpo", {1000008}},          {"MERKA", "merka", {1000018}}};

const std::string kEnvironmentPicture = std::string(HALVEX_SOURCE_DIR) + "/plugins/Vaporel/Resources/environment.jpg";

// Vaporel loaded from the built plug-in folder, for every test of the suite.
class ShaderPictures : public ::testing::Test {
protected:
    // One load serves the whole suite, so a test that changes something in the host's tables has
    // to put it back before it ends, as LookupRecords does.
    static void SetUpTestSuite() {
        halvex::Host::Instance().Reset();
        loader_ = new halvex::PluginLoader;
        std::string error;
        ASSERT_TRUE(loader_->LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    }
    static void TearDownTestSuite() {
        // The plug-ins are ended while the loader still exists, and the pointer is cleared so that
        // nothing stale stays in the static member.
        loader_->EndAll();
        delete loader_;
        loader_ = nullptr;
    }

    static halvex::ShaderPreviewRequest Request(const char* shader, PreviewShape shape, int32_t threads) {
        halvex::ShaderPreviewRequest request;
        request.shaderName = shader;
        request.shape = shape;
        // The references are compared at this size: ExpectReference stops on a different width or
        // height, so changing 64 here means making the pictures under tests/data anew.
        request.options.width = request.options.height = 64;
        request.options.threads = threads;
        return request;
    }
    // The shader with its environment term on, showing the library's environment picture.
    template <typename Shader>
    static halvex::ShaderPreviewRequest EnvironmentRequest(const Shader& shader, PreviewShape shape) {
        halvex::ShaderPreviewRequest request = Request(shader.name, shape, 4);
        // Values are given as text, as on the command line. ZORPA has two switches, so its request
        // gets the two overrides 1000037=1 and 1000187=1; TOVRA gets just 1000007=1.
        for (const int32_t id : shader.environmentSwitches) request.overrides.push_back({id, "1"});
        request.environmentPicture = kEnvironmentPicture;
        return request;
    }
    static halvex::Image Preview(const char* shader, PreviewShape shape, int32_t threads) {
        return Preview(Request(shader, shape, threads));
    }
    static halvex::Image Preview(const halvex::ShaderPreviewRequest& request) {
        halvex::Image picture;
        std::string error;
        // A fatal assertion cannot be used in a function that returns a value. After a failed
        // render the picture is returned as it stands, and the caller's own checks still run on
        // it.
        EXPECT_TRUE(halvex::RenderShaderPreview(request, picture, error)) << error;
        return picture;
    }

    static halvex::PluginLoader* loader_;
};
halvex::PluginLoader* ShaderPictures::loader_ = nullptr;

// The largest difference of one channel between two pictures of the same size.
int MaxDifference(const halvex::Image& a, const halvex::Image& b) {
    // The loop runs over the bytes of a and reads b at the same index, so b must be at least as
    // large; ExpectReference asserts equal sizes first. The subtraction is done in int, so
    // channels of 10 and 250 give -240 and count as 240 instead of wrapping.
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) largest = std::max(largest, std::abs(a.rgb[i] - b.rgb[i]));
    return largest;
}

// The picture against tests/data/FOLDER/NAME.png: no channel differs by more than 2.
void ExpectReference(const halvex::Image& picture, const std::string& folder, const std::string& name) {
    halvex::Image reference;
    const std::string path = std::string(HALVEX_SOURCE_DIR) + "/tests/data/" + folder + "/" + name + ".png";
    // A failing picture is kept in the system's temporary folder under a name made of both parts,
    // such as gruva_sphere.png, so pictures of different shaders do not overwrite each other.
    const fs::path rendered = fs::temp_directory_path() / (folder + "_" + name + ".png");
    // A missing or unreadable reference is a failure, not a skip. The rendered picture is saved
    // first, which gives the maintainer something to look at, and the caller's loop goes on to its
    // next picture.
    if (halvex::LoadImageFile(path, reference) != halvex::ImageFileStatus::kLoaded) {
        halvex::SaveImageFile(picture, rendered);
        ADD_FAILURE() << "no reference " << path << "; rendered: " << rendered;
        return;
    }
    // These end the function on a mismatch, since the byte comparison below has meaning only for
    // equal sizes.
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    const int difference = MaxDifference(picture, reference);
    // A largest difference of 2 still passes and 3 fails. One channel of one pixel is enough,
    // because the largest difference counts and not the average.
    if (difference > 2) {
        halvex::SaveImageFile(picture, rendered);
        ADD_FAILURE() << folder << " " << name << " differs by " << difference << "; rendered: " << rendered;
    }
}

const struct {
    // The names are also the file names of the references: the sphere of GRUVA is looked up as
    // gruva/sphere.png, and with its environment on as gruva/sphere_environment.png.
    PreviewShape shape;
    const char* name;
} kShapes[] = {{PreviewShape::kSphere, "sphere"},
               {PreviewShape::kCube, "cube"},
               {PreviewShape::kPlane, "plane"},
               {PreviewShape::kCylinder, "cylinder"},
               {PreviewShape::kTorus, "torus"}};

TEST_F(ShaderPictures, DefaultShadersOnEachShapeMatchTheirReferences) {
    // Six shaders on five shapes make 30 pictures. A mismatch does not stop the loops, so one run
    // reports each picture that differs.
    for (const auto& shader : kShaders) {
        for (const auto& shape : kShapes) ExpectReference(Preview(shader.name, shape.shape, 4), shader.references, shape.name);
    }
}

// The environment channel holds the library's environment picture and each shader's environment
// term is on: the spheres mirror the picture's sky above their middle and its checked ground below.
TEST_F(ShaderPictures, EnvironmentOnMatchesTheReferences) {
    for (const auto& shader : kShaders) {
        for (const PreviewShape shape : {PreviewShape::kSphere, PreviewShape::kTorus}) {
            // The result is dereferenced without a check against the end, which holds because both
            // shapes of this loop are in kShapes. A shape added here must be added there too.
            const auto& named = *std::find_if(std::begin(kShapes), std::end(kShapes),
                                              [shape](const auto& s) { return s.shape == shape; });
            ExpectReference(Preview(EnvironmentRequest(shader, shape)), shader.references,
                            std::string(named.name) + "_environment");
        }
    }
}

// Every channel lookup of a render, checked against the sample it is made for before the host
// answers it.
class LookupRecords {
public:
    // Swaps the host's Sample entry in the channel table for Check. The host's function is stored
    // before Check goes in, because Check passes each call on to it. The counters are static and
    // keep their values between objects, so they are set to zero here.
    LookupRecords() : channels_(*halvex::v7::Edition7().Block()->Table(halvex::v7::Family::kChannel)) {
        host_ = channels_.Get<halvex::v7::channel::Sample>();
        lookups_ = wrong_ = 0;
        channels_.Set<halvex::v7::channel::Sample>(&Check);
    }
    // Puts the host's function back, so that later renders in the suite no longer run through
    // Check.
    ~LookupRecords() { channels_.Set<halvex::v7::channel::Sample>(host_); }
    // A copy would restore the table when it is destroyed, while the first object still counts on
    // Check being there.
    LookupRecords(const LookupRecords&) = delete;
    LookupRecords& operator=(const LookupRecords&) = delete;

    int Lookups() const { return lookups_; }
    int Wrong() const { return wrong_; }

private:
    // Compares exactly, without a tolerance: the record has to carry the very values of the
    // sample, not recomputed ones.
    static bool Same(const halvex::Vector3Value& a, const halvex::Vector3Value& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    // Static because the table holds a plain function, which has no object to go with it. It
    // counts the call, judges the record, then calls the host with the same arguments, so a wrong
    // record is counted but the lookup is still answered.
    static void Check(halvex::Vector3Value* out, halvex::v7::ChannelObject* channel, const halvex::v7::HostSample* sample,
                      const halvex::Vector3Value* uvw, const halvex::Vector3Value* footprint,
                      const halvex::v7::ChannelSampleRecord* record, float context, int32_t wrap, float a, float b) {
        ++lookups_;
        // The two pointers are tested first, so a null sample or record counts as wrong and is not
        // read. The record must point at this very sample, not at an equal one.
        const bool right = sample && record && record->sample == sample &&
                           Same(record->samplingVector, sample->orientation) && Same(record->zeros, {}) &&
                           record->context == sample->channelContext && record->zero == 0;
        if (!right) ++wrong_;
        host_(out, channel, sample, uvw, footprint, record, context, wrap, a, b);
    }

    halvex::v7::FamilyTable& channels_;
    // Shared by all objects of the class, so just one may be alive at a time: a second one would
    // store Check itself as the host's function, and Check would then call itself without end.
    static inline halvex::v7::channel::Sample::Function host_ = nullptr;
    // Atomic because the requests checked here render with four threads, which may count at the
    // same moment.
    static inline std::atomic<int> lookups_{0}, wrong_{0};
};

TEST_F(ShaderPictures, EveryEnvironmentLookupHandsTheSamplesRecord) {
    for (const auto& shader : kShaders) {
        // Made anew in each round, so the counts belong to one shader and the table is restored
        // before the next one.
        const LookupRecords records;
        Preview(EnvironmentRequest(shader, PreviewShape::kSphere));
        // Without this check a shader that makes no lookup at all would pass, as zero lookups also
        // give zero wrong ones.
        EXPECT_GT(records.Lookups(), 0) << shader.name;
        EXPECT_EQ(records.Wrong(), 0) << shader.name;
    }
}

// The picture goes to the environment channel or the render says why it cannot.
TEST_F(ShaderPictures, AnEnvironmentPictureThatCannotBeShownFailsTheRender) {
    // The request is complete but for the picture's path, so the missing picture is the one thing
    // changed from a request that renders elsewhere in the suite.
    halvex::ShaderPreviewRequest request = EnvironmentRequest(kShaders[0], PreviewShape::kSphere);
    request.environmentPicture = "/no/such/picture.jpg";
    halvex::Image unused;
    std::string error;
    EXPECT_FALSE(halvex::RenderShaderPreview(request, unused, error));
    EXPECT_NE(error.find("/no/such/picture.jpg"), std::string::npos) << error;
}

TEST_F(ShaderPictures, OneThreadAndEightThreadsGiveTheSamePicture) {
    for (const auto& shader : kShaders) {
        for (PreviewShape shape : {PreviewShape::kSphere, PreviewShape::kTorus}) {
            // Whole byte arrays are compared with no allowance, so the result may not depend on
            // how the work is shared among threads.
            EXPECT_EQ(Preview(shader.name, shape, 1).rgb, Preview(shader.name, shape, 8).rgb)
                << shader.name << " " << static_cast<int>(shape);
        }
    }
}

// A scene file's polygons carry the shader; pixels on the object differ from the sky around it.
TEST_F(ShaderPictures, SceneFileRendersTheSameOnOneAndEightThreads) {
    const std::string file = "/usr/share/assimp/models/OBJ/box.obj";
    // The scene comes from an installed package, not from the source tree. Without it the test is
    // skipped, including the missing-file check at its end.
    if (!fs::exists(file)) GTEST_SKIP() << "assimp-testmodels is not installed";
    for (const auto& shader : kShaders) {
        halvex::ShaderPreviewRequest request;
        request.shaderName = shader.name;
        request.sceneFile = file;
        request.options.width = request.options.height = 48;
        halvex::Image pictures[2];
        for (int32_t i = 0; i < 2; ++i) {
            // The same request is used twice and just the thread count changes, so a difference
            // can come from nothing else in it.
            request.options.threads = i == 0 ? 1 : 8;
            std::string error;
            ASSERT_TRUE(halvex::RenderShaderPreview(request, pictures[i], error)) << error;
        }
        EXPECT_EQ(pictures[0].rgb, pictures[1].rgb) << shader.name;
        // In a 48 x 48 picture (24, 24) lies in the middle, on the object, and (0, 0) in the sky.
        // A difference in one channel is enough; equal pixels would mean that the object does not
        // show.
        const uint8_t* centre = pictures[0].Pixel(24, 24);
        const uint8_t* corner = pictures[0].Pixel(0, 0);
        EXPECT_FALSE(centre[0] == corner[0] && centre[1] == corner[1] && centre[2] == corner[2]) << shader.name;
    }

    // A scene file that does not exist must fail the render, with its path in the error.
    halvex::ShaderPreviewRequest request;
    request.shaderName = "TOVRA";
    request.sceneFile = "/no/such/scene.obj";
    halvex::Image unused;
    std::string error;
    EXPECT_FALSE(halvex::RenderShaderPreview(request, unused, error));
    EXPECT_NE(error.find("/no/such/scene.obj"), std::string::npos) << error;
}

TEST(HvxhostRender, WritesThePreviewOrSaysWhy) {
    testing_support::TempFolder folder;
    // The names are in lower case here and in upper case in kShaders; the command has to accept
    // them this way.
    for (const char* shader : {"gruva", "zorpa", "fendo", "tovra", "silpo", "merka"}) {
        const fs::path out = folder.Path() / (std::string(shader) + ".png");
        // The size is not square, so a swap of width and height would show in the checks below.
        const std::string command = std::string(HVXHOST) + " render " + shader + " " + out.string() +
                                    " --shape torus --size 40x30 --threads 3 --set 1000001=0 --plugins " +
                                    HALVEX_PLUGIN_DIR + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        halvex::Image picture;
        ASSERT_EQ(halvex::LoadImageFile(out.string(), picture), halvex::ImageFileStatus::kLoaded);
        EXPECT_EQ(picture.width, 40);
        EXPECT_EQ(picture.height, 30);
    }

    // An unknown shader, an unknown parameter and an unknown shape. Just a status other than 0 is
    // asked for here; the exact codes and messages of bad options are checked further down.
    for (const char* arguments : {"render NOSUCH out.png", "render tovra out.png --set 999=1",
                                  "render tovra out.png --shape teapot"}) {
        const std::string failing = std::string(HVXHOST) + " " + arguments + " --plugins " + HALVEX_PLUGIN_DIR +
                                    " 2> /dev/null";
        EXPECT_NE(std::system(failing.c_str()), 0) << arguments;
    }
}

// --environment fills the channel as the in-process render does; a picture that cannot be read fails.
TEST(HvxhostRender, EnvironmentPictureOption) {
    testing_support::TempFolder folder;
    const fs::path out = folder.Path() / "tovra.png";
    // No shape is given, yet the result is compared with the sphere's reference, so this also pins
    // the sphere as the default. The size and the switch 1000007 are those of the in-process
    // request.
    const std::string command = std::string(HVXHOST) + " render tovra " + out.string() +
                                " --size 64x64 --set 1000007=1 --environment " + kEnvironmentPicture + " --plugins " +
                                HALVEX_PLUGIN_DIR + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    halvex::Image picture;
    ASSERT_EQ(halvex::LoadImageFile(out.string(), picture), halvex::ImageFileStatus::kLoaded);
    ExpectReference(picture, "tovra", "sphere_environment");

    // Ends in --environment on purpose: the first call appends a path that does not exist and
    // exits with 1, the second appends no value and exits with 2.
    const std::string base = std::string(HVXHOST) + " render tovra " + out.string() + " --plugins " +
                             HALVEX_PLUGIN_DIR + " --environment";
    EXPECT_EQ(WEXITSTATUS(std::system((base + " /no/such/picture.jpg 2> /dev/null").c_str())), 1);
    EXPECT_EQ(WEXITSTATUS(std::system((base + " 2> /dev/null").c_str())), 2) << "no picture named";
}

// Each command line that does not fit says what is wrong with it (exit 2); a picture that cannot be
// written, a value that is no number and a target that is the scene file are refused before any
// drawing (exit 1); nothing is written then.
TEST(HvxhostRender, BadCommandLinesSayWhatIsWrong) {
    testing_support::TempFolder folder;
    // The text of a one-triangle OBJ scene under a picture's name, so that the file has a writable
    // ending and can be named both as the scene and as the target.
    folder.Write("scene.png", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string plugins = std::string(" --plugins ") + HALVEX_PLUGIN_DIR;
    // The variable out already carries the --plugins option behind the path, so options can be
    // appended to it directly.
    const std::string out = folder.File("out.png") + plugins, scene = folder.File("scene.png");
    // Each message is searched for within the output, so a leading part is enough. The ID
    // 4295967314 is 4294967296 + 1000018: cut to 32 bits it would become the valid 1000018, so it
    // must be refused instead. For 16384x16384 each side is within its range, so the option is
    // accepted and the picture as a whole is refused, with exit code 1.
    const struct {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"tovra", 2, "hvxhost render: render takes a shader and a picture to write"},
        {"tovra " + out + " --size 0x10", 2, "hvxhost render: --size takes WIDTHxHEIGHT, each from 1 to 16384, not \"0x10\""},
        {"tovra " + out + " --size 16x", 2, "hvxhost render: --size takes WIDTHxHEIGHT"},
        {"tovra " + out + " --threads 0", 2, "hvxhost render: --threads takes a whole number from 1 to 16384, not \"0\""},
        {"tovra " + out + " --set abc=5", 2, "hvxhost render: --set takes ID=VALUE with a whole number as ID, not \"abc=5\""},
        {"tovra " + out + " --set 4295967314=1", 2, "hvxhost render: --set takes ID=VALUE with a whole number as ID"},
        {"tovra " + out + " --set 5", 2, "hvxhost render: --set takes ID=VALUE"},
        {"tovra " + out + " --colour red", 2, "hvxhost render: unknown option --colour"},
        {"tovra " + out + " --size", 2, "hvxhost render: --size needs a value"},
        {"tovra " + out + " --plugins ''", 2, "hvxhost render: --plugins takes a folder, not \"\""},
        {"tovra " + out + " --shape teapot", 2,
         "hvxhost render: --shape takes sphere, cube, plane, cylinder or torus, not \"teapot\""},
        {"tovra " + out + " --scene ''", 2, "hvxhost render: --scene takes a scene file, not \"\""},
        {"tovra " + out + " --shape cube --scene " + scene, 2, "hvxhost render: --shape has no effect with --scene"},
        {"tovra " + folder.File("out.bmp") + plugins, 1,
         "hvxhost: cannot write " + folder.File("out.bmp") + ": pictures are written as .png, .jpg, .jpeg, .tif or .tiff"},
        {"tovra " + folder.File("none/out.png") + plugins, 1, "there is no folder " + folder.File("none")},
        {"tovra " + out + " --size 16384x16384", 1,
         "hvxhost: cannot write " + folder.File("out.png") + ": a picture of 16384 x 16384 pixels is not written"},
        {"tovra " + scene + plugins + " --scene " + scene, 1, "hvxhost: cannot write " + scene + ": it is the scene file " + scene},
        {"tovra " + out + " --set 1000018=nan", 1, "hvxhost: \"nan\" does not fit parameter 1000018"},
        {"tovra " + out + " --set 1000018=inf", 1, "hvxhost: \"inf\" does not fit parameter 1000018"},
        {"tovra " + out + " --set 1000018=0x1", 1, "hvxhost: \"0x1\" does not fit parameter 1000018"},
    };
    for (const auto& [arguments, exitCode, message] : cases) {
        const testing_support::CommandOutcome outcome =
            testing_support::RunCommand(std::string(HVXHOST) + " render " + arguments);
        EXPECT_EQ(outcome.exitCode, exitCode) << arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(message), std::string::npos) << arguments << "\n" << outcome.output;
    }
    // The cases that name out.png share one path, so a single look after the loop covers them. The
    // scene file must also still hold its text, since one case named it as the target.
    EXPECT_FALSE(fs::exists(folder.File("out.png")));
    EXPECT_EQ(testing_support::FileText(scene), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
}

}  // namespace
