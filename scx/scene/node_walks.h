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

// The render walks (CollectRenderables, CollectVisible) and the collection walks (CollectModels,
// CollectFlaggedModels): the operation each node gets, and how the walk calls it.
enum RenderOperation : uint8_t { kCollectRenderables, kCollectVisible };
enum ModelOperation : uint8_t { kCollectModels, kCollectFlaggedModels };
struct RenderArguments {
    SCXRenderLayer* layer;
    uint32_t first;
    uint32_t second;
    SCXView* view;
};
struct VisitArguments {
    uint32_t code;
    uint32_t* accumulator;
};
ResultCode CallRender(NodeInterface& node, uint8_t operation, const void* arguments);
ResultCode CallModels(NodeInterface& node, uint8_t operation, const void* arguments);
ResultCode CallVisit(NodeInterface& node, uint8_t operation, const void* arguments);

// The view's test of the node's bounding sphere: 0 outside, 1 partly inside, 2 wholly inside.
uint32_t TestNodeSphere(SceneNodeBase& node, SCXView& view);
// The group form's part of the render walks: the world matrix brought up to date, the children of
// a node partly inside the view tested in turn, those of a node wholly inside collected without
// tests (every child of CollectRenderables); then the overlay.
ResultCode WalkGroupRenderables(NodeWalk& walk, NodeInterface& self, SceneNodeBase& node, const RenderArguments& arguments);
// The group form's part of the collection walks: the children, then the traversal cursor at the
// node's next sibling.
ResultCode WalkGroupModels(NodeWalk& walk, SceneNodeBase& node);
// The collection walk over the node's children alone (the node itself is not considered); the
// traversal cursor is left at the node's next sibling.
ResultCode CollectChildModels(const SceneNodeBase& node, bool flaggedOnly);
// Appends a model node to the model scratch list; ResultOutOfMemory when the list cannot grow.
ResultCode AppendModel(NodeInterface* model);
// The node's part of Visit, with the group form: the first child's subtree, then the next sibling.
void VisitOnward(NodeWalk& walk, const SceneNodeBase& node);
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
        return Collect(kCollectRenderables, {layer, first, second, view}, next);
    }
    ResultCode CollectVisible(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                              NodeInterface** next) override {
        return Collect(kCollectVisible, {layer, first, second, view}, next);
    }
    ResultCode CollectModels() override { return CollectModelsOf(kCollectModels); }
    ResultCode CollectFlaggedModels() override { return CollectModelsOf(kCollectFlaggedModels); }
    ResultCode Visit(uint32_t code, uint32_t* accumulator) override {
        if (!accumulator) return ResultOk;
        const VisitArguments arguments{code, accumulator};
        return NodeWalk::Visit(WalkKind::Visit, *this, &CallVisit, 0, &arguments, [&](NodeWalk& walk) {
            VisitOnward(walk, this->node_);
            return ResultOk;
        });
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

private:
    ResultCode Collect(RenderOperation operation, const RenderArguments& arguments, NodeInterface** next) {
        LeaveNextSibling(this->node_, next);
        return NodeWalk::Visit(WalkKind::Render, *this, &CallRender, operation, &arguments,
                               [&](NodeWalk& walk) { return WalkGroupRenderables(walk, *this, this->node_, arguments); });
    }
    ResultCode CollectModelsOf(ModelOperation operation) {
        return NodeWalk::Visit(
            WalkKind::Models, *this, &CallModels, operation, nullptr,
            [&](NodeWalk& walk) { return WalkGroupModels(walk, this->node_); }, true);
    }
};

}  // namespace scx
