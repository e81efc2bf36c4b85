#pragma once
// The walks over the node tree (render collection, model collection, visiting, picking) and the
// debug overlays of nodes. WalkingNode<Interface> answers them in the group form, which group and
// light nodes share; the model kind replaces the forms it draws differently.

#include <cstdint>

#include "scx/scene/node_interface.h"
#include "scx/scene/scene_node.h"

namespace scx {

// GetFlaggedModelGroup's success answer when no flagged model lies below the node.
inline constexpr ResultCode ResultNoFlaggedModels = MakeResult(2u);

// Visit code that sums the face counts of the models' meshes.
inline constexpr uint32_t kVisitFaceCount = 1;

// Calls `visit`(child) for every child of `node`, in order; the next sibling is read before the
// call, so a child may leave the chain. Stops at the first failure and answers it.
template <typename Visit>
ResultCode ForEachChild(const SceneNodeBase& node, Visit visit) {
    NodeInterface* child = nullptr;
    node.GetFirstChild(&child);
    while (child) {
        NodeInterface* next = nullptr;
        child->GetNextSibling(&next);
        const ResultCode visited = visit(*child);
        if (Failed(visited)) return visited;
        child = next;
    }
    return ResultOk;
}

// Every child's CollectRenderables (or CollectVisible), in order; the first failure is answered
// after all have run.
ResultCode CollectChildRenderables(const SceneNodeBase& node, SCXRenderLayer* layer, uint32_t first,
                                   uint32_t second, SCXView* view, bool visibleOnly = false);
// The view's test of the node's bounding sphere: 0 outside, 1 partly inside, 2 wholly inside.
uint32_t TestNodeSphere(SceneNodeBase& node, SCXView& view);
// The group form of CollectVisible: the children of a node partly inside the view are tested in
// turn, those of a node wholly inside are collected without tests; then the overlay.
ResultCode CollectVisibleGroup(NodeInterface& self, SceneNodeBase& node, SCXRenderLayer* layer, uint32_t first,
                               uint32_t second, SCXView* view);
// Every child's CollectModels (or CollectFlaggedModels), then the traversal cursor is left at the
// node's next sibling.
ResultCode CollectChildModels(const SceneNodeBase& node, bool flaggedOnly);
// Appends a model node to the model scratch list; ResultOutOfMemory when the list cannot grow.
ResultCode AppendModel(NodeInterface* model);
// The first child's Visit, then the next sibling's.
ResultCode VisitOnward(const SceneNodeBase& node, uint32_t code, uint32_t* accumulator);
// Leaves the node's next sibling in `next` (when given).
void LeaveNextSibling(const SceneNodeBase& node, NodeInterface** next);

// A world-space sphere (the layer's model matrix set to the identity first).
ResultCode DrawWorldSphere(SCXRenderLayer& layer, const Vector4& sphere);
// The axes at the node's world matrix.
ResultCode DrawNodeAxes(NodeInterface& self, SCXRenderLayer& layer);
// The group form's overlay by the scene graph's debug flags: the node's bounding sphere and its
// axes. Needs a layer only when there is something to draw.
ResultCode DrawGroupOverlay(NodeInterface& self, SceneNodeBase& node, SCXRenderLayer* layer);

// GetFlaggedModelGroup of every node kind.
ResultCode FillFlaggedModelGroup(SceneNodeBase& node, ModelGroupInterface** out);
// Pick of every node kind: the models below the node that the ray hits, each once at its nearest
// triangle, as pick objects in the node's pick list, nearest first. The list is handed out with a
// reference when something was hit; otherwise *outList is left as it was.
ResultCode PickModels(SceneNodeBase& node, const Vector4& origin, const Vector4& direction, ComponentBase** outList);

template <typename Interface>
class WalkingNode : public SceneNode<Interface> {
public:
    using SceneNode<Interface>::Pick;
    ResultCode CollectRenderables(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                                  NodeInterface** next) override {
        this->UpdateWorld(1);
        ResultCode result = CollectChildRenderables(this->node_, layer, first, second, view);
        const ResultCode drawn = DrawGroupOverlay(*this, this->node_, layer);
        if (Succeeded(result)) result = drawn;
        LeaveNextSibling(this->node_, next);
        return result;
    }
    ResultCode CollectVisible(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                              NodeInterface** next) override {
        this->UpdateWorld(1);
        const ResultCode result = CollectVisibleGroup(*this, this->node_, layer, first, second, view);
        LeaveNextSibling(this->node_, next);
        return result;
    }
    ResultCode CollectModels() override { return CollectChildModels(this->node_, false); }
    ResultCode CollectFlaggedModels() override { return CollectChildModels(this->node_, true); }
    ResultCode Visit(uint32_t code, uint32_t* accumulator) override {
        return VisitOnward(this->node_, code, accumulator);
    }
    ResultCode Pick(float originX, float originY, float originZ, float originW, float directionX, float directionY,
                    float directionZ, float directionW, ComponentBase** outList) override {
        return PickModels(this->node_, {originX, originY, originZ, originW},
                          {directionX, directionY, directionZ, directionW}, outList);
    }
    ResultCode DrawDebug(SCXRenderLayer* layer, uint32_t, LightNodeInterface* const*, SCXView*) override {
        if (!layer) return ResultInvalidPointer;
        return DrawGroupOverlay(*this, this->node_, layer);
    }
    ResultCode GetFlaggedModelGroup(ModelGroupInterface** out) override {
        return FillFlaggedModelGroup(this->node_, out);
    }

protected:
    WalkingNode() = default;
    ~WalkingNode() = default;
};

}  // namespace scx
