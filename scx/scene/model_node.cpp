/*
 * Draws, culls, collects and bounds a model node, whose resource is looked up by index in the
 * scene graph's model palette on each use. The recursive operations go through NodeWalk::Visit,
 * which is given a step for this node; the step handles the model itself and then lets the walk go
 * on to the children. Two world spheres are kept: the model's own, and the node sphere, which
 * starts as a copy of it and grows by the children's. A negative radius in the node sphere marks
 * it invalid, and GetBoundingSphere then recomputes it. Palette lookups and parameter chains hand
 * over references that are released here after use.
 */
#include "scx/scene/model_node.h"

#include <algorithm>

#include "scx/foundation/matrix4.h"
#include "scx/scene/debug_overlay.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/palette_item.h"
#include "scx/scene/scx_mesh.h"
#include "scx/scene/view_interface.h"

namespace scx {

ResultCode CSCXModel::Stamp() {
    if (!node_.SceneGraph()) return ResultNotInitialized;
    // The index goes to the palette even when it is -1, which the cast turns into 0xFFFFFFFF;
    // SetPriority below skips that case instead.
    return node_.StampWalked([this] { return StampPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex_)); });
}

void CSCXModel::SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) {
    if (!node_.SceneGraph()) return;
    node_.SetPriorityWalked(priority, recursive, lowerOnly, [&] {
        // Without a resource there is no palette entry to change. What the palette call does is
        // not reported: the step answers ResultOk either way.
        if (resourceIndex_ != -1)
            SetPaletteItemPriority(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex_), priority, lowerOnly);
        return ResultOk;
    });
}

ResultCode CSCXModel::CollectRenderables(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                                         NodeInterface** next) {
    return Collect(kCollectRenderables, {layer, first, second, view}, next);
}

ResultCode CSCXModel::CollectVisible(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                                     NodeInterface** next) {
    return Collect(kCollectVisible, {layer, first, second, view}, next);
}

// The model form of the render walks: CollectRenderables adds the model (without a world update);
// CollectVisible tests the node sphere, adds the model unless it is only partly inside, has children
// and the view answers 0 for its model sphere, and tests the children when it is partly inside.
ResultCode CSCXModel::Collect(RenderOperation operation, const RenderArguments& arguments, NodeInterface** next) {
    // Done before the visit, so `next` is dealt with even when the step below fails for want of a
    // view.
    LeaveNextSibling(node_, next);
    return NodeWalk::Visit(WalkKind::Render, *this, &CallRender, operation, &arguments, [&](NodeWalk& walk) {
        SCXView* view = arguments.view;
        // Asks the walk and not the `operation` parameter, because Descend below can hand the
        // children a different operation from the one the walk began with.
        if (walk.Operation() == kCollectRenderables) {
            if (view) view->AddToDrawList(this);
            walk.Descend(node_.FirstChild(), kCollectRenderables, false);
            return view ? ResultOk : ResultInvalidPointer;
        }
        // Unlike the branch above, which still sends the walk to the children when there is no
        // view, this one stops here: nothing below can be tested without it.
        if (!view) return ResultInvalidPointer;
        UpdateWorld(1);
        const uint32_t visibility = TestNodeSphere(node_, *view);
        // No Descend on this path, so the whole subtree is skipped. That relies on the node sphere
        // enclosing the children, which RecomputeBounds sees to by merging them in.
        if (visibility == 0) return ResultOk;
        // With children the node sphere can be far larger than the model, so a partly visible node
        // gets a second test with the model's own sphere. Without children that test would add
        // nothing and is left out.
        if (visibility == 2 || !node_.FirstChild() || view->TestSphere(&modelSphere_) != 0) view->AddToDrawList(this);
        // Below a partly visible node (1) each child must be tested again. Below one that is
        // wholly inside (2) the children are collected without tests.
        walk.Descend(node_.FirstChild(), visibility == 1 ? kCollectVisible : kCollectRenderables, false);
        return ResultOk;
    });
}

ResultCode CSCXModel::CollectModels() { return CollectModelsOf(kCollectModels); }

ResultCode CSCXModel::CollectFlaggedModels() { return CollectModelsOf(kCollectFlaggedModels); }

// The model form of the collection walks: after its children, the node itself (when flagged: only
// with its proximity parameters set).
ResultCode CSCXModel::CollectModelsOf(ModelOperation operation) {
    return NodeWalk::Visit(
        WalkKind::Models, *this, &CallModels, operation, nullptr,
        [&](NodeWalk& walk) {
            // Runs on both passes over the node. On entry its result ends the step; the model is
            // appended only on the leaving pass, which puts children ahead of their parent in the
            // collected order.
            const ResultCode walked = WalkGroupModels(walk, node_);
            if (!walk.Leaving() || (walk.Operation() == kCollectFlaggedModels && !proximity_)) return walked;
            return AppendModel(this);
        },
        true);
}

ResultCode CSCXModel::Visit(uint32_t code, uint32_t* accumulator) {
    if (!node_.SceneGraph()) return ResultNotInitialized;
    // No accumulator means nothing to add to, which counts as success and walks nothing.
    if (!accumulator) return ResultOk;
    const VisitArguments arguments{code, accumulator};
    return NodeWalk::Visit(WalkKind::Visit, *this, &CallVisit, 0, &arguments, [&](NodeWalk& walk) {
        ModelDataInterface* modelData = nullptr;
        // A model without a resource or model data adds nothing and does not stop the walk. For
        // meshes of 12 and 8 faces with an empty entry between them, the accumulator grows by 20.
        if (code == kVisitFaceCount && Succeeded(GetModelData(resourceIndex_, &modelData))) {
            SCXMeshGroup* group = nullptr;
            if (Succeeded(modelData->GetMeshGroup(&group)) && group) {
                for (uint32_t i = 0; i < group->count; ++i) {
                    if (const SCXMesh* mesh = group->GetMesh(i)) *accumulator += mesh->GetFaceCount();
                }
            }
            modelData->Release();
        }
        // Outside the face count branch, so the children are reached for every code and also when
        // this model's data could not be had.
        VisitOnward(walk, node_);
        return ResultOk;
    });
}

ResultCode CSCXModel::GetBoundingSphere(Vector4* out) {
    if (!out) return ResultInvalidPointer;
    // The result is not checked: if the model cannot be placed the radius may still be negative
    // afterwards, and the next call tries again.
    if (node_.BoundingSphere().w < 0.0f) RecomputeBounds();
    return node_.GetBoundingSphere(out);
}

ResultCode CSCXModel::DrawDebug(SCXRenderLayer* layer, uint32_t lightCount, LightNodeInterface* const* lights,
                                SCXView* view) {
    if (!node_.SceneGraph()) return ResultNotInitialized;
    if (!layer) return ResultInvalidPointer;
    ResultCode result = ResultOk;
    // Remembers the first failure only. Later overlays are still drawn after one, but cannot
    // replace its result.
    const auto keep = [&result](ResultCode drawn) {
        if (Succeeded(result)) result = drawn;
    };
    keep(DrawModel(*layer, lightCount, lights, view));
    const uint32_t flags = DebugFlags(node_.SceneGraph());
    // The highlight turns on the model sphere and the axes for this node alone, whatever the debug
    // flags say; the node sphere depends on its flag only.
    if (highlight_ || (flags & kDebugModelSphere)) keep(DrawWorldSphere(*layer, modelSphere_));
    if (flags & kDebugNodeSphere) keep(DrawWorldSphere(*layer, node_.BoundingSphere()));
    if (highlight_ || (flags & kDebugModelAxes)) keep(DrawNodeAxes(*this, *layer));
    return result;
}

ResultCode CSCXModel::DrawModel(SCXRenderLayer& layer, uint32_t lightCount, LightNodeInterface* const* lights,
                                SCXView* view) {
    ModifierInterface* resource = nullptr;
    ResultCode result = GetPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex_), &resource);
    // A missing entry counts as success, so DrawDebug reports no error for a model without a
    // resource. Other lookup failures are passed on.
    if (Failed(result)) return IsMissingEntry(result) ? ResultOk : result;
    ModifierParamInterface* chain = GetParameterChain();
    result = resource->Render(&layer, this, chain, lightCount, lights, view);
    // The chain may be null, and Render is then called with null. Both references are dropped only
    // after Render has returned.
    if (chain) chain->Release();
    resource->Release();
    return result;
}

// The model's own sphere (its resource updated for the node and placed in the world) becomes the
// node's, invalid when it cannot be had; then the children, and the node's sphere merged upward.
ResultCode CSCXModel::RecomputeBounds() {
    if (!node_.SceneGraph()) {
        // The shared cursor moves to the next sibling here too, as it does on the leaving pass, so
        // that a caller stepping through siblings by the cursor gets past this node.
        node_.GetNextSibling(&TraversalCursor());
        return ResultOk;
    }
    return NodeWalk::Visit(WalkKind::Bounds, *this, &CallRecomputeBounds, 0, nullptr, [&](NodeWalk& walk) {
        // Second pass, after the children. Each child has merged its sphere into this node's on
        // its own leaving pass, so what goes up to the parent here already covers the subtree.
        if (walk.Leaving()) {
            NodeInterface* parent = nullptr;
            GetParent(&parent);
            if (parent) parent->MergeBoundingSphere(&node_.BoundingSphere());
            node_.GetNextSibling(&TraversalCursor());
            return ResultOk;
        }
        ModifierInterface* resource = nullptr;
        // `placed` stays true only while the lookup, the resource update and the sphere
        // computation all succeed. The update comes before the model data is read, so the sphere
        // belongs to the updated model.
        bool placed = Succeeded(GetPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex_), &resource));
        if (placed) {
            ModifierParamInterface* chain = GetParameterChain();
            placed = Succeeded(resource->Update(this, chain));
            if (chain) chain->Release();
        }
        if (placed) {
            ModelDataInterface* modelData = resource->GetModelData();
            placed = Succeeded(ComputeModelSphere(modelData));
            if (modelData) modelData->Release();
        }
        if (resource) resource->Release();
        // Must happen before the descent, because it overwrites the node sphere that the children
        // then merge into. On failure only the node sphere's radius becomes -1; modelSphere_ is
        // not marked.
        node_.BoundingSphere() = modelSphere_;
        if (!placed) node_.BoundingSphere().w = -1.0f;
        walk.Descend(node_.FirstChild(), 0, true);
        return ResultOk;
    });
}

ResultCode CSCXModel::ComputeModelSphere(ModelDataInterface* modelData) {
    if (!modelData) return ResultInvalidPointer;
    // The world matrix read below has to be current, or the sphere would land at the node's former
    // place.
    UpdateWorld(1);
    float sphere[4] = {};
    const ResultCode found = modelData->GetBoundingSphere(sphere);
    if (Failed(found)) return found;
    Matrix4 world;
    GetWorldMatrix(&world);
    // The 1 in w makes the translation count. The result's w is no radius and is replaced below.
    modelSphere_ = world.TransformVector4({sphere[0], sphere[1], sphere[2], 1.0f});
    // A sphere cannot stretch by axis, so the largest axis length is used to keep a scaled model
    // enclosed: radius 2 under scales 1, 2 and 3 becomes 6.
    const float scale = std::max({world.xAxis.XYZ().Length(), world.yAxis.XYZ().Length(), world.zAxis.XYZ().Length()});
    modelSphere_.w = sphere[3] * scale;
    return ResultOk;
}

ResultCode CSCXModel::SetShaderIndex(uint32_t index) {
    shaderIndex_ = index;
    return ResultOk;
}

ResultCode CSCXModel::GetResourceIndex(int32_t* out) {
    return out ? CopyOut(out, resourceIndex_) : ResultNotDefined;
}

ResultCode CSCXModel::SetResourceIndex(int32_t index) {
    // Setting the same index again keeps the chain, the proximity parameters and the style as they
    // are.
    if (index == resourceIndex_) return ResultOk;
    SetParameterChain(nullptr);
    proximity_ = nullptr;
    // BindStyle needs the old index as well as the new one, so resourceIndex_ is changed only
    // afterwards. It is changed even if binding fails; the failure is returned, but the new
    // resource stays.
    const ResultCode bound = BindStyle(resourceIndex_, index);
    resourceIndex_ = index;
    return bound;
}

ResultCode CSCXModel::SetProximityParameters(ProximityParameters* parameters) {
    // The caller must keep the object alive or pass null before it goes away, since the pointer is
    // handed out again by GetProximityParameters.
    proximity_ = parameters;
    return ResultOk;
}

// `out` must not be null and is cleared first, so it is null after any failure. On success the
// caller has to release the model data; the palette item's reference is released here.
ResultCode CSCXModel::GetModelData(int32_t index, ModelDataInterface** out) {
    *out = nullptr;
    ModifierInterface* resource = nullptr;
    const ResultCode found = GetPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(index), &resource);
    if (Failed(found)) return found;
    *out = resource->GetModelData();
    resource->Release();
    return *out ? ResultOk : ResultNotInitialized;
}

ResultCode CreateModel(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModel>(interfaceId, out);
}

}  // namespace scx
