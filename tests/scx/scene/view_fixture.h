#pragma once
// A view in the node scene: made by class id, bound to the scene, with a material palette for its
// layer material; a World group as its root.

#include "node_scene_fixture.h"
#include "scx/scene/view.h"

namespace scene_testing {

class ViewTest : public NodeSceneTest {
protected:
    void SetUp() override {
        NodeSceneTest::SetUp();
        AddPalette(scx::kMaterialPalette, "DefaultMaterial");
        view = Node<scx::SCXView>(scx::clsid::CSCXView, "defaultview");
        root = Node<scx::NodeInterface>(scx::clsid::CSCXGroup);
    }

    // A view looking down -Z from `eye`.
    void PlaceEye(scx::SCXView* target, float x, float y, float z) {
        scx::Matrix4 at;
        at.translation.SetPoint(x, y, z);
        ASSERT_EQ(target->SetLocalMatrix(&at), scx::ResultOk);
    }

    scx::SCXView* view = nullptr;
    scx::NodeInterface* root = nullptr;
};

}  // namespace scene_testing
