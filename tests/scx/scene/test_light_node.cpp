/*
 * Checks how a light node hands its palette light to a render layer. The node stores only an index
 * into the scene's lights, and stamping, priority, rendering and debug drawing look the light up
 * through it. The fixture's layer records the calls it receives as text, and most tests compare
 * that text in full, so the order of the calls matters as much as their values. For this reason
 * the log is cleared after any preparation that records calls of its own. Nodes created outside a
 * scene cover the cases where no light can be reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "node_scene_fixture.h"
#include "overlay_calls.h"

using namespace scx;
using namespace scene_testing;

namespace {

class LightNodeTest : public NodeSceneTest {
protected:
    // A light node at (1, 2, 3) placing a light of this type, coloured (1, 0.5, 0.25).
    LightNodeInterface* PlacedLight(uint32_t type, LightResourceInterface** resource = nullptr) {
        LightResourceInterface* light = nullptr;
        // The running number gives each light and node a name of its own when a test calls this
        // several times.
        const std::string name = "lamp" + std::to_string(++lamps_);
        const uint32_t index = PlaceLight(name.c_str(), &light);
        light->SetType(type);
        light->SetColor(1.0f, 0.5f, 0.25f, 1.0f);
        auto* node = Node<LightNodeInterface>(clsid::CSCXLight, name.c_str());
        EXPECT_EQ(node->SetResourceIndex(index), ResultOk);
        Matrix4 at;
        at.translation.SetPoint(1.0f, 2.0f, 3.0f);
        node->SetLocalMatrix(&at);
        if (resource) *resource = light;
        return node;
    }
    int lamps_ = 0;
    // The call that puts the layer at a node from PlacedLight: the identity with (1, 2, 3) in its
    // last row.
    static constexpr const char* kAtNode = "SetModelMatrix((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1))";
};

TEST_F(LightNodeTest, PlacesALightOfThePaletteButNeverTheDefault) {
    auto* node = Node<LightNodeInterface>(clsid::CSCXLight);
    // Starts at a value the node does not hold, so the 0 expected below must have been written by
    // the call.
    uint32_t index = 99;
    ASSERT_EQ(node->GetResourceIndex(&index), ResultOk);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(node->GetResourceIndex(nullptr), ResultInvalidPointer);

    LightResourceInterface* sun = nullptr;
    const uint32_t placed = PlaceLight("sun", &sun);
    EXPECT_EQ(node->SetResourceIndex(0), ResultNotDefined);
    ASSERT_EQ(node->SetResourceIndex(placed), ResultOk);
    // The refusal must also leave the index set before in place, as the next lines check.
    EXPECT_EQ(node->SetResourceIndex(0), ResultNotDefined);
    node->GetResourceIndex(&index);
    EXPECT_EQ(index, placed);

    LightResourceInterface* found = nullptr;
    ASSERT_EQ(node->GetLightResource(&found), ResultOk);
    EXPECT_EQ(found, sun);
    // GetLightResource hands out a reference that the caller must release.
    found->Release();
    EXPECT_EQ(node->GetLightResource(nullptr), ResultInvalidPointer);

    LightNodeInterface* loose = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXLight, &loose), ResultOk);
    EXPECT_EQ(loose->GetLightResource(&found), ResultNotInitialized);
    // The pointer still held the light from above, so a failed call must clear it.
    EXPECT_EQ(found, nullptr);
    // Each of these interfaces is reached at the node's own address. A successful QueryInterface
    // adds a reference, which is released in each round.
    for (const ComponentGuid* id : {&NodeInterface::kIid, &SceneResourceInterface::kIid, &IID_ComponentBase}) {
        void* face = nullptr;
        ASSERT_EQ(loose->QueryInterface(id, &face), ResultOk);
        EXPECT_EQ(face, static_cast<void*>(loose));
        loose->Release();
    }
    loose->Release();
}

TEST_F(LightNodeTest, StampAndPriorityReachTheLightResource) {
    LightResourceInterface* light = nullptr;
    LightNodeInterface* node = PlacedLight(kLightTypePoint, &light);
    ASSERT_EQ(node->Stamp(), ResultOk);
    uint32_t stamped = 0;
    light->IsStamped(&stamped);
    EXPECT_EQ(stamped, 1u);

    node->SetPriority(10, 1, 0);
    EXPECT_EQ(node->GetPriority(), 10u);
    EXPECT_EQ(light->GetPriority(), 10u);
    // The second argument decides whether the priority is passed on, so the light keeps the 10
    // from the call before.
    node->SetPriority(5, 0, 0);  // not recursive: the node only
    EXPECT_EQ(light->GetPriority(), 10u);

    // An index past the palette's entries counts as success.
    ASSERT_EQ(node->SetResourceIndex(7), ResultOk);
    EXPECT_EQ(node->Stamp(), ResultOk);
}

// Every placed type starts with the node's matrix, so the positions and directions that follow are
// relative to the node: a point light at (1, 2, 3) is given as (0, 0, 0). Attenuation is set for
// point and spot lights only, and enabling comes last, after the colours.
TEST_F(LightNodeTest, RenderLightSetsTheFixedFunctionLightUpByType) {
    const std::vector<std::string> colours = {"SetLightColor(2, 4608, (0, 0, 0, 1))",
                                              "SetLightColor(2, 4609, (1, 0.5, 0.25, 1))",
                                              "SetLightColor(2, 4610, (1, 0.5, 0.25, 1))", "Enable(1, 2)"};
    const std::vector<std::string> attenuation = {"SetLightAttribute(2, 4615, (1))", "SetLightAttribute(2, 4616, (0))",
                                                  "SetLightAttribute(2, 4617, (0))"};
    const auto join = [](const std::vector<CallTexts>& parts) {
        CallTexts all;
        for (const CallTexts& part : parts) all = Then(all, part);
        return all;
    };
    const struct {
        uint32_t type;
        std::vector<std::string> calls;
    } cases[] = {
        {kLightTypeDirectional,
         join({{kAtNode, "SetLightType(2, 0)", "SetLightPosition(2, (0, 0, 1))", "SetLightAttribute(2, 0, (1e+09))"},
               colours})},
        {kLightTypePoint,
         join({{kAtNode, "SetLightType(2, 1)", "SetLightPosition(2, (0, 0, 0))", "SetLightAttribute(2, 0, (1e+09))"},
               attenuation, colours})},
        {kLightTypeSpot,
         join({{kAtNode, "SetLightType(2, 2)", "SetLightPosition(2, (0, 0, 0))", "SetLightDirection(2, (0, 0, -1))",
                "SetLightAttribute(2, 0, (1e+09))"},
               attenuation, {"SetLightAttribute(2, 4614, (90))", "SetLightAttribute(2, 4613, (0))"}, colours})},
        {kLightAmbient, {kAtNode, "GetGlobalAmbient(out)", "SetGlobalAmbient((1, 0.7, 0.45))"}},
        {9, {kAtNode}},  // an unknown type sets nothing up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const float ambient[3] = {0.0f, 0.2f, 0.2f};
        // Set again for each case, because the ambient case changes it, and before ClearCalls, so
        // that this call stays out of the comparison.
        layer->SetGlobalAmbient(ambient);
        LightNodeInterface* node = PlacedLight(c.type);
        layer->ClearCalls();
        ASSERT_EQ(node->RenderLight(layer, 2), ResultOk);
        EXPECT_EQ(layer->CallTexts(), c.calls);
    }
}

TEST_F(LightNodeTest, SpotDecayAndSpecularFollowTheAttributes) {
    LightResourceInterface* light = nullptr;
    LightNodeInterface* node = PlacedLight(kLightTypeSpot, &light);
    // Replaces the whole set of attributes, so leaving specular out turns it off. Compared with
    // the spot case above, attribute 4613 goes from 0 to 4 and colour 4610 becomes black.
    light->SetAttributes(kLightEnabled | kLightSpotDecayOn);  // no specular
    light->SetSpotAngle(30.0f);
    ASSERT_EQ(node->RenderLight(layer, 0), ResultOk);
    const std::vector<std::string> calls = layer->CallTexts();
    for (const char* expected : {"SetLightAttribute(0, 4614, (30))", "SetLightAttribute(0, 4613, (4))",
                                 "SetLightColor(0, 4610, (0, 0, 0, 1))"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << expected;
}

TEST_F(LightNodeTest, NothingIsSetUpWithoutScene) {
    LightNodeInterface* loose = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXLight, &loose), ResultOk);
    EXPECT_EQ(loose->RenderLight(layer, 0), ResultNotInitialized);
    EXPECT_EQ(PlacedLight(kLightTypePoint)->RenderLight(nullptr, 0), ResultInvalidPointer);
    // Neither failed call may have reached the layer. This also leaves the log empty for the exact
    // comparison below.
    EXPECT_TRUE(layer->CallTexts().empty());
    loose->Release();

    ASSERT_EQ(PlacedLight(kLightTypePoint)->SwitchOff(layer, 3), ResultOk);
    // The counterpart of the Enable call that ends RenderLight, with the light's slot as the
    // second number.
    EXPECT_EQ(layer->CallTexts(), std::vector<std::string>{"Disable(1, 3)"});
}

TEST_F(LightNodeTest, DebugDrawingFollowsTheDebugFlags) {
    LightNodeInterface* node = PlacedLight(kLightTypeDirectional);
    const Vector4 sphere{0.0f, 0.0f, 0.0f, 2.0f};
    // The fourth component is the radius, which returns as the 2 in the expected sphere.
    node->MergeBoundingSphere(&sphere);
    const struct {
        uint32_t flags;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {}},
        {0x2 | 0x40 | 0x80, {}},  // bits of other node kinds
        {0x100, OriginSphere("2")},
        {0x10, Axes(kAtNode)},
        {0x4, Then({kAtNode}, Unlit({"SetCurrentColor((1, 0.5, 0.25, 1))", "DrawLines((0, 0, 0)-(0, 0, -100))"}))},
        {0x8, {kAtNode}},  // a directional light has no range sphere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The flags are read from the scene at each draw, so the same node serves all cases. With
        // 0x4 the light shows as a line in its own colour, 100 units down the node's negative z
        // axis.
        scene->debugFlags = c.flags;
        layer->ClearCalls();
        node->DrawDebug(layer);
        EXPECT_EQ(layer->CallTexts(), c.calls);
    }
    EXPECT_EQ(node->DrawDebug(nullptr), ResultInvalidPointer);
}

}  // namespace
