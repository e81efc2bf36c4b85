#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_scene_fixture.h"
#include "scx/scene/model_group.h"
#include "scx/scene/node_globals.h"

using namespace scx;
using namespace scene_testing;

namespace {

// root (group)
//   a (model, 1 cube)        a1 (model, 2 cubes) below it
//   lamp (light)             b (model, 1 cube, flagged) below it
//   g (group)                c (model, 3 cubes, flagged) below it
class NodeWalkTest : public NodeSceneTest {
protected:
    void SetUp() override {
        NodeSceneTest::SetUp();
        root = Node<NodeInterface>(clsid::CSCXGroup, "root");
        a = ModelUnder(root, "a", 1);
        a1 = ModelUnder(a, "a1", 2);
        lamp = Node<LightNodeInterface>(clsid::CSCXLight, "lamp");
        ASSERT_EQ(lamp->SetParent(root), ResultOk);
        b = ModelUnder(lamp, "b", 1);
        g = Node<NodeInterface>(clsid::CSCXGroup, "g");
        ASSERT_EQ(g->SetParent(root), ResultOk);
        c = ModelUnder(g, "c", 3);
        auto* parameters = reinterpret_cast<ProximityParameters*>(this);  // held as a plain pointer
        for (ModelNodeInterface* flagged : {b, c}) flagged->SetProximityParameters(parameters);
    }

    ModelNodeInterface* ModelUnder(NodeInterface* parent, const char* name, uint32_t cubes) {
        std::vector<MeshData> meshes;
        for (uint32_t i = 0; i < cubes; ++i) meshes.push_back(Cube(float(i)));
        auto* model = Node<ModelNodeInterface>(clsid::CSCXModel, name);
        EXPECT_EQ(model->SetParent(parent), ResultOk);
        EXPECT_EQ(model->SetResourceIndex(PlaceModel(name, meshes)), ResultOk);
        return model;
    }

    static std::vector<NodeInterface*> Scratch() {
        std::vector<NodeInterface*> models;
        for (uint32_t i = 0; i < ScratchModelCount(); ++i) models.push_back(ScratchModel(i));
        return models;
    }

    NodeInterface* root = nullptr;
    NodeInterface* g = nullptr;
    LightNodeInterface* lamp = nullptr;
    ModelNodeInterface *a = nullptr, *a1 = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(NodeWalkTest, CollectModelsGathersTheModelsBelowChildrenFirst) {
    const struct {
        const char* from;
        NodeInterface* node;
        std::vector<NodeInterface*> models;
        NodeInterface* cursor;
    } cases[] = {
        {"root", root, {a1, a, b, c}, nullptr},
        {"a", a, {a1, a}, lamp},  // a model gathers itself after its children
        {"lamp", lamp, {b}, g},
        {"a1", a1, {a1}, nullptr},
    };
    for (const auto& w : cases) {
        SCOPED_TRACE(w.from);
        EmptyScratchModels();
        TraversalCursor() = root;
        ASSERT_EQ(w.node->CollectModels(), ResultOk);
        EXPECT_EQ(Scratch(), w.models);
        EXPECT_EQ(TraversalCursor(), w.cursor);  // the node's next sibling
    }
    EmptyScratchModels();
    ASSERT_EQ(root->CollectFlaggedModels(), ResultOk);
    EXPECT_EQ(Scratch(), (std::vector<NodeInterface*>{b, c}));
}

TEST_F(NodeWalkTest, FlaggedModelGroupIsTheNodesGroupHoldingTheFlaggedModels) {
    ModelGroupInterface* group = nullptr;
    ASSERT_EQ(root->GetFlaggedModelGroup(&group), ResultOk);
    ModelGroupInterface* again = nullptr;
    ASSERT_EQ(root->GetFlaggedModelGroup(&again), ResultOk);
    EXPECT_TRUE(group && group == again);  // the node's own group, no reference added
    EXPECT_EQ(Scratch(), (std::vector<NodeInterface*>{b, c}));
    ModelGroupInterface* none = reinterpret_cast<ModelGroupInterface*>(this);
    EXPECT_EQ(a->GetFlaggedModelGroup(&none), ResultNoFlaggedModels);
    EXPECT_EQ(none, reinterpret_cast<ModelGroupInterface*>(this));
    EXPECT_EQ(root->GetFlaggedModelGroup(nullptr), ResultInvalidPointer);
}

TEST_F(NodeWalkTest, VisitSumsTheFacesOfTheSubtreeAndTheFollowingSiblings) {
    const struct {
        const char* from;
        NodeInterface* node;
        uint32_t code;
        uint32_t faces;
    } cases[] = {
        {"root", root, kVisitFaceCount, 12 * 7},
        {"a", a, kVisitFaceCount, 12 * 7},  // a's siblings follow it
        {"lamp", lamp, kVisitFaceCount, 12 * 4},
        {"c", c, kVisitFaceCount, 12 * 3},
        {"root, code 2", root, 2, 0},
        {"root, code 4", root, 4, 0},
    };
    for (const auto& v : cases) {
        SCOPED_TRACE(v.from);
        uint32_t faces = 0;
        ASSERT_EQ(v.node->Visit(v.code, &faces), ResultOk);
        EXPECT_EQ(faces, v.faces);
    }
    EXPECT_EQ(root->Visit(kVisitFaceCount, nullptr), ResultOk);
}

TEST_F(NodeWalkTest, RenderCollectionDrawsTheGroupOverlaysBelowAndLeavesTheNextSibling) {
    Matrix4 at;
    at.translation.SetPoint(0.0f, 5.0f, 0.0f);
    lamp->SetLocalMatrix(&at);
    scene->debugFlags = 0x2;
    NodeInterface* next = nullptr;
    EXPECT_EQ(lamp->CollectRenderables(layer, 0, 0, nullptr, &next), ResultInvalidPointer);  // b needs the view
    EXPECT_EQ(next, g);
    const std::vector<std::string> calls = layer->CallTexts();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "SetModelMatrix((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1))");
    EXPECT_EQ(layer->CountOf("DrawLines"), 3u);  // the lamp's axes; its model draws no overlay

    NodeInterface* leaf = Node<NodeInterface>(clsid::CSCXGroup);
    ASSERT_EQ(leaf->SetParent(g), ResultOk);
    layer->ClearCalls();
    scene->debugFlags = 0x102;
    EXPECT_EQ(leaf->CollectRenderables(layer, 0, 0, nullptr, &next), ResultOk);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(layer->CountOf("DrawSphere"), 0u);  // its sphere is not valid
    EXPECT_EQ(layer->CountOf("DrawLines"), 3u);
    EXPECT_EQ(leaf->DrawDebug(nullptr, 0, nullptr, nullptr), ResultInvalidPointer);
    EXPECT_EQ(leaf->CollectVisible(layer, 0, 0, nullptr, &next), ResultInvalidPointer);
}

// Trees that no call stack holds: a chain of 100,000 nodes and a node of 300,000 children. The
// test keeps no reference on the nodes it links: the links alone hold them.
class LargeTreeTest : public NodeSceneTest {
protected:
    NodeInterface* LinkedGroup(NodeInterface* parent, const Matrix4& local) {
        NodeInterface* node = nullptr;
        EXPECT_EQ(CreateComponent(clsid::CSCXGroup, &node), ResultOk);
        EXPECT_EQ(node->Initialize(scene), ResultOk);
        EXPECT_EQ(node->SetLocalMatrix(&local), ResultOk);
        if (parent) {
            EXPECT_EQ(node->SetParent(parent), ResultOk);
            node->Release();
        }
        return node;
    }
};

// Each link a step of 1 above its parent, a model of one cube at the bottom: every walk from the
// top reaches the bottom, the bottom's world matrix asked first is the sum of the steps, and the
// chain goes when its top is let go.
TEST_F(LargeTreeTest, EveryWalkReachesTheBottomOfAHundredThousandDeepChain) {
    constexpr uint32_t kDepth = 100000;
    Matrix4 step;
    step.translation.SetPoint(0.0f, 1.0f, 0.0f);
    NodeInterface* top = LinkedGroup(nullptr, step);
    NodeInterface* parent = top;
    for (uint32_t i = 2; i < kDepth; ++i) parent = LinkedGroup(parent, step);
    auto* bottom = Node<ModelNodeInterface>(clsid::CSCXModel, "bottom");
    ASSERT_EQ(bottom->SetResourceIndex(PlaceModel("cube", {Cube(0.0f)})), ResultOk);
    ASSERT_EQ(bottom->SetLocalMatrix(&step), ResultOk);
    ASSERT_EQ(bottom->SetParent(parent), ResultOk);

    Matrix4 world;
    ASSERT_EQ(bottom->GetWorldMatrix(&world), ResultOk);
    EXPECT_EQ(world.translation.y, float(kDepth));
    uint32_t count = 0;
    ASSERT_EQ(top->GetChildCount(1, &count), ResultOk);
    EXPECT_EQ(count, kDepth - 1);
    uint32_t faces = 0;
    ASSERT_EQ(top->Visit(kVisitFaceCount, &faces), ResultOk);
    EXPECT_EQ(faces, 12u);
    EmptyScratchModels();
    ASSERT_EQ(top->CollectModels(), ResultOk);
    ASSERT_EQ(ScratchModelCount(), 1u);
    EXPECT_EQ(ScratchModel(0), bottom);
    EXPECT_EQ(top->CollectRenderables(layer, 0, 0, nullptr, nullptr), ResultInvalidPointer) << "the bottom needs a view";
    ASSERT_EQ(top->Stamp(), ResultOk);
    uint32_t stamped = 0;
    ASSERT_EQ(bottom->IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 1u);
    top->SetPriority(7, 1, 0);
    EXPECT_EQ(bottom->GetPriority(), 7u);
    ASSERT_EQ(top->RecomputeBounds(), ResultOk);
    Vector4 sphere;
    ASSERT_EQ(top->GetBoundingSphere(&sphere), ResultOk);
    EXPECT_NEAR(sphere.y, float(kDepth) + 0.5f, 1.0f) << "the cube's sphere, merged up through the chain";

    EXPECT_EQ(top->Release(), 0u);
    NodeInterface* above = top;
    ASSERT_EQ(bottom->GetParent(&above), ResultOk);
    EXPECT_EQ(above, nullptr) << "the chain went, leaving the held bottom a root";
}

// Children appended one by one keep their order and are counted; taking one out and appending
// again goes behind the last.
TEST_F(LargeTreeTest, ThreeHundredThousandChildrenKeepTheOrderTheyWereAttachedIn) {
    constexpr uint32_t kChildren = 300000;
    const Matrix4 identity;
    NodeInterface* parent = LinkedGroup(nullptr, identity);
    std::vector<NodeInterface*> children;
    for (uint32_t i = 0; i < kChildren; ++i) children.push_back(LinkedGroup(parent, identity));
    auto* moved = Node<NodeInterface>(clsid::CSCXGroup);
    ASSERT_EQ(moved->SetParent(parent), ResultOk);
    ASSERT_EQ(children[kChildren / 2]->Detach(), ResultOk);  // it goes: only its links held it
    ASSERT_EQ(moved->SetParent(parent), ResultOk);  // from the end to the end
    children.erase(children.begin() + kChildren / 2);
    children.push_back(moved);

    uint32_t count = 0;
    ASSERT_EQ(parent->GetChildCount(0, &count), ResultOk);
    EXPECT_EQ(count, kChildren);
    NodeInterface* child = nullptr;
    parent->GetFirstChild(&child);
    for (uint32_t i = 0; i < children.size(); ++i) {
        ASSERT_EQ(child, children[i]) << "child " << i;
        child->GetNextSibling(&child);
    }
    EXPECT_EQ(child, nullptr);
    NodeInterface* previous = nullptr;
    moved->GetPreviousSibling(&previous);
    EXPECT_EQ(previous, children[kChildren - 2]);
    EXPECT_EQ(parent->Release(), 0u);
}

}  // namespace
