/*
 * Converts host lights and environments into light nodes of the export scene and checks what
 * arrives, then covers the automatic light that is added when nothing shines. A test sets up host
 * elements, calls the converter, and finds the node by its name or by the palette index returned.
 * The node holds the placement, while type, colour, angle and attenuation sit on a light resource
 * reached through it. The light mode in LightSettings decides whether there is attenuation, or
 * whether lights become plain nodes. Nodes and resources the tests obtain are released again.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera_light_fixture.h"
#include "exporter/cameras_and_lights.h"
#include "exporter/export_options.h"

namespace {

using camera_light_testing::CamerasAndLightsTest;
using camera_light_testing::ExpectColumn;
using camera_light_testing::Identity;
using camera_light_testing::kTolerance;
using halvex::Element;

TEST_F(CamerasAndLightsTest, LightsKeepKindColourAndPlacement) {
    // The cone angle is set to 1 radian for each light, and the spot kinds are to carry half of it
    // in degrees: 57.29578 / 2 = 28.64789. Kind 6 also sets the no-specular switch, which takes
    // the attributes from 3 down to 1. Kind 8 has no counterpart among the types and comes out as
    // a point light.
    const struct {
        int32_t kind;
        uint32_t type;
        float spotAngle;  // negative: the resource's default stays
        int32_t noSpecular;
        uint8_t attributes;
    } cases[] = {
        {0, scx::kLightTypePoint, 180, 0, 3},
        {1, scx::kLightTypeSpot, 28.647890f, 0, 3},
        {6, scx::kLightTypeSpot, 28.647890f, 1, 1},
        {3, scx::kLightTypeDirectional, -1, 0, 3},
        {8, scx::kLightTypePoint, -1, 0, 3},
    };
    // The default angle is read from a freshly made light and not written down as a number, so the
    // rows with a negative angle ask just that the conversion left it alone.
    float defaultAngle = 0;
    {
        scx::LightNodeInterface* node = nullptr;
        scx::LightResourceInterface* resource = nullptr;
        ASSERT_EQ(exportScene.CreateLight("probe", nullptr, &node, &resource, true), scx::ResultOk);
        defaultAngle = resource->GetSpotAngle();
        node->Release();
        resource->Release();
    }
    // The factor 2 here and the 0.5 passed to AddLight multiply to 1, so the expected colour 1,
    // 0.5, 0.25 appears unscaled.
    const LightSettings settings{static_cast<int32_t>(LightMode::WithAttenuation), 2.0f};
    for (const auto& c : cases) {
        // Builds "Lamp0", "Lamp1" and so on, which works for kinds 0 to 9. The kinds in the table
        // differ, so no name gets a suffix and the lookup by name below finds the right light.
        const std::u16string name = u"Lamp" + std::u16string(1, static_cast<char16_t>(u'0' + c.kind));
        Element& light = AddLight(name, c.kind, 0.5f);
        halvex::WriteReal(light, halvex::kLightConeAngle, 1.0f);
        halvex::WriteLong(light, halvex::kLightNoSpecular, c.noSpecular);
        hvx::Matrix3x4 matrix = Identity();
        matrix.offset = {4, 5, 6};
        matrix.xAxis = {0, 1, 0};
        uint32_t index = 0;
        ASSERT_EQ(ConvertLight(Handle(light), matrix, &exportScene, exportScene.GetSceneRoot(), settings, &index),
                  scx::ResultOk);
        const std::string label = "kind " + std::to_string(c.kind);
        scx::LightNodeInterface* node = Node<scx::LightNodeInterface>(("Lamp" + std::to_string(c.kind)).c_str());
        ASSERT_NE(node, nullptr) << label;
        uint32_t found = 0;
        // The index handed back must be the one under which the palette knows this very node,
        // since callers have nothing else to refer to it by.
        ASSERT_EQ(exportScene.GetNodePalette()->FindByResourcePtr(node, &found), scx::ResultOk);
        EXPECT_EQ(found, index) << label;
        scx::Matrix4 local;
        ASSERT_EQ(node->GetLocalMatrix(&local), scx::ResultOk);
        // The x and z axes arrive negated and the offset unchanged: x goes from (0, 1, 0) to (0,
        // -1, 0). Turning two axes keeps the handedness, while turning z alone would mirror the
        // node.
        ExpectColumn(local.xAxis, {0, -1, 0}, label.c_str());
        ExpectColumn(local.zAxis, {0, 0, -1}, label.c_str());
        ExpectColumn(local.translation, {4, 5, 6}, label.c_str());

        scx::LightResourceInterface* resource = nullptr;
        ASSERT_EQ(node->GetLightResource(&resource), scx::ResultOk);
        EXPECT_EQ(resource->GetType(), c.type) << label;
        EXPECT_NEAR(resource->GetSpotAngle(), c.spotAngle < 0 ? defaultAngle : c.spotAngle, kTolerance) << label;
        EXPECT_EQ(resource->GetAttributes(), c.attributes) << label;
        const scx::Vector4 color = resource->GetColor();
        EXPECT_FLOAT_EQ(color.x, 1.0f) << label;
        EXPECT_FLOAT_EQ(color.y, 0.5f) << label;
        EXPECT_FLOAT_EQ(color.z, 0.25f) << label;
        resource->Release();
        node->Release();
    }
}

TEST_F(CamerasAndLightsTest, AttenuationFollowsTheFalloffKind) {
    // At distance 3, falloff 1 gives 3 in y and falloff 4 gives 1 in z, the values of 9 / 3 and 9
    // / (3 * 3). Falloffs 0 and 5 give no attenuation in mode 3, and in mode 2 the falloff has no
    // effect.
    const struct {
        int32_t falloff;
        float distance;
        int32_t mode;
        scx::Vector3 expected;
    } cases[] = {
        {0, 3, 3, {1, 0, 0}},
        {1, 3, 3, {1, 3, 0}},
        {2, 0, 3, {1, 900000, 0}},  // a zero distance stays finite
        {4, 3, 3, {1, 0, 1}},
        {5, 3, 3, {1, 0, 0}},
        {3, 3, 2, {1, 0, 0}},       // light mode 2: no attenuation
        {9, 3, 3, {1, 0, 0}},       // (0, 0, 0) is refused: the default stays
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::u16string name = u"Lamp" + std::u16string(1, static_cast<char16_t>(u'a' + number++));
        Element& light = AddLight(name, 0, 1.0f);
        halvex::WriteLong(light, halvex::kLightFalloff, c.falloff);
        halvex::WriteReal(light, halvex::kLightFalloffDistance, c.distance);
        uint32_t index = 0;
        // The parent is null and the node is fetched by the returned index, so this test depends
        // neither on the scene root nor on the name given to the light.
        ASSERT_EQ(ConvertLight(Handle(light), Identity(), &exportScene, nullptr, LightSettings{c.mode, 1.0f}, &index),
                  scx::ResultOk);
        scx::LightNodeInterface* node = nullptr;
        ASSERT_EQ(exportScene.GetNodePalette()->GetResourcePtr(index, &scx::LightNodeInterface::kIid,
                                                           reinterpret_cast<void**>(&node)),
                  scx::ResultOk);
        scx::LightResourceInterface* resource = nullptr;
        ASSERT_EQ(node->GetLightResource(&resource), scx::ResultOk);
        scx::Vector3 attenuation;
        ASSERT_EQ(resource->GetAttenuation(&attenuation), scx::ResultOk);
        EXPECT_NEAR(attenuation.x, c.expected.x, kTolerance) << c.falloff;
        // The tolerance grows with the value, because near 900000 neighbouring floats are already
        // 0.0625 apart. Where 0 is expected the tolerance is 0 as well, so y must then be exactly
        // 0.
        EXPECT_NEAR(attenuation.y, c.expected.y, c.expected.y * kTolerance) << c.falloff;
        EXPECT_NEAR(attenuation.z, c.expected.z, kTolerance) << c.falloff;
        resource->Release();
        node->Release();
    }
}

TEST_F(CamerasAndLightsTest, PlainNodeModeTurnsLightsIntoGroups) {
    Element& light = AddLight(u"Lamp", 0, 1.0f);
    hvx::Matrix3x4 matrix = Identity();
    matrix.offset = {7, 8, 9};
    uint32_t index = 0;
    ASSERT_EQ(ConvertLight(Handle(light), matrix, &exportScene, exportScene.GetSceneRoot(),
                           LightSettings{static_cast<int32_t>(LightMode::PlainNodes), 1.0f}, &index),
              scx::ResultOk);
    scx::NodeInterface* node = Node<scx::NodeInterface>("Lamp");
    ASSERT_NE(node, nullptr);
    scx::LightNodeInterface* asLight = nullptr;
    // The node must refuse the light interface, not merely look like a group. As the query fails,
    // there is no second reference to release.
    EXPECT_LT(node->QueryInterface(&scx::LightNodeInterface::kIid, reinterpret_cast<void**>(&asLight)), 0);
    // The pointer leads to the first of the position's components, so this compares x with the
    // offset's 7.
    EXPECT_EQ(*node->GetLocalPositionPtr(), 7.0f);
    node->Release();
    uint32_t lights = 0;
    ASSERT_EQ(exportScene.GetLightPalette()->GetCount(&lights), scx::ResultOk);
    EXPECT_EQ(lights, 1u);  // the default entry only
}

TEST_F(CamerasAndLightsTest, EnvironmentShinesItsColourTimesStrength) {
    Element& environment = scene().Add(halvex::kTypeEnvironment, u"Ambience");
    halvex::WriteVector(environment, halvex::kEnvironmentColor, {0.2f, 0.4f, 0.8f});
    halvex::WriteReal(environment, halvex::kEnvironmentStrength, 0.5f);
    ASSERT_EQ(ConvertEnvironment(Handle(environment), &exportScene, exportScene.GetSceneRoot(), nullptr),
              scx::ResultOk);
    scx::LightNodeInterface* node = Node<scx::LightNodeInterface>("Ambience");
    ASSERT_NE(node, nullptr);
    scx::LightResourceInterface* resource = nullptr;
    ASSERT_EQ(node->GetLightResource(&resource), scx::ResultOk);
    const scx::Vector4 color = resource->GetColor();
    // Strength scales each component: 0.2 * 0.5 = 0.1 and 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(color.x, 0.1f);
    EXPECT_FLOAT_EQ(color.z, 0.4f);
    // The enabled bit stands alone: unlike the converted lamps, an environment adds no specular
    // highlights.
    EXPECT_EQ(resource->GetAttributes(), scx::kLightEnabled);
    resource->Release();
    node->Release();
}

TEST_F(CamerasAndLightsTest, AutoLightIsAddedExactlyWhenNoLightShines) {
    // Two groups of cases. The first five ask whether something shines: a brightness of 0 does not
    // count, nor does a light that inherits "off" from its parent, while one that inherits from an
    // ordinary parent does. In the last two the document has no light at all, so what keeps the
    // automatic light away is the mode or the render setting.
    enum class Setup { Empty, Dark, OffParent, Inheriting, Lit, PlainNodes, Disabled };
    const struct {
        Setup setup;
        bool added;
    } cases[] = {
        {Setup::Empty, true},      {Setup::Dark, true},        {Setup::OffParent, true}, {Setup::Inheriting, false},
        {Setup::Lit, false},       {Setup::PlainNodes, false}, {Setup::Disabled, false},
    };
    for (const auto& c : cases) {
        // Each case gets a document of its own instead of the fixture's, so a light from one case
        // cannot count as shining in the next.
        testing_support::SceneBuilder document;
        LightSettings settings{static_cast<int32_t>(LightMode::WithAttenuation), 1.0f};
        // Returns the light so that a case can still set its editor mode after it has been added
        // under the parent.
        const auto addLight = [&](float brightness, Element* parent) -> Element& {
            Element& light = document.Add(halvex::kTypeLight, u"Lamp", parent);
            halvex::WriteReal(light, halvex::kLightBrightness, brightness);
            return light;
        };
        switch (c.setup) {
            case Setup::Empty: break;
            case Setup::Dark: addLight(0.0f, nullptr); break;
            case Setup::OffParent: {
                Element& parent = document.Add(halvex::kTypeNullObject, u"Off");
                parent.editorMode = halvex::kModeOff;
                // The brightness of 1 would be enough by itself; the parent's mode alone puts this
                // light out, so the search has to look up the hierarchy and not just at the light.
                addLight(1.0f, &parent).editorMode = halvex::kModeInherit;
                break;
            }
            case Setup::Inheriting: {
                Element& parent = document.Add(halvex::kTypeNullObject, u"Group");
                addLight(1.0f, &parent).editorMode = halvex::kModeInherit;
                break;
            }
            case Setup::Lit: addLight(1.0f, nullptr).editorMode = halvex::kModeOn; break;
            case Setup::PlainNodes: settings.mode = static_cast<int32_t>(LightMode::PlainNodes); break;
            // Switched off in the document's render settings, not in the export settings, so
            // AddAutoLight has to consult both.
            case Setup::Disabled: halvex::WriteBool(document.Document().renderSettings->settings, 5022, false); break;
        }
        // Without a fresh scene, an automatic light added in one case would still be found by
        // HasNode in the next.
        exportScene.Release();
        ASSERT_EQ(exportScene.Initialize(), scx::ResultOk);
        // Adding nothing counts as success too, so the result cannot tell the cases apart; the
        // lookup by name does.
        EXPECT_EQ(AddAutoLight(document.Handle(), &exportScene, settings), scx::ResultOk);
        EXPECT_EQ(HasNode("hvx Auto Light"), c.added) << static_cast<int>(c.setup);
    }
}

TEST_F(CamerasAndLightsTest, AutoLightIsAWhiteDirectionalLightAtTheCamera) {
    // The editor camera is moved but not turned, so the expected offset is the camera's and the
    // expected z axis comes from the fixed turn alone.
    scene().Document().view->editorCamera->EditLocal().offset = {1, 2, 3};
    const LightSettings settings{static_cast<int32_t>(LightMode::WithAttenuation), 1.0f};
    ASSERT_EQ(AddAutoLight(scene().Handle(), &exportScene, settings), scx::ResultOk);
    scx::LightNodeInterface* node = Node<scx::LightNodeInterface>("hvx Auto Light");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Parent(node), exportScene.GetSceneRoot());
    scx::Matrix4 local;
    ASSERT_EQ(node->GetLocalMatrix(&local), scx::ResultOk);
    ExpectColumn(local.translation, {1, 2, 3}, "offset");
    // The camera's z axis turned by the fixed angles, then negated.
    hvx::Matrix3x4 turn;
    // The expectation comes from the same angle function of the host matrix, so what is checked
    // here is the choice of angles and the sign, not how angles become axes.
    hvx::Matrix3x4::FromAngles(&turn, -0.258819f, 0.0f, -0.9659258f);
    ExpectColumn(local.zAxis, {-turn.zAxis.x, -turn.zAxis.y, -turn.zAxis.z}, "z axis");
    scx::LightResourceInterface* resource = nullptr;
    ASSERT_EQ(node->GetLightResource(&resource), scx::ResultOk);
    EXPECT_EQ(resource->GetType(), scx::kLightTypeDirectional);
    EXPECT_EQ(resource->GetAttributes(), scx::kLightEnabled | scx::kLightSpecular);
    EXPECT_EQ(resource->GetColor().y, 1.0f);
    resource->Release();
    node->Release();
}

TEST_F(CamerasAndLightsTest, AutoLightThatCannotBeMadeAnswersTheFailure) {
    host().FailNthAllocation(1);
    // The result is kept in a local so that the failure can be switched off before the checks run,
    // which should not meet it themselves.
    const scx::ResultCode result = AddAutoLight(
        scene().Handle(), &exportScene, LightSettings{static_cast<int32_t>(LightMode::WithAttenuation), 1.0f});
    host().FailNthAllocation(0);
    EXPECT_EQ(result, scx::ResultOutOfMemory);
    // A failed attempt must also leave nothing behind under the light's name, so the scene holds
    // no half-made node.
    EXPECT_FALSE(HasNode("hvx Auto Light"));
}

}  // namespace
