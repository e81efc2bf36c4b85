/*
 * Holds the group form of the tree walks: adapters that unpack a walk's arguments and call the
 * node's own method, and the parts that group nodes then do, handing their children back to the
 * NodeWalk. Model collection appends to a scratch list, so that list has to be emptied before a
 * collection starts. It also leaves a traversal cursor behind for the caller. Group overlays are
 * drawn on the leaving call, after the children.
 */
#include "scx/scene/node_walks.h"

#include "scx/foundation/matrix4.h"
#include "scx/scene/debug_overlay.h"
#include "scx/scene/model_group.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/view_interface.h"

namespace scx {
ResultCode CallRender(NodeInterface& node, uint8_t operation, const void* arguments) {
    // The null passed as `next` below is enough, because the walk finds the siblings itself in
    // Descend.
    const auto& render = *static_cast<const RenderArguments*>(arguments);
    return operation == kCollectVisible ? node.CollectVisible(render.layer, render.first, render.second, render.view, nullptr)
                                        : node.CollectRenderables(render.layer, render.first, render.second, render.view, nullptr);
}

ResultCode CallModels(NodeInterface& node, uint8_t operation, const void*) {
    return operation == kCollectFlaggedModels ? node.CollectFlaggedModels() : node.CollectModels();
}

ResultCode CallVisit(NodeInterface& node, uint8_t, const void* arguments) {
    const auto& visit = *static_cast<const VisitArguments*>(arguments);
    return node.Visit(visit.code, visit.accumulator);
}

uint32_t TestNodeSphere(SceneNodeBase& node, SCXView& view) { return view.TestSphere(&node.BoundingSphere()); }

ResultCode WalkGroupRenderables(NodeWalk& walk, NodeInterface& self, SceneNodeBase& node, const RenderArguments& arguments) {
    // The leaving call carries the same operation as the first one, so it must be told apart here;
    // otherwise the children would be handed on again without end.
    if (walk.Leaving()) return DrawGroupOverlay(self, node, arguments.layer);
    self.UpdateWorld(1);
    if (walk.Operation() == kCollectRenderables) {
        walk.Descend(node.FirstChild(), kCollectRenderables, true);
        return ResultOk;
    }
    if (!arguments.view) return ResultInvalidPointer;
    const uint32_t visibility = TestNodeSphere(node, *arguments.view);
    // Returning before Descend also means no leaving call, so a group outside the view draws no
    // overlay.
    if (visibility == 0) return ResultOk;
    walk.Descend(node.FirstChild(), visibility == 1 ? kCollectVisible : kCollectRenderables, true);
    return ResultOk;
}

ResultCode WalkGroupModels(NodeWalk& walk, SceneNodeBase& node) {
    if (walk.Leaving()) {
        // Set on leaving because groups below move the cursor too.
        TraversalCursor() = node.NextSibling();
        return ResultOk;
    }
    walk.Descend(node.FirstChild(), walk.Operation(), true);
    return ResultOk;
}

ResultCode CollectChildModels(const SceneNodeBase& node, bool flaggedOnly) {
    const ResultCode result = NodeWalk::OverSiblings(WalkKind::Models, node.FirstChild(), &CallModels,
                                                     flaggedOnly ? kCollectFlaggedModels : kCollectModels, nullptr, true);
    // Replaces the positions left by groups among the children, after a failed walk as well.
    TraversalCursor() = node.NextSibling();
    return result;
}

ResultCode AppendModel(NodeInterface* model) {
    return AppendScratchModel(model) ? ResultOk : ResultOutOfMemory;
}

void VisitOnward(NodeWalk& walk, const SceneNodeBase& node) {
    // Pushed first to be taken last: the first child, and whatever its subtree hands on, lies
    // above the sibling on the stack.
    walk.Then(node.NextSibling(), 0);
    walk.Then(node.FirstChild(), 0);
}

void LeaveNextSibling(const SceneNodeBase& node, NodeInterface** next) {
    if (next) node.GetNextSibling(next);
}

ResultCode DrawWorldSphere(SCXRenderLayer& layer, const Vector4& sphere) {
    // The sphere is already in world space, so a model matrix left on the layer by earlier drawing
    // would displace it.
    layer.SetModelMatrix(kIdentityMatrix);
    return DrawSphereOverlay(layer, sphere);
}

ResultCode DrawNodeAxes(NodeInterface& self, SCXRenderLayer& layer) {
    Matrix4 world;
    self.GetWorldMatrix(&world);
    layer.SetModelMatrix(world);
    return DrawAxesOverlay(layer);
}

ResultCode DrawGroupOverlay(NodeInterface& self, SceneNodeBase& node, SCXRenderLayer* layer) {
    const uint32_t flags = DebugFlags(node.SceneGraph());
    if (!(flags & (kDebugNodeSphere | kDebugGroupAxes))) return ResultOk;
    if (!layer) return ResultInvalidPointer;
    ResultCode result = ResultOk;
    if (flags & kDebugNodeSphere) result = DrawWorldSphere(*layer, node.BoundingSphere());
    if (flags & kDebugGroupAxes) {
        const ResultCode drawn = DrawNodeAxes(self, *layer);
        // The axes are drawn even when the sphere failed, but the sphere's failure is the one
        // answered.
        if (Succeeded(result)) result = drawn;
    }
    return result;
}

ResultCode FillFlaggedModelGroup(SceneNodeBase& node, ModelGroupInterface** out) {
    if (!out) return ResultInvalidPointer;
    EmptyScratchModels();
    const ResultCode collected = CollectChildModels(node, true);
    if (Failed(collected)) return collected;
    ModelGroupInterface* group = node.ModelGroup();
    if (!group) return ResultNotInitialized;
    // This is a success code, yet `out` stays as it was, so success alone does not tell the caller
    // that a group was given.
    if (ScratchModelCount() == 0) return ResultNoFlaggedModels;
    const ResultCode handed = group->SetModels(ScratchModels(), ScratchModelCount());
    if (Succeeded(handed)) *out = group;
    return handed;
}

}  // namespace scx
