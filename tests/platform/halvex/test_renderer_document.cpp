/*
 * Checks triangle meshes against rays, and the step that turns a document into a render scene. The
 * mesh tests build triangles with Flat and compare Intersect with a one-by-one search or with
 * values worked out by hand. The document tests add elements to the fixture's scene or import a
 * scene file, pass the document to DocumentScene, and look at the objects, camera, lights,
 * warnings and error that come back. One of them goes on to render the scene and counts pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "halvex/positions.h"
#include "halvex/scene.h"
#include "image.h"
#include "renderer.h"
#include "renderer_document.h"
#include "renderer_mesh.h"
#include "scene_import.h"
#include "halvex/scene_ids.h"
#include "support/scene_builder.h"

namespace {

using halvex::render::DocumentScene;
using halvex::render::RenderScene;
using halvex::render::TriangleMesh;
using halvex::render::Vec3;

// The three corners share the face's normal, which follows the right-hand order of a, b, c. Their
// coordinates (0,0), (1,0) and (0,1) make an interpolated coordinate equal to the weights of b and
// c at the hit.
TriangleMesh::Triangle Flat(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = halvex::render::Normalized(halvex::render::Cross(b - a, c - a));
    return {TriangleMesh::Corner{a, n, {0, 0, 0}}, TriangleMesh::Corner{b, n, {1, 0, 0}},
            TriangleMesh::Corner{c, n, {0, 1, 0}}};
}

// The hierarchy finds exactly what a test of every triangle finds.
TEST(RendererMesh, HierarchyFindsTheNearestTriangleOfAll) {
    // A fixed seed repeats the same triangles and rays from run to run, so a failing ray number
    // can be looked at again.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto point = [&] { return Vec3{unit(random) * 3, unit(random) * 3, unit(random) * 3}; };
    std::vector<TriangleMesh::Triangle> triangles;
    for (int i = 0; i < 400; ++i) {
        const Vec3 centre = point();
        // The second and third corners lie at most 0.6 from the first along each axis, which gives
        // many small triangles spread over a cube from -3 to 3.
        triangles.push_back(Flat(centre, centre + point() * 0.2, centre + point() * 0.2));
    }
    const TriangleMesh mesh(triangles);
    std::vector<TriangleMesh> singles;
    // A mesh of one triangle leaves the hierarchy nothing to choose between, so these serve as the
    // plain search to compare with.
    for (const auto& triangle : triangles) singles.emplace_back(std::vector<TriangleMesh::Triangle>{triangle});

    int hits = 0;
    for (int ray = 0; ray < 300; ++ray) {
        const Vec3 origin = point() * 2.0;
        // The ray starts in a cube twice as wide as the triangles' and aims at a point inside
        // theirs. The far limit of 100 lies beyond all the triangles, so it cuts off no hit.
        const Vec3 direction = halvex::render::Normalized(point() * -1.0 - origin);
        const auto found = mesh.Intersect(origin, direction, 1e-9, 100.0);
        double nearest = 100.0;
        // The nearest distance so far is passed as the far limit, so a later triangle can only
        // bring it closer. It stays at 100 when nothing is hit, which the next check relies on.
        for (const TriangleMesh& single : singles)
            if (const auto hit = single.Intersect(origin, direction, 1e-9, nearest)) nearest = hit->distance;
        ASSERT_EQ(found.has_value(), nearest < 100.0) << ray;
        if (found) {
            ++hits;
            EXPECT_DOUBLE_EQ(found->distance, nearest);
        }
    }
    // Two searches that agree on misses prove little, so more than 30 of the 300 rays have to hit
    // something.
    EXPECT_GT(hits, 30);
}

TEST(RendererMesh, HitCarriesInterpolatedValuesAndSkipsTrianglesWithoutArea) {
    // The first triangle has two equal corners, so its cross product is zero and it is not
    // counted. The second lies in the plane z = 2.
    const TriangleMesh mesh({Flat({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Flat({-1, -1, 2}, {3, -1, 2}, {-1, 3, 2})});
    EXPECT_EQ(mesh.TriangleCount(), 1u);
    const auto hit = mesh.Intersect({0, 0, -3}, {0, 0, 1}, 1e-9, 100.0);
    ASSERT_TRUE(hit);
    // From z = -3 to the plane z = 2 is 5. The point (0,0) is a quarter of the way along both
    // edges of length 4 that leave (-1,-1), hence the coordinates 0.25 and 0.25.
    EXPECT_DOUBLE_EQ(hit->distance, 5.0);
    EXPECT_NEAR(hit->coordinates.x, 0.25, 1e-12);
    EXPECT_NEAR(hit->coordinates.y, 0.25, 1e-12);
    EXPECT_NEAR(halvex::render::Dot(hit->normal, {0, 0, 1}), 1.0, 1e-12);
    // A hit at 5 lies behind a far limit of 4 and counts as a miss, and so does a ray against a
    // mesh without triangles.
    EXPECT_FALSE(mesh.Intersect({0, 0, -3}, {0, 0, 1}, 1e-9, 4.0));
    EXPECT_FALSE(TriangleMesh({}).Intersect({0, 0, -3}, {0, 0, 1}, 1e-9, 100.0));
}

using DocumentRender = testing_support::SceneTest;

// The same document is converted twice: first with a cube alone, where camera and lights have to
// be supplied, then with its own camera and light, which take their place.
TEST_F(DocumentRender, PolygonObjectsLightsAndCameraBecomeTheScene) {
    halvex::Element& cube = scene().AddCube(u"cube");
    cube.EditLocal().offset = {0, 0, 5};
    RenderScene framed;
    std::string error;
    ASSERT_TRUE(DocumentScene(scene().Document(), nullptr, nullptr, framed, error)) << error;
    ASSERT_EQ(framed.objects.size(), 1u);
    ASSERT_TRUE(framed.objects[0].mesh);
    // Six square sides give two triangles each.
    EXPECT_EQ(framed.objects[0].mesh->TriangleCount(), 12u);
    // Framed from the front when the document has no camera, with the preview's lights.
    EXPECT_NEAR(framed.camera.target.z, 5.0, 1e-6);
    EXPECT_LT(framed.camera.position.z, 4.0);
    EXPECT_EQ(framed.lights.size(), 2u);
    const auto hit = halvex::render::Intersect(framed, {0.2, 0.3, -10}, {0, 0, 1}, 1e-9, 100.0);
    ASSERT_TRUE(hit);
    // The cube reaches from z = 4 to z = 6, so a ray from z = -10 meets its front after 14.
    EXPECT_NEAR(hit->distance, 14.0, 1e-9);
    EXPECT_GT(halvex::render::Dot(hit->normal, {0, 0, -1}), 0.5);  // smoothed toward the corners

    halvex::Element& camera = scene().Add(halvex::kTypeCamera, u"camera", nullptr, {1, 2, -3});
    halvex::Element& light = scene().Add(halvex::kTypeLight, u"light", nullptr, {0, 4, 0});
    halvex::WriteVector(light, halvex::kLightColor, {1, 0.5, 0.25});
    RenderScene seen;
    ASSERT_TRUE(DocumentScene(scene().Document(), nullptr, nullptr, seen, error)) << error;
    EXPECT_DOUBLE_EQ(seen.camera.position.y, 2.0);
    // The camera stands at z = -3 and its target lies one unit ahead, at -2.
    EXPECT_DOUBLE_EQ(seen.camera.target.z, -2.0);  // along the camera's z axis
    // One light in the document replaces the two supplied ones; they are not added to it.
    ASSERT_EQ(seen.lights.size(), 1u);
    EXPECT_DOUBLE_EQ(seen.lights[0].position.y, 4.0);
    EXPECT_DOUBLE_EQ(seen.lights[0].color.y, 0.5);
    (void)camera;
}

// The camera a scene file brings sees the file's objects: drawn over a background no object shows,
// a part of the picture is objects (the duck stands small in its camera's picture).
TEST_F(DocumentRender, TheCameraOfASceneFileSeesItsObjects) {
    const std::string files[] = {std::string(HALVEX_SOURCE_DIR) + "/tests/data/scenes/still_life.dae",
                                 "/usr/share/assimp/models/Collada/duck.dae",
                                 "/usr/share/assimp/models/glTF2/cameras/Cameras.gltf"};
    for (const std::string& file : files) {
        if (!std::filesystem::exists(file)) continue;  // the test models may be missing
        SCOPED_TRACE(file);
        std::string error;
        halvex::Element* document = halvex::ImportScene(file, error);
        ASSERT_NE(document, nullptr) << error;
        RenderScene seen;
        const bool made = DocumentScene(*document, nullptr, nullptr, seen, error);
        // The document goes before the render, so the scene has to hold what it draws without
        // pointing into the document. Freeing it ahead of the assertion also covers a failed
        // conversion.
        halvex::FreeElement(document);
        ASSERT_TRUE(made) << error;
        // Without an environment a ray that misses the objects shows the plain magenta set below.
        seen.environment = {};
        seen.background = {1, 0, 1};
        halvex::render::RenderOptions options;
        options.width = 64;
        options.height = 48;
        options.threads = 2;
        halvex::Image picture;
        ASSERT_EQ(halvex::render::Render(seen, options, picture).status, halvex::render::RenderStatus::kFinished);
        int objects = 0;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) {
                const uint8_t* pixel = picture.Pixel(x, y);
                // A pixel counts as an object unless it is exactly magenta, so one blended at an
                // object's edge counts too.
                objects += !(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255);
            }
        // 64 * 48 / 40 is 76 in whole numbers, so at least 77 pixels have to show objects.
        EXPECT_GT(objects, options.width * options.height / 40) << "pixels that show objects";
    }
}

// An object with a point at no usable position in the world is left out and told; the others are
// drawn and framed as if it were not there.
TEST_F(DocumentRender, ObjectsWithUnusablePointsAreLeftOutAndTold) {
    scene().AddCube(u"cube").EditLocal().offset = {0, 0, 5};
    scene().AddMesh(u"not a number", {{0, 0, 0}, {1, 0, 0}, {0, std::nanf(""), 0}}, {{0, 1, 2, 2}});
    // Each number here is a finite float, and so is their product 1e19: the object is refused for
    // how far away it lies, not for an overflow.
    halvex::Element& far = scene().AddMesh(u"far", {{0, 0, 0}, {1, 0, 0}, {0, 1e10f, 0}}, {{0, 1, 2, 2}});
    far.EditLocal().yAxis = {0, 1e9f, 0};  // 1e19 in the world
    RenderScene seen;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(DocumentScene(scene().Document(), nullptr, nullptr, seen, error, &warnings)) << error;
    EXPECT_EQ(seen.objects[0].mesh->TriangleCount(), 12u);
    // The target stays at the cube's centre, which shows that the refused points did not widen the
    // framing.
    EXPECT_NEAR(seen.camera.target.z, 5.0, 1e-6);
    const std::string reason = std::string(" is left out: ") + halvex::kUnusablePositionReason;
    // One warning per refused object, in the order the objects were added.
    EXPECT_EQ(warnings, (std::vector<std::string>{"\"not a number\"" + reason, "\"far\"" + reason}));
}

// A null object brings no polygons, so the conversion fails with a message instead of giving an
// empty scene.
TEST_F(DocumentRender, DocumentWithoutPolygonsIsRefused) {
    scene().Add(halvex::kTypeNullObject, u"empty");
    RenderScene made;
    std::string error;
    EXPECT_FALSE(DocumentScene(scene().Document(), nullptr, nullptr, made, error));
    EXPECT_EQ(error, "the scene has no polygons to render");
}

}  // namespace
