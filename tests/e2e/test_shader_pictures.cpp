#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host.h"
#include "image.h"
#include "plugin_loader.h"
#include "shader_preview.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using halvex::render::PreviewShape;

// The shaders that render, each with its folder of reference pictures under tests/data.
const struct {
    const char* name;
    const char* references;
} kShaders[] = {{"GRUVA", "gruva"}, {"ZORPA", "zorpa"}, {"FENDO", "fendo"},
                {"TOVRA", "tovra"}, {"SILPO", "silpo"}, {"MERKA", "merka"}};

// Vaporel loaded from the built plug-in folder, for every test of the suite.
class ShaderPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        halvex::Host::Instance().Reset();
        loader_ = new halvex::PluginLoader;
        std::string error;
        ASSERT_TRUE(loader_->LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    }
    static void TearDownTestSuite() {
        loader_->EndAll();
        delete loader_;
        loader_ = nullptr;
    }

    static halvex::Image Preview(const char* shader, PreviewShape shape, int32_t threads) {
        halvex::ShaderPreviewRequest request;
        request.shaderName = shader;
        request.shape = shape;
        request.options.width = request.options.height = 64;
        request.options.threads = threads;
        halvex::Image picture;
        std::string error;
        EXPECT_TRUE(halvex::RenderShaderPreview(request, picture, error)) << error;
        return picture;
    }

    static halvex::PluginLoader* loader_;
};
halvex::PluginLoader* ShaderPictures::loader_ = nullptr;

// The largest difference of one channel between two pictures of the same size.
int MaxDifference(const halvex::Image& a, const halvex::Image& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) largest = std::max(largest, std::abs(a.rgb[i] - b.rgb[i]));
    return largest;
}

TEST_F(ShaderPictures, DefaultShadersOnEachShapeMatchTheirReferences) {
    const struct {
        PreviewShape shape;
        const char* name;
    } shapes[] = {{PreviewShape::kSphere, "sphere"},
                  {PreviewShape::kCube, "cube"},
                  {PreviewShape::kPlane, "plane"},
                  {PreviewShape::kCylinder, "cylinder"},
                  {PreviewShape::kTorus, "torus"}};
    for (const auto& shader : kShaders) {
        for (const auto& shape : shapes) {
            const halvex::Image picture = Preview(shader.name, shape.shape, 4);
            halvex::Image reference;
            const std::string path =
                std::string(HALVEX_SOURCE_DIR) + "/tests/data/" + shader.references + "/" + shape.name + ".png";
            ASSERT_EQ(halvex::LoadImageFile(path, reference), halvex::ImageFileStatus::kLoaded) << path;
            ASSERT_EQ(picture.width, reference.width);
            ASSERT_EQ(picture.height, reference.height);
            const int difference = MaxDifference(picture, reference);
            if (difference > 2) {
                const fs::path rendered =
                    fs::temp_directory_path() / (std::string(shader.references) + "_" + shape.name + ".png");
                halvex::SaveImageFile(picture, rendered);
                ADD_FAILURE() << shader.name << " on the " << shape.name << " differs by " << difference
                              << "; rendered: " << rendered;
            }
        }
    }
}

TEST_F(ShaderPictures, OneThreadAndEightThreadsGiveTheSamePicture) {
    for (const auto& shader : kShaders) {
        for (PreviewShape shape : {PreviewShape::kSphere, PreviewShape::kTorus}) {
            EXPECT_EQ(Preview(shader.name, shape, 1).rgb, Preview(shader.name, shape, 8).rgb)
                << shader.name << " " << static_cast<int>(shape);
        }
    }
}

// A scene file's polygons carry the shader; pixels on the object differ from the sky around it.
TEST_F(ShaderPictures, SceneFileRendersTheSameOnOneAndEightThreads) {
    const std::string file = "/usr/share/assimp/models/OBJ/box.obj";
    if (!fs::exists(file)) GTEST_SKIP() << "assimp-testmodels is not installed";
    for (const auto& shader : kShaders) {
        halvex::ShaderPreviewRequest request;
        request.shaderName = shader.name;
        request.sceneFile = file;
        request.options.width = request.options.height = 48;
        halvex::Image pictures[2];
        for (int32_t i = 0; i < 2; ++i) {
            request.options.threads = i == 0 ? 1 : 8;
            std::string error;
            ASSERT_TRUE(halvex::RenderShaderPreview(request, pictures[i], error)) << error;
        }
        EXPECT_EQ(pictures[0].rgb, pictures[1].rgb) << shader.name;
        const uint8_t* centre = pictures[0].Pixel(24, 24);
        const uint8_t* corner = pictures[0].Pixel(0, 0);
        EXPECT_FALSE(centre[0] == corner[0] && centre[1] == corner[1] && centre[2] == corner[2]) << shader.name;
    }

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
    for (const char* shader : {"gruva", "zorpa", "fendo", "tovra", "silpo", "merka"}) {
        const fs::path out = folder.Path() / (std::string(shader) + ".png");
        const std::string command = std::string(HVXHOST) + " render " + shader + " " + out.string() +
                                    " --shape torus --size 40x30 --threads 3 --set 1000001=0 --plugins " +
                                    HALVEX_PLUGIN_DIR + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        halvex::Image picture;
        ASSERT_EQ(halvex::LoadImageFile(out.string(), picture), halvex::ImageFileStatus::kLoaded);
        EXPECT_EQ(picture.width, 40);
        EXPECT_EQ(picture.height, 30);
    }

    for (const char* arguments : {"render NOSUCH out.png", "render tovra out.png --set 999=1",
                                  "render tovra out.png --shape teapot"}) {
        const std::string failing = std::string(HVXHOST) + " " + arguments + " --plugins " + HALVEX_PLUGIN_DIR +
                                    " 2> /dev/null";
        EXPECT_NE(std::system(failing.c_str()), 0) << arguments;
    }
}

}  // namespace
