// A picture of four coloured quarters on a quad of a scene file, end to end: each quarter must show
// at its corner of the quad in hvxhost view, in the export preview and in the texture the written
// file holds, read with the file's texture coordinates. The scene files give their coordinates in
// their formats' own conventions, and name the picture relative to themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "image.h"
#include "support/quad_scenes.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"
#include "w3d_surfaces.h"
#include "w3d_test_support.h"

namespace {

using testing_support::QuadScene;
using testing_support::RunCommand;
using testing_support::TempFolder;

// The picture as one sees it: red top left, green top right, blue bottom left, yellow bottom right.
constexpr int32_t kSide = 64;
constexpr uint8_t kQuarters[2][2][3] = {{{230, 40, 40}, {40, 200, 40}}, {{40, 40, 230}, {230, 230, 40}}};

halvex::Image QuarteredPicture() {
    halvex::Image picture = halvex::Image::Blank(kSide, kSide, false);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) std::memcpy(picture.Pixel(x, y), kQuarters[y / 32][x / 32], 3);
    return picture;
}

// The colour a pixel shows, whatever its shading: which of red, green and blue stand out.
std::string ColourName(const uint8_t* pixel) {
    const int top = std::max({pixel[0], pixel[1], pixel[2]});
    if (top < 24) return "dark";
    const bool r = pixel[0] > top * 6 / 10, g = pixel[1] > top * 6 / 10, b = pixel[2] > top * 6 / 10;
    if (r && g && !b) return "yellow";
    if (r && !g && !b) return "red";
    if (g && !r && !b) return "green";
    if (b && !r && !g) return "blue";
    return "grey";
}

// The corners of the quad, as the scene file places them (x and y of -1 and 1), with the colour
// of the picture's quarter that belongs there.
struct Corner {
    float x, y;
    std::string colour;
};
const Corner kCorners[] = {{-1, 1, "red"}, {1, 1, "green"}, {-1, -1, "blue"}, {1, -1, "yellow"}};

const std::string kView = HVXHOST " view";
const std::string kExport = HVXHOST " export --plugins " HALVEX_PLUGIN_DIR;

class TexturesOnAQuad : public w3d_test::W3dTest, public testing::WithParamInterface<QuadScene> {
protected:
    void SetUp() override {
        W3dTest::SetUp();
        for (const auto& [name, text] : GetParam().files) folder_.Write("models/" + name, text);
        ASSERT_TRUE(halvex::SaveImageFile(QuarteredPicture(), folder_.File("models/quarters.png")));
    }

    std::string Models() const { return folder_.File("models"); }
    std::string Scene() const { return Models() + "/" + GetParam().scene; }

    // Runs the command in the models' folder; it must succeed without warnings.
    void Run(const std::string& command) {
        const testing_support::CommandOutcome outcome = RunCommand("cd " + Models() + " && " + command);
        EXPECT_EQ(outcome.exitCode, 0) << command << "\n" << outcome.output;
        EXPECT_EQ(outcome.output.find("warning"), std::string::npos) << command << "\n" << outcome.output;
    }

    // The quad's corners in a picture of it drawn square on: the coloured pixels' box, sampled an
    // eighth of the way in from each of its corners.
    static void ExpectCornersShown(const std::string& path) {
        SCOPED_TRACE(path);
        halvex::Image drawn;
        ASSERT_EQ(halvex::LoadImageFile(path, drawn), halvex::ImageFileStatus::kLoaded);
        int32_t left = drawn.width, right = -1, top = drawn.height, bottom = -1;
        for (int32_t y = 0; y < drawn.height; ++y)
            for (int32_t x = 0; x < drawn.width; ++x) {
                const std::string colour = ColourName(drawn.Pixel(x, y));
                if (colour == "dark" || colour == "grey") continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        ASSERT_GT(right - left, drawn.width / 8) << "the quad shows";
        ASSERT_GT(bottom - top, drawn.height / 8) << "the quad shows";
        for (const Corner& corner : kCorners) {
            const int32_t x = corner.x < 0 ? left + (right - left) / 8 : right - (right - left) / 8;
            const int32_t y = corner.y > 0 ? top + (bottom - top) / 8 : bottom - (bottom - top) / 8;
            EXPECT_EQ(ColourName(drawn.Pixel(x, y)), corner.colour) << "at the corner " << corner.x << ", " << corner.y;
        }
    }

    // The texture of the written file at each corner of the quad: the corner's texture coordinates,
    // an eighth of the way towards the quad's middle, address its rows in memory order.
    static void ExpectCornersTextured(const std::string& path) {
        SCOPED_TRACE(path);
        e2e::W3dContents contents;
        e2e::W3dSurfaces surfaces;
        ASSERT_TRUE(e2e::ReadW3dFile(path, contents));
        ASSERT_TRUE(e2e::ReadSurfaces(contents, surfaces));
        ASSERT_EQ(surfaces.textures.count("quarters.png"), 1u);
        const e2e::DecodedTexture& texture = surfaces.textures.at("quarters.png");
        ASSERT_EQ(texture.width, uint32_t(kSide));
        ASSERT_EQ(texture.height, uint32_t(kSide));

        const auto node = contents.nodes.find("Quad");
        ASSERT_NE(node, contents.nodes.end());
        ASSERT_EQ(contents.models.count(node->second.resource), 1u);
        const w3d_test::DecodedMesh& mesh = contents.models.at(node->second.resource).meshes.at(0);
        ASSERT_EQ(mesh.positions.size(), 4u);
        ASSERT_EQ(mesh.texCoords.size(), 4u);
        const e2e::W3dMatrix world = contents.WorldMatrix("Quad");
        std::array<float, 2> middle{};
        for (const auto& layers : mesh.texCoords) {
            middle[0] += layers.at(0)[0] / 4;
            middle[1] += layers.at(0)[1] / 4;
        }
        std::map<std::string, std::string> shown, expected;
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const std::array<float, 3> at = world.Apply(mesh.positions[i]);
            const std::string place = std::string(at[1] > 0 ? "top" : "bottom") + (at[0] < 0 ? " left" : " right");
            const std::array<float, 2>& uv = mesh.texCoords[i].at(0);
            const auto column = uint32_t((uv[0] * 7 + middle[0]) / 8 * kSide);
            const auto row = uint32_t((uv[1] * 7 + middle[1]) / 8 * kSide);
            ASSERT_LT(column, texture.width);
            ASSERT_LT(row, texture.height);
            shown[place] = ColourName(&texture.rgb[(size_t{row} * texture.width + column) * 3]);
        }
        for (const Corner& corner : kCorners)
            expected[std::string(corner.y > 0 ? "top" : "bottom") + (corner.x < 0 ? " left" : " right")] = corner.colour;
        EXPECT_EQ(shown, expected);
    }

    TempFolder folder_;
};

TEST_P(TexturesOnAQuad, EachQuarterShowsAtItsCornerInTheViewThePreviewAndTheFile) {
    const std::string name = GetParam().scene;
    Run(kView + " " + name + " view.png --size 160x120");
    ExpectCornersShown(Models() + "/view.png");
    Run(kExport + " " + name + " previewed.w3d --preview preview.png");
    ExpectCornersShown(Models() + "/preview.png");
    ExpectCornersTextured(Models() + "/previewed.w3d");
}

// The scene file named relative to the working folder finds its picture as the same file named by
// its absolute path does: the same file is written.
TEST_P(TexturesOnAQuad, ARelativeAndAnAbsoluteSceneNameWriteTheSameFile) {
    Run(kExport + " " + GetParam().scene + " quad.w3d");
    const std::string relative = testing_support::FileText(Models() + "/quad.w3d");
    ExpectCornersTextured(Models() + "/quad.w3d");
    Run("cd / && " + kExport + " " + Scene() + " " + Models() + "/quad.w3d");
    const std::string absolute = testing_support::FileText(Models() + "/quad.w3d");
    EXPECT_FALSE(relative.empty());
    EXPECT_TRUE(relative == absolute) << "the files differ";
}

// The quad lies in front of the default camera, which looks down -z.
INSTANTIATE_TEST_SUITE_P(Formats, TexturesOnAQuad, testing::ValuesIn(testing_support::TexturedQuadScenes()),
                         [](const testing::TestParamInfo<QuadScene>& info) { return info.param.format; });

// A picture that is not there is told by name, from a relative scene name too; --strict writes
// nothing then.
TEST(TexturesMissing, APictureThatIsNotThereIsToldAndFailsAStrictExport) {
    TempFolder folder;
    const QuadScene& obj = testing_support::TexturedQuadScenes().at(0);
    folder.Write("models/quad.obj", obj.files.at(0).second);
    folder.Write("models/quad.mtl", "newmtl Quarters\nKd 1 1 1\nmap_Kd nowhere.png\n");
    const std::string told = "the picture \"nowhere.png\" of material \"Quarters\" is missing";
    const std::string exportThere = "cd " + folder.File("models") + " && " + kExport + " quad.obj ";

    const testing_support::CommandOutcome plain = RunCommand(exportThere + "plain.w3d");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(plain.output.find(told), std::string::npos) << plain.output;

    const testing_support::CommandOutcome strict = RunCommand(exportThere + "strict.w3d --strict");
    EXPECT_EQ(strict.exitCode, 1) << strict.output;
    EXPECT_NE(strict.output.find(told), std::string::npos) << strict.output;
    EXPECT_FALSE(std::filesystem::exists(folder.File("models/strict.w3d")));
}

}  // namespace
