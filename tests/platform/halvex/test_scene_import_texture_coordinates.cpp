// Texture coordinates of scene files as the host takes them: v = 0 at the top of the picture,
// whichever way the file's format counts.
#include <gtest/gtest.h>

#include <functional>

#include "document.h"
#include "scene_import.h"
#include "support/host_fixture.h"
#include "support/quad_scenes.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;
using testing_support::QuadScene;

// Imports one quad scene per file format and checks the texture coordinates of its polygon
// corners. Each run writes the scene's files to a temporary folder, imports the scene file and
// walks the object tree, comparing corners wherever an object carries points, polygons and texture
// coordinates together. The expected values come from the corner positions alone, so one formula
// serves all formats.
class QuadTextureCoordinates : public testing_support::HostTest, public testing::WithParamInterface<QuadScene> {};

// The picture's bottom left corner lies at (-1, -1) and its top right one at (1, 1) in every file.
TEST_P(QuadTextureCoordinates, CountFromTheTopOfThePicture) {
    testing_support::TempFolder folder;
    for (const auto& [name, bytes] : GetParam().files) folder.Write(name, bytes);
    std::string error;
    Element* document = halvex::ImportScene(folder.File(GetParam().scene), error);
    ASSERT_NE(document, nullptr) << error;
    size_t corners = 0;
    // The loop follows siblings and the recursion follows children. A failed ASSERT_EQ in here
    // leaves just the current call, so the test still goes on to free the document.
    const std::function<void(const Element*)> check = [&](const Element* object) {
        for (; object; object = object->next) {
            const Element* points = halvex::FindTag(*object, halvex::kTypePointTag);
            const Element* polygons = halvex::FindTag(*object, halvex::kTypePolygonTag);
            const Element* uvw = halvex::FindTag(*object, halvex::kTypeUvwTag);
            if (points && polygons && uvw) {
                ASSERT_EQ(uvw->corners.size(), polygons->polygons.size());
                for (size_t p = 0; p < polygons->polygons.size(); ++p) {
                    const halvex::PolygonRecord& polygon = polygons->polygons[p];
                    const halvex::UvwPolygon& uv = uvw->corners[p];
                    const std::pair<int32_t, halvex::Vector3Value> at[] = {
                        {polygon.a, uv.a}, {polygon.b, uv.b}, {polygon.c, uv.c}, {polygon.d, uv.d}};
                    for (const auto& [point, coordinate] : at) {
                        const halvex::Vector3Value position = points->points.at(point);
                        // Positions from -1 to 1 become 0 to 1, with v turned over: the top left
                        // corner (-1, 1) gives (0, 0), the bottom left one (-1, -1) gives (0, 1).
                        EXPECT_NEAR(coordinate.x, (position.x + 1) / 2, 1e-6) << "at " << position.x << ", " << position.y;
                        EXPECT_NEAR(coordinate.y, (1 - position.y) / 2, 1e-6) << "at " << position.x << ", " << position.y;
                        ++corners;
                    }
                }
            }
            check(object->firstChild);
        }
    };
    check(halvex::FirstObject(*document));
    // Without this count, a scene imported with no texture coordinates would pass with nothing
    // compared. One polygon adds four.
    EXPECT_GE(corners, 4u);
    halvex::FreeElement(document);
}

std::vector<QuadScene> EveryFormat() {
    std::vector<QuadScene> scenes = testing_support::TexturedQuadScenes();
    for (const QuadScene& scene : testing_support::QuadScenesOfMoreFormats()) scenes.push_back(scene);
    return scenes;
}

// GoogleTest builds the test names from the format, so formats must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, QuadTextureCoordinates, testing::ValuesIn(EveryFormat()),
                         [](const testing::TestParamInfo<QuadScene>& info) { return info.param.format; });

}  // namespace
