#pragma once
// A node kind for the scene tests: the node base with no walks of its own. It records what it
// observed going away and can act as a leaf with a fixed bounding sphere, as model nodes do.

#include <optional>
#include <vector>

#include "scx/foundation/component.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/scene_node.h"

namespace scene_testing {

class TestNode final : public scx::Component<TestNode, scx::SceneNode<scx::NodeInterface>> {
public:
    TestNode() { ++alive; }
    ~TestNode() { --alive; }

    // A new node holding one reference for the caller.
    static TestNode* Make() {
        auto* node = new TestNode();
        node->AddRef();
        return node;
    }

    void* ExtraFace(const scx::ComponentGuid& id) { return NodeFace(id); }
    scx::SceneNodeBase& Base() { return node_; }

    scx::ResultCode CollectRenderables(scx::SCXRenderLayer*, uint32_t, uint32_t, scx::SCXView*,
                                       scx::NodeInterface**) override {
        return scx::ResultNotDefined;
    }
    scx::ResultCode CollectVisible(scx::SCXRenderLayer*, uint32_t, uint32_t, scx::SCXView*,
                                   scx::NodeInterface**) override {
        return scx::ResultNotDefined;
    }
    scx::ResultCode CollectModels() override { return scx::ResultNotDefined; }
    scx::ResultCode CollectFlaggedModels() override { return scx::ResultNotDefined; }
    scx::ResultCode Visit(uint32_t, uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode Pick(float, float, float, float, float, float, float, float, scx::ComponentBase**) override {
        return scx::ResultNotDefined;
    }
    scx::ResultCode DrawDebug(scx::SCXRenderLayer*, uint32_t, scx::LightNodeInterface* const*,
                              scx::SCXView*) override {
        return scx::ResultNotDefined;
    }
    scx::ResultCode GetFlaggedModelGroup(scx::ModelGroupInterface**) override { return scx::ResultNotDefined; }

    scx::ResultCode RecomputeBounds() override {
        if (!leafSphere) return SceneNode::RecomputeBounds();
        node_.BoundingSphere() = *leafSphere;
        scx::NodeInterface* parent = nullptr;
        GetParent(&parent);
        if (parent) parent->MergeBoundingSphere(leafSphere.operator->());
        GetNextSibling(&scx::TraversalCursor());
        return scx::ResultOk;
    }

    scx::ResultCode ObservedGone(scx::ComponentBase* object) override {
        gone.push_back(object);
        if (forgetsWhatGoes) scx::UnregisterObserver(this, object);
        return SceneNode::ObservedGone(object);
    }

    std::optional<scx::Vector4> leafSphere;
    std::vector<scx::ComponentBase*> gone;
    bool forgetsWhatGoes = false;  // removes its own pair when told, as views do

    static inline int alive = 0;
};

}  // namespace scene_testing
