/*
 * Draws spheres on a recording layer and compares the calls it logs, and the meshes handed to its
 * draw callback, with what a sphere needs. SetUp initialises the layer, picks a polygon mode and
 * empties the log, so the log holds just what each DrawSphere causes. Refused and failed spheres
 * must leave a lone DrawSphere entry and the polygon mode as it was.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh_reading.h"
#include "render_layer_fixture.h"

namespace {

using namespace scx;
using scene_testing::Vec;
using testing_support::RenderLayerTest;

class RenderLayerSphereTest : public RenderLayerTest {
protected:
    // Points is neither the default fill nor the lines a sphere is drawn with, so a mode that was
    // not restored shows up.
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(Initialize(), ResultOk);
        ASSERT_EQ(layer->SetPolygonMode(kPolygonPoints), ResultOk);
        layer->ClearCalls();
        layer->logOwnCalls = true;
    }

    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const auto& call : layer->Calls()) names.push_back(call.name);
        return names;
    }
};

TEST_F(RenderLayerSphereTest, DrawsBackAndFrontSidesAsLinesAndRestoresThePolygonMode) {
    struct Drawn {
        uint32_t vertices, faces;
        float worstRadius;  // largest distance of a vertex from 1.5
        uint32_t outwardNormals;
    };
    std::vector<Drawn> drawn;
    // Measures each mesh while it is being drawn, so nothing of it is used once DrawSphere
    // returns.
    layer->onDrawPolygons = [&](SCXMesh* mesh) {
        Drawn d{mesh->GetVertexCount(), mesh->GetFaceCount(), 0.0f, 0};
        const std::vector<Vec> positions = scene_testing::Positions(*mesh);
        const std::vector<Vec> normals = scene_testing::Normals(*mesh);
        for (std::size_t v = 0; v < positions.size(); ++v) {
            const Vec& p = positions[v];
            d.worstRadius = std::max(d.worstRadius, std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 1.5f));
            // Adds 1 when position and normal point the same way, that is, when their dot product
            // is above zero.
            d.outwardNormals += p.x * normals[v].x + p.y * normals[v].y + p.z * normals[v].z > 0;
        }
        drawn.push_back(d);
    };

    EXPECT_EQ(layer->DrawSphere(1.5f, 8, 8), ResultOk);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"DrawSphere", "GetPolygonMode", "SetPolygonMode", "DrawPolygons",
                                                     "DrawPolygons", "SetPolygonMode"}));
    EXPECT_EQ(layer->Calls()[0].result, ResultOk);
    EXPECT_EQ(layer->Calls()[2].Text(), "SetPolygonMode(6913)");
    EXPECT_EQ(layer->Calls()[5].Text(), "SetPolygonMode(6912)");
    // Different arguments: two meshes, not one drawn twice.
    EXPECT_NE(layer->Calls()[3].arguments, layer->Calls()[4].arguments);
    EXPECT_EQ(layer->State().polygonMode, kPolygonPoints);

    // The inside first, then the outside: the full circle of the profile turned half a revolution.
    ASSERT_EQ(drawn.size(), 2u);
    for (const Drawn& d : drawn) {
        // Eight steps have nine points, so 9 * 9 = 81 vertices.
        EXPECT_EQ(d.vertices, 81u);
        EXPECT_EQ(d.faces, 120u);
        EXPECT_LT(d.worstRadius, 1e-6f);
    }
    EXPECT_EQ(drawn[0].outwardNormals, 0u);
    EXPECT_EQ(drawn[1].outwardNormals, 81u);
}

TEST_F(RenderLayerSphereTest, RefusedSphereDrawsNothingAndSaysWhy) {
    struct Case {
        float radius;
        uint32_t profileSteps, revolutionSteps;
    };
    // Each case has a single zero, so each argument is refused by itself.
    for (const Case& c : {Case{0.0f, 8, 8}, Case{1.0f, 0, 8}, Case{1.0f, 8, 0}}) {
        layer->ClearCalls();
        EXPECT_EQ(layer->DrawSphere(c.radius, c.profileSteps, c.revolutionSteps), ResultOutOfRange);
        EXPECT_EQ(CallNames(), std::vector<std::string>{"DrawSphere"});
    }
    EXPECT_EQ(layer->State().polygonMode, kPolygonPoints);
    EXPECT_EQ(layer->ResetState(), ResultOk);
    EXPECT_EQ(layer->DrawSphere(1.0f, 8, 8), ResultNotInitialized);
}

TEST_F(RenderLayerSphereTest, SphereWithoutMemoryDrawsNothingAndKeepsNothing) {
    ASSERT_EQ(layer->DrawSphere(1.0f, 4, 4), ResultOk);  // the registry builds its index once
    const std::size_t blocksBefore = host().LiveBlocks();
    ResultCode result = ResultOutOfMemory;
    // Fails the first allocation, then the second and so on, until a sphere needs fewer than the
    // one chosen to fail and succeeds.
    for (uint64_t failing = 1; result == ResultOutOfMemory; ++failing) {
        layer->ClearCalls();
        host().FailNthAllocation(failing);
        result = layer->DrawSphere(1.0f, 4, 4);
        host().FailNthAllocation(0);
        EXPECT_EQ(host().LiveBlocks(), blocksBefore) << failing;
        if (result != ResultOk) {
            EXPECT_EQ(result, ResultOutOfMemory) << failing;
            // No mode change at any failing allocation: all memory is obtained before the drawing
            // state is touched.
            EXPECT_EQ(CallNames(), std::vector<std::string>{"DrawSphere"}) << failing;
        }
    }
    EXPECT_EQ(layer->State().polygonMode, kPolygonPoints);
}

}  // namespace
