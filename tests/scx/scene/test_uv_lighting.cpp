/*
 * Exercises the mappings that take their coordinates from lights: diffuse from the normal in the
 * light's frame, specular from a halfway vector. Each run searches from the global UVLightCursor
 * for a light that is not ambient and leaves the cursor behind the one it used, so successive
 * layers take successive lights. A run that finds none answers ResultNotDefined and does not move
 * the cursor. As the cursor is global, it has to be set back before a test or case that counts on
 * a certain light.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "node_scene_fixture.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/uv_generator.h"
#include "uv_testing.h"

namespace {

using namespace scx;
using scene_testing::Layer;
using scene_testing::UV;
using scene_testing::UVVertex;

constexpr float kTwelfthTurn = 0.5235988f;  // 30 degrees

void ExpectCoordinates(const std::vector<UV>& actual, const std::vector<UV>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i][0], expected[i][0], 1e-5f) << what << " vertex " << i << " u";
        EXPECT_NEAR(actual[i][1], expected[i][1], 1e-5f) << what << " vertex " << i << " v";
    }
}

// Lighting layers in a scene with a view and lights: an ambient light, then two point lights, the
// second turned 30 degrees about y.
class UVLightingTest : public scene_testing::NodeSceneTest {
protected:
    void SetUp() override {
        NodeSceneTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXUVGenerator, &generator), ResultOk);
        view = Node<NodeInterface>(clsid::CSCXGroup);
        LightResourceInterface* ambient = nullptr;
        const uint32_t ambientIndex = PlaceLight("ambient", &ambient);
        ambient->SetType(kLightAmbient);
        const uint32_t pointIndex = PlaceLight("point");
        for (uint32_t i = 0; i < 3; ++i) {
            auto* light = Node<LightNodeInterface>(clsid::CSCXLight);
            // Both point lights share one resource and differ only in their placement.
            light->SetResourceIndex(i == 0 ? ambientIndex : pointIndex);
            lights.push_back(light);
        }
        Matrix4 turned;
        turned.RotateLocalY(kTwelfthTurn);
        lights[2]->SetLocalMatrix(&turned);
        cache.savedCoordinates = nullptr;
        cache.Reset();
        params.meshFactory = &factory;
        params.cache = &cache;
        params.view = view;
        params.modelMatrix = &model;
        params.lightCount = 3;
        params.lights = lights.data();
        UVLightCursor = 0;
    }
    // The generator, the saved coordinates and the mesh are let go while the scene of the base
    // fixture still stands.
    void TearDown() override {
        ReleaseAndClear(generator);
        cache.Reset();
        mesh.reset();
        NodeSceneTest::TearDown();
    }

    ResultCode Map(uint32_t mode, uint32_t layer) {
        params.mode = mode;
        params.targetLayer = layer;
        SCXMesh* out = nullptr;
        const ResultCode result = generator->Generate(mesh.get(), &out, &params);
        // The copy is taken over whatever the result: a run without a light fails after the layer
        // has been added, and that layer is still read.
        if (out && out != mesh.get()) mesh.reset(out);
        return result;
    }

    MeshFactory factory;
    UVMapCache cache;
    UVMapParams params;
    Matrix4 model;
    UVGeneratorInterface* generator = nullptr;
    NodeInterface* view = nullptr;
    std::vector<NodeInterface*> lights;
    std::unique_ptr<SCXMesh> mesh;
};

TEST_F(UVLightingTest, DiffuseLayersTakeSuccessiveLightsUntilNoneIsLeft) {
    // Normals towards the viewer, sideways, away, and away tilted either way.
    mesh.reset(scene_testing::MakeUVMesh({{{0, 0, 0}, {0, 0, 1}},
                                          {{0, 0, 0}, {1, 0, 0}},
                                          {{0, 0, 0}, {0, 0, -1}},
                                          {{0, 0, 0}, {0.6f, 0, -0.8f}},
                                          {{0, 0, 0}, {-0.6f, 0, -0.8f}}},
                                         1));
    ASSERT_EQ(Map(kUVModeDiffuse, 1), ResultOk);
    EXPECT_EQ(UVLightCursor, 2u);  // the ambient light is passed over
    // Normals facing the light give 0.5 + 0.5x, so x = 1 gives u = 1. Those facing away go to a
    // corner by sign, with zero counted as positive: x = -0.6 gives u = 0, and y = 0 gives v = 1.
    ExpectCoordinates(Layer(*mesh, 1), {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {1, 1}, {0, 1}}, "first point light");

    // The second light is turned: in its frame the normals lean 30 degrees towards -x.
    ASSERT_EQ(Map(kUVModeDiffuse, 2), ResultOk);
    // In the turned frame (0, 0, 1) has x = -0.5, so u = 0.5 - 0.25 = 0.25; (1, 0, 0) has x =
    // 0.8660254, so u = 0.9330127.
    const std::vector<UV> second = Layer(*mesh, 2);
    ExpectCoordinates({second[0], second[1]}, {{0.25f, 0.5f}, {0.9330127f, 0.5f}}, "second point light");

    // The third layer is added as a copy of layer 0 and left so.
    EXPECT_EQ(Map(kUVModeDiffuse, 3), ResultNotDefined);
    // Layer 0 was never a target here, so it still has the values the mesh was made with.
    ExpectCoordinates(Layer(*mesh, 3), std::vector<UV>(5, UV{0.5f, 0.5f}), "no light left");
}

TEST_F(UVLightingTest, SpecularLooksUpTheHalfwayVectorScaledByTheStrength) {
    Matrix4 viewPlace;
    viewPlace.AddTranslation(0, 0, 5);
    view->SetLocalMatrix(&viewPlace);
    mesh.reset(scene_testing::MakeUVMesh({{{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0.6f, 0, 0.8f}}, {{0, 0, 0}, {0, 0, -1}}}, 1));
    // The u of the tilted normal is 0.5 + 0.5 x 2.5 x 0.6 = 1.25, so results can go past 1.
    // Strength 0 does not follow the formula with k = 1 but sends every vertex to (0, 0).
    const struct {
        const char* name;
        float strength;
        std::vector<UV> expected;
    } cases[] = {
        // k = 0.3 x 5 + 1 = 2.5; the tilted normal leaves h = (-0.6, 0, 0.2).
        {"strength 0.3", 0.3f, {{0.5f, 0.5f}, {1.25f, 0.5f}, {1, 1}}},
        {"strength 0", 0.0f, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        // The run before moved the cursor on, and both cases need the same light.
        UVLightCursor = 0;
        params.specularValue = c.strength;
        ASSERT_EQ(Map(kUVModeSpecular, 0), ResultOk) << c.name;
        ExpectCoordinates(Layer(*mesh, 0), c.expected, c.name);
    }
}

TEST_F(UVLightingTest, NoUsableLightMeansNoLookup) {
    mesh.reset(scene_testing::MakeUVMesh({{{0, 0, 0}}}, 1));
    const struct {
        const char* name;
        uint32_t cursor;
        uint32_t count;
    } cases[] = {
        {"cursor at the end", 3, 3},
        {"only the ambient light", 0, 1},
    };
    for (const auto& c : cases) {
        UVLightCursor = c.cursor;
        params.lightCount = c.count;
        for (uint32_t mode : {kUVModeDiffuse, kUVModeSpecular}) EXPECT_EQ(Map(mode, 0), ResultNotDefined) << c.name;
        // The ambient light is passed over during the search only; a failed search does not leave
        // the cursor behind it.
        EXPECT_EQ(UVLightCursor, c.cursor) << c.name;
    }
}

}  // namespace
