/*
 * Draws scenes through the hvxhost view code and checks the pictures, triangle counts and messages
 * that come out. The fixture tests work in process: most fill a scene document and pass it to
 * DrawDocument, while the textured quad builds its scene graph by hand and passes a view to
 * DrawView. The command tests run the built hvxhost program instead and judge it by exit code,
 * printed text and the files it leaves. Registry and node state outlive a single test, so the
 * fixture resets them at teardown.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exporter/export_scene_context.h"
#include "halvex/scene_ids.h"
#include "image.h"
#include "platform/gl/gl_library.h"
#include "reference_pictures.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/palette.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/view_interface.h"
#include "support/run_command.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"
#include "view_command.h"
#include "view_scenes.h"

namespace {

namespace fs = std::filesystem;
using halvex::Element;
using halvex::Vector3Value;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;

class HvxhostView : public testing_support::SceneTest {
protected:
    // GoogleTest runs this even when an ASSERT has left the test body early, so a failed test does
    // not hand its component registry index or node globals on to the next one. The base class is
    // torn down last.
    void TearDown() override {
        scx::ResetComponentRegistryIndexForTests();
        scx::ResetNodeGlobalsForTests();
        SceneTest::TearDown();
    }

    static void Place(Element& object, Vector3Value offset, float turnAboutY = 0.0f, float turnAboutX = 0.0f) {
        e2e::Place(object, offset, turnAboutY, turnAboutX);
    }

    Element& EditorCamera() { return *scene().Document().view->editorCamera; }

    Element& AddLight(Vector3Value offset) { return e2e::AddLamp(scene(), offset); }

    // A failed draw is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value. The test therefore goes on with whatever the result holds, and later checks
    // may fail as a consequence.
    hvxhost::ViewResult Draw(const std::string& camera = {}) {
        hvxhost::ViewRequest request;
        request.camera = camera;
        request.width = kWidth;
        request.height = kHeight;
        hvxhost::ViewResult result;
        std::string error;
        EXPECT_TRUE(hvxhost::DrawDocument(scene().Document(), request, result, error)) << error;
        return result;
    }

    // A sphere of radius 1 as a polygon object of `around` x `up` quads.
    Element& AddSphere(const std::u16string& name, uint32_t around, uint32_t up) {
        std::vector<Vector3Value> points;
        std::vector<halvex::PolygonRecord> polygons;
        // Both ends are included, so there are up + 1 rings of points: 32 x 16 gives 17 rings of
        // 32, or 544 points. The first and last rings shrink to the poles but still hold a full
        // set of points, which keeps the index arithmetic the same for each row.
        for (uint32_t j = 0; j <= up; ++j) {
            const double polar = M_PI * j / up;
            for (uint32_t i = 0; i < around; ++i) {
                const double azimuth = 2 * M_PI * i / around;
                points.push_back({float(std::sin(polar) * std::cos(azimuth)), float(std::cos(polar)),
                                  float(std::sin(polar) * std::sin(azimuth))});
            }
        }
        for (uint32_t j = 0; j < up; ++j)
            for (uint32_t i = 0; i < around; ++i) {
                // The column wraps, so the last quad of a row closes on the first point of its
                // ring: with 32 around, column 32 of row 1 is point 32, not 64. Rows do not wrap;
                // j + 1 reaches at most the last ring.
                const auto at = [&](uint32_t row, uint32_t column) { return int32_t(row * around + column % around); };
                polygons.push_back({at(j, i), at(j, i + 1), at(j + 1, i + 1), at(j + 1, i)});
            }
        return scene().AddMesh(name, points, polygons);
    }
};

void ExpectMatchesReference(const halvex::Image& picture, const char* name) {
    e2e::ExpectMatchesReference(picture, "view", name);
}

TEST_F(HvxhostView, LitCubeMatchesItsReference) {
    Element& cube = scene().AddCube(u"Cube");
    // Turned about two axes so that the picture shows more than one face of the cube.
    Place(cube, {0, 0, 0}, 0.6f, 0.4f);
    AddLight({-3.0f, 4.0f, -5.0f});
    Place(EditorCamera(), {0.0f, 0.0f, -7.0f});
    const hvxhost::ViewResult result = Draw();
    // Six faces of two triangles each. At most three faces of a cube can be seen at once, so the
    // count includes triangles that face away from the camera.
    EXPECT_EQ(result.triangles, 12u);
    ExpectMatchesReference(result.picture, "lit_cube");
}

// A unit plane from the plane generator, two-sided, carries a texture through the default shader.
// The plane's own coordinates put v = 0 at its lower edge: the picture's first rows show there.
TEST_F(HvxhostView, TexturedQuadMatchesItsReference) {
    hvx::StoreHostTables(host().Block7950());
    ExportSceneContext built;
    ASSERT_EQ(built.Initialize(), scx::ResultOk);
    // A 64 x 64 picture of four coloured quarters, rows from the top, opaque.
    std::vector<uint8_t> pixels;
    const uint8_t quarters[4][3] = {{230, 40, 40}, {40, 200, 40}, {40, 40, 230}, {230, 230, 40}};
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Integer division picks the quarter: x = 40, y = 10 gives 0 * 2 + 1, the second
            // colour, at the right of the first rows.
            const uint8_t* colour = quarters[(y / 32) * 2 + x / 32];
            pixels.insert(pixels.end(), colour, colour + 3);
            pixels.push_back(255);
        }
    uint32_t texture = 0;
    ASSERT_EQ(built.CreateTexture("quarters", 64, 64, 4, pixels.data(), 1000, &texture), scx::ResultOk);
    scx::LitTextureShaderInterface* shader = nullptr;
    // The texture is set on the shader already in palette entry 0, so the quad needs no shader of
    // its own.
    ASSERT_EQ(built.GetShaderPalette()->GetResourcePtr(0, &scx::LitTextureShaderInterface::kIid,
                                                       reinterpret_cast<void**>(&shader)),
              scx::ResultOk);
    ASSERT_EQ(shader->SetTextureId(scx::kChannelBase, texture), scx::ResultOk);
    shader->Release();

    scx::ModifierInterface* plane = nullptr;
    ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXPlaneGenerator, &plane), scx::ResultOk);
    ASSERT_EQ(plane->Initialize(built.GetSceneGraph()), scx::ResultOk);
    uint32_t model = 0;
    ASSERT_EQ(built.GetModelPalette()->Add("Quad", &model), scx::ResultOk);
    ASSERT_EQ(built.GetModelPalette()->SetResourcePtr(model, plane), scx::ResultOk);
    // The test gives up its own reference here, yet the plane is drawn further down: from now on
    // the palette has to keep it alive.
    plane->Release();
    // Under the world: the scene root turns the host's coordinates, which this scene is not in.
    ASSERT_EQ(built.CreateModel("Quad", model, built.GetWorld(), nullptr, nullptr, false), scx::ResultOk);
    scx::SCXView* view = nullptr;
    ASSERT_EQ(built.CreateView("defaultview", built.GetWorld(), &view, nullptr, false), scx::ResultOk);
    scx::Matrix4 eye;  // two units in front, looking down -z
    eye.translation.SetPoint(0.0f, 0.0f, 2.0f);
    ASSERT_EQ(view->SetLocalMatrix(&eye), scx::ResultOk);
    scx::LightNodeInterface* light = nullptr;
    scx::LightResourceInterface* lamp = nullptr;
    ASSERT_EQ(built.CreateLight("Lamp", built.GetWorld(), &light, &lamp, false), scx::ResultOk);
    // The lamp takes the same matrix as the view, so it lights the side of the quad that the
    // camera sees.
    ASSERT_EQ(light->SetLocalMatrix(&eye), scx::ResultOk);
    light->Release();
    lamp->Release();

    hvxhost::ViewResult result;
    std::string error;
    ASSERT_TRUE(hvxhost::DrawView(*view, kWidth, kHeight, result, error)) << error;
    view->Release();
    // Two triangles for each of the two sides; a one-sided plane would give 2.
    EXPECT_EQ(result.triangles, 4u) << "the plane's front and back";
    ExpectMatchesReference(result.picture, "textured_quad");
}

// The model's resolution follows its size on the view: the far camera draws fewer triangles.
TEST_F(HvxhostView, ResolutionFollowsTheDistanceInTrianglesDrawn) {
    AddSphere(u"Ball", 32, 16);
    AddLight({-3.0f, 4.0f, -5.0f});
    Place(scene().Add(halvex::kTypeCamera, u"Near"), {0.0f, 0.0f, -3.0f});
    Place(scene().Add(halvex::kTypeCamera, u"Far"), {0.0f, 0.0f, -400.0f});
    const uint32_t near = Draw("Near").triangles, far = Draw("Far").triangles;
    // 32 x 16 quads make 1024 triangles. In the row at each pole one edge of the quad has no
    // length, so one of its two triangles vanishes: 32 at each pole, leaving 960.
    EXPECT_EQ(near, 2u * 32 * 16 - 2 * 32) << "the whole sphere up close";
    // Without this check a ball that was not drawn at all would pass the next one, which only asks
    // for fewer than 240.
    EXPECT_GT(far, 0u);
    EXPECT_LT(far, near / 4);
}

TEST_F(HvxhostView, AMissingViewOrGlLibraryIsSaidClearly) {
    scene().AddCube(u"Cube");
    hvxhost::ViewRequest request;
    request.camera = "Nowhere";
    hvxhost::ViewResult result;
    std::string error;
    EXPECT_FALSE(hvxhost::DrawDocument(scene().Document(), request, result, error));
    EXPECT_EQ(error, "the scene has no view Nowhere; its views: defaultview");

    gl::SetGlLibraryNames("libhalvex-no-such-gl.so", nullptr);
    // The camera name is cleared so that the missing view cannot be the reason for the second
    // failure, and the old message is cleared so that the text found below comes from this call.
    request.camera.clear();
    error.clear();
    EXPECT_FALSE(hvxhost::DrawDocument(scene().Document(), request, result, error));
    // Put back before the check on the message, since the replaced library names would otherwise
    // reach later tests in the same process.
    gl::RestoreGlLibraryNames();
    EXPECT_NE(error.find("no OpenGL library"), std::string::npos) << error;
}

int RunView(const std::string& arguments) {
    const int status = std::system((std::string(HVXHOST) + " view " + arguments + " > /dev/null 2>&1").c_str());
    // std::system returns a wait status, not the exit code itself. A run that did not exit
    // normally becomes -1, which matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A box in front of the scene's default camera, which looks down -z from the origin.
constexpr char kBoxScene[] =
    "v -1 -1 -4\nv 1 -1 -4\nv 1 1 -4\nv -1 1 -4\nv -1 -1 -6\nv 1 -1 -6\nv 1 1 -6\nv -1 1 -6\n"
    "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

TEST(HvxhostViewCommand, DrawsASceneFileIntoAPicture) {
    testing_support::TempFolder folder;
    folder.Write("box.obj", kBoxScene);
    const std::string scene = folder.File("box.obj"), picture = folder.File("box.png");
    ASSERT_EQ(RunView(scene + " " + picture + " --size 96x64"), 0);
    halvex::Image drawn;
    ASSERT_EQ(halvex::LoadImageFile(picture, drawn), halvex::ImageFileStatus::kLoaded);
    EXPECT_EQ(drawn.width, 96);
    EXPECT_EQ(drawn.height, 64);
    // Counts pixels whose three channels add up to more than 30, so a nearly black background is
    // left out. More than 614 of the 6144 pixels must pass.
    std::size_t lit = 0;
    for (std::size_t pixel = 0; pixel < drawn.rgb.size() / 3; ++pixel)
        lit += drawn.rgb[3 * pixel] + drawn.rgb[3 * pixel + 1] + drawn.rgb[3 * pixel + 2] > 30 ? 1 : 0;
    EXPECT_GT(lit, 96u * 64 / 10) << "the box shows";

    // Exit code 2 stands for a command line that cannot be understood: half a size, an option
    // without its value, no picture. Code 1 stands for a well-formed request that fails, here over
    // an unknown camera or an absent scene file.
    EXPECT_EQ(RunView(scene + " " + picture + " --size 96"), 2);
    EXPECT_EQ(RunView(scene + " " + picture + " --camera"), 2);
    EXPECT_EQ(RunView(scene), 2);
    EXPECT_EQ(RunView(scene + " " + picture + " --camera Nowhere"), 1);
    EXPECT_EQ(RunView(folder.File("no-such-scene.obj") + " " + picture), 1);
}

// A camera that is no name, and pictures that cannot be written, are refused before the scene is
// read, with what is wrong; nothing is written.
TEST(HvxhostViewCommand, BadArgumentsAndTargetsAreRefusedBeforeTheWork) {
    testing_support::TempFolder folder;
    folder.Write("box.obj", kBoxScene);
    // The scene text is also stored under a picture's name, so that one case can name the same
    // file as scene and target.
    folder.Write("box.png", kBoxScene);
    const std::string scene = folder.File("box.obj"), picture = folder.File("box.png");
    const struct {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {scene + " " + folder.File("out.png") + " --camera ''", 2, "--camera takes the name of a camera, not \"\""},
        {scene + " " + folder.File("out.png") + " --size 10x0x10", 2, "--size takes WIDTHxHEIGHT"},
        {scene + " " + folder.File("out.bmp"), 1, "cannot write " + folder.File("out.bmp") + ": pictures are written as"},
        {scene + " " + folder.File("out.png") + " --size 16384x8192", 1,
         "cannot write " + folder.File("out.png") + ": a picture of 16384 x 8192 pixels is not written"},
        {picture + " " + picture, 1, "cannot write " + picture + ": it is the scene file " + picture},
    };
    for (const auto& [arguments, exitCode, message] : cases) {
        const testing_support::CommandOutcome outcome =
            testing_support::RunCommand(std::string(HVXHOST) + " view " + arguments);
        EXPECT_EQ(outcome.exitCode, exitCode) << arguments << "\n" << outcome.output;
        // Only the start of each message is given in the table, so the output is searched for it
        // rather than compared whole.
        EXPECT_NE(outcome.output.find("hvxhost: " + message), std::string::npos) << outcome.output;
    }
    EXPECT_FALSE(fs::exists(folder.File("out.png")));
    // The file named as both scene and picture must still hold its scene text, which shows that
    // the refusal came before the target was opened for writing.
    EXPECT_EQ(testing_support::FileText(picture), kBoxScene);
}

}  // namespace
