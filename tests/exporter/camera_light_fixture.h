/*
 * Sets up a document and an export context for a test and takes them down again in reverse order.
 * A test fills the document with elements, such as those AddLight makes, lets a conversion write
 * into the shared context, then looks up the results by name in that context's node palette.
 * Lookups hold nothing between calls, so they see whatever the palette contains at that moment.
 */
#pragma once
// An export scene beside a document built in code, with lookups of the nodes the converters make.

#include <gtest/gtest.h>

#include <string>

#include "exporter/export_scene_context.h"
#include "hvx_matrix.h"
#include "scene_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/view_interface.h"
#include "support/scene_builder.h"

namespace camera_light_testing {

using halvex::Element;

inline constexpr float kTolerance = 1e-4f;

inline hvx::Matrix3x4 Identity() {
    hvx::Matrix3x4 matrix;
    hvx::Matrix3x4::SetIdentity(&matrix);
    return matrix;
}

// Leaves the column's w unchecked.
inline void ExpectColumn(const scx::Vector4& column, scx::Vector3 expected, const char* what) {
    EXPECT_NEAR(column.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(column.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(column.z, expected.z, kTolerance) << what;
}

class CamerasAndLightsTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(context.Initialize(), scx::ResultOk);
    }
    // The context goes first, while the registry and the base's scene still exist.
    void TearDown() override {
        context.Release();
        scx::ResetComponentRegistryIndexForTests();
        SceneTest::TearDown();
    }

    halvex::HostElement* Handle(Element& element) { return halvex::AsHandle(&element); }

    // The three colour channels differ, so a swapped pair shows up in a comparison.
    Element& AddLight(const std::u16string& name, int32_t kind, float brightness, Element* parent = nullptr) {
        Element& light = scene().Add(halvex::kTypeLight, name, parent);
        halvex::WriteVector(light, halvex::kLightColor, {1.0f, 0.5f, 0.25f});
        halvex::WriteReal(light, halvex::kLightBrightness, brightness);
        halvex::WriteLong(light, halvex::kLightKind, kind);
        return light;
    }

    // An unknown name gives null without failing the test, so callers check the pointer before
    // use; a node lacking the interface does fail it.
    template <typename Interface>
    Interface* Node(const char* name) {
        uint32_t index = 0;
        if (scx::Failed(context.GetNodePalette()->Find(name, &index))) return nullptr;
        Interface* node = nullptr;
        EXPECT_EQ(context.GetNodePalette()->GetResourcePtr(index, &Interface::kIid, reinterpret_cast<void**>(&node)),
                  scx::ResultOk);
        return node;
    }

    bool HasNode(const char* name) {
        uint32_t index = 0;
        return scx::Succeeded(context.GetNodePalette()->Find(name, &index));
    }

    scx::NodeInterface* Parent(scx::NodeInterface* node) {
        scx::NodeInterface* parent = nullptr;
        EXPECT_EQ(node->GetParent(&parent), scx::ResultOk);
        return parent;
    }

    ExportSceneContext context;
};

}  // namespace camera_light_testing
