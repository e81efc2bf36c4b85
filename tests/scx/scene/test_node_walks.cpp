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

}  // namespace
