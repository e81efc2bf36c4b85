#include "scx/scene/node_walks.h"

#include "scx/foundation/matrix4.h"
#include "scx/scene/debug_overlay.h"
#include "scx/scene/model_group.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/view_interface.h"

namespace scx {
ResultCode CollectChildRenderables(const SceneNodeBase& node, SCXRenderLayer* layer, uint32_t first,
                                   uint32_t second, SCXView* view, bool visibleOnly) {
    ResultCode result = ResultOk;
    ForEachChild(node, [&](NodeInterface& child) {
        const ResultCode collected = visibleOnly ? child.CollectVisible(layer, first, second, view, nullptr)
                                                 : child.CollectRenderables(layer, first, second, view, nullptr);
        if (Succeeded(result)) result = collected;
        return ResultOk;
    });
    return result;
}

uint32_t TestNodeSphere(SceneNodeBase& node, SCXView& view) { return view.TestSphere(&node.BoundingSphere()); }

ResultCode CollectVisibleGroup(NodeInterface& self, SceneNodeBase& node, SCXRenderLayer* layer, uint32_t first,
                               uint32_t second, SCXView* view) {
    if (!view) return ResultInvalidPointer;
    const uint32_t visibility = TestNodeSphere(node, *view);
    if (visibility == 0) return ResultOk;
    ResultCode result = CollectChildRenderables(node, layer, first, second, view, visibility == 1);
    const ResultCode drawn = DrawGroupOverlay(self, node, layer);
    return Failed(result) ? result : drawn;
}

ResultCode CollectChildModels(const SceneNodeBase& node, bool flaggedOnly) {
    const ResultCode result = ForEachChild(node, [&](NodeInterface& child) {
        return flaggedOnly ? child.CollectFlaggedModels() : child.CollectModels();
    });
    node.GetNextSibling(&TraversalCursor());
    return result;
}

ResultCode AppendModel(NodeInterface* model) {
    return AppendScratchModel(model) ? ResultOk : ResultOutOfMemory;
}

ResultCode VisitOnward(const SceneNodeBase& node, uint32_t code, uint32_t* accumulator) {
    if (!accumulator) return ResultOk;
    NodeInterface* firstChild = nullptr;
    node.GetFirstChild(&firstChild);
    const ResultCode children = firstChild ? firstChild->Visit(code, accumulator) : ResultOk;
    NodeInterface* nextSibling = nullptr;
    node.GetNextSibling(&nextSibling);
    const ResultCode siblings = nextSibling ? nextSibling->Visit(code, accumulator) : ResultOk;
    return Failed(children) ? children : siblings;
}

void LeaveNextSibling(const SceneNodeBase& node, NodeInterface** next) {
    if (next) node.GetNextSibling(next);
}

ResultCode DrawWorldSphere(SCXRenderLayer& layer, const Vector4& sphere) {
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
    if (ScratchModelCount() == 0) return ResultNoFlaggedModels;
    const ResultCode handed = group->SetModels(ScratchModels(), ScratchModelCount());
    if (Succeeded(handed)) *out = group;
    return handed;
}

}  // namespace scx
