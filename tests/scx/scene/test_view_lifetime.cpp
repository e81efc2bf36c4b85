/*
 * Builds small node trees with views that point at each other or at their ancestors, then checks
 * that all of it ends when the core services are released. The test bodies mostly set up links;
 * the deciding checks run in TearDown, which drops the fixture's references and then looks for
 * leftover registrations and memory blocks. A reference cycle among the views would therefore
 * appear as a failure there.
 */
#include <gtest/gtest.h>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/palette.h"
#include "scx/scene/view_interface.h"
#include "support/host_fixture.h"

using namespace scx;

namespace {

// A scene made by the core services, whose nodes are held by the node palette only: releasing the
// core services must end every node, whatever the views hold.
class ViewLifetimeTest : public testing_support::HostTest {
protected:
    // The node globals are reset before the core services exist, so nothing from an earlier test
    // carries over. The scene and the node palette are both reached through the core.
    void SetUp() override {
        HostTest::SetUp();
        ResetNodeGlobalsForTests();
        ASSERT_EQ(CreateComponent(clsid::CSCXCoreServices, &core), ResultOk);
        ASSERT_EQ(core->Initialize(), ResultOk);
        ASSERT_EQ(core->GetSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(&scene)), ResultOk);
        ASSERT_EQ(scene->GetPalette(kNodePalette, &nodes), ResultOk);
    }
    // The fixture's three references must go before the count is read, since each could keep the
    // scene or its nodes alive.
    void TearDown() override {
        ReleaseAndClear(nodes);
        ReleaseAndClear(scene);
        ReleaseAndClear(core);
        EXPECT_EQ(RegisteredPairCount(), 0u);
        ResetNodeGlobalsForTests();
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();  // fails on every block a node left behind
    }

    // Returns a borrowed pointer: the creation reference is released once the palette has the
    // node, so callers must not release it. The checks use EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    template <typename T>
    T* Place(const ComponentGuid& classId, const char* name, NodeInterface* parent = nullptr) {
        T* node = nullptr;
        EXPECT_EQ(CreateComponent(classId, &node), ResultOk);
        if (!node) return nullptr;
        EXPECT_EQ(node->Initialize(scene), ResultOk);
        if (parent) {
            EXPECT_EQ(node->SetParent(parent), ResultOk);
        }
        uint32_t index = 0;
        EXPECT_EQ(nodes->Add(name, &index), ResultOk);
        EXPECT_EQ(nodes->SetResourcePtr(index, node), ResultOk);
        node->Release();
        return node;
    }

    CoreServicesInterface* core = nullptr;
    SceneGraphInterface* scene = nullptr;
    PaletteInterface* nodes = nullptr;
};

// The links run against the tree: camera is a child of root and also attached to it, and inner
// repeats this one level down. Both views also draw the tree that contains them.
TEST_F(ViewLifetimeTest, ViewAttachedToItsAncestorEndsWithTheScene) {
    auto* root = Place<NodeInterface>(clsid::CSCXGroup, "root");
    auto* camera = Place<SCXView>(clsid::CSCXView, "camera", root);
    auto* inner = Place<SCXView>(clsid::CSCXView, "inner", camera);
    ASSERT_EQ(camera->SetAttachedNode(root), ResultOk);
    ASSERT_EQ(inner->SetAttachedNode(camera), ResultOk);
    ASSERT_EQ(camera->SetRootNode(root), ResultOk);
    ASSERT_EQ(inner->SetRootNode(root), ResultOk);
}

TEST_F(ViewLifetimeTest, ChainedViewsEndWithTheScene) {
    auto* root = Place<NodeInterface>(clsid::CSCXGroup, "root");
    auto* first = Place<SCXView>(clsid::CSCXView, "first", root);
    auto* second = Place<SCXView>(clsid::CSCXView, "second", first);
    ASSERT_EQ(first->SetNextView(second), ResultOk);
    ASSERT_EQ(second->SetNextView(first), ResultOk);  // cuts first -> second: no ring forms
    SCXView* next = nullptr;
    // Having no next view is a success with a null pointer, not an error.
    ASSERT_EQ(first->GetNextView(&next), ResultOk);
    EXPECT_EQ(next, nullptr);
    ASSERT_EQ(second->GetNextView(&next), ResultOk);
    EXPECT_EQ(next, first);
    // GetNextView hands out a counted reference. Keeping it would hold first alive past TearDown.
    next->Release();
}

}  // namespace
