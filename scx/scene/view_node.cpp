// The view as a node of the scene: binding to the scene graph, its world matrix without scale, the
// nodes it observes, its debug drawing and picking.

#include <algorithm>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/debug_overlay.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/palette.h"
#include "scx/scene/pick_object.h"
#include "scx/scene/simple_list.h"
#include "scx/scene/view.h"
#include "scx/scene/view_layer_record.h"
#include "scx/scene/view_render_lists.h"

namespace scx {
namespace {

// Bits of the scene graph's debug flags that DrawDebug tests one by one, so several can be set at
// once and each adds its own drawing.
constexpr uint32_t kDebugViewAxes = 0x200;
constexpr uint32_t kDebugViewFrustum = 0x400;
constexpr const char* kLayerMaterialName = "Default Layer Material";

// The shared material of every layer quad: emissive white, nothing else.
ResultCode MakeLayerMaterial(SceneGraphInterface* sceneGraph, MaterialResourceInterface** out) {
    const ResultCode created = CreateComponent(clsid::CSCXMaterialResource, out);
    if (Failed(created)) return created;
    MaterialResourceInterface& material = **out;
    // A failure here is returned only at the end: the colours are still set and out stays filled,
    // so the caller owns the material even when the result is a failure.
    const ResultCode initialized = material.Initialize(sceneGraph);
    material.SetEmission(1.0f, 1.0f, 1.0f, 1.0f);
    material.SetAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    material.SetDiffuse(0.0f, 0.0f, 0.0f, 1.0f);
    material.SetSpecular(0.0f, 0.0f, 0.0f, 1.0f);
    material.SetReflectivity(0.0f);
    return initialized;
}

}  // namespace

// The next view and the root are only observed, so the view unregisters from them, while the
// groups, the layer material and the attached node hold references that are released here.
CSCXView::~CSCXView() {
    for (NodeInterface*& group : groups_) ReleaseAndClear(group);
    for (LayerRecord*& head : layerHeads_) FreeLayerRecords(&head);
    ForgetNextView();
    ForgetRoot();
    ReleaseAndClear(layerMaterial_);
    ReleaseAndClear(attached_);
    FreeRenderLists();
}

// Can run again on the same view: groups that already exist are kept and only initialized again,
// and the palette step is skipped once a layer material is held.
ResultCode CSCXView::Initialize(SceneGraphInterface* sceneGraph) {
    const ResultCode bound = node_.SetSceneGraph(sceneGraph);
    // Without a bound scene graph there is nothing to initialize the groups with and no palette to
    // search, so the result of the binding itself is returned.
    if (Failed(bound) || !node_.SceneGraph()) return bound;
    ResultCode result = ResultOk;
    for (NodeInterface*& group : groups_) {
        if (!group) result = CreateComponent(clsid::CSCXGroup, &group);
        if (Succeeded(result)) result = group->Initialize(sceneGraph);
        if (Failed(result)) break;
    }
    if (layerMaterial_) return result;
    PaletteInterface* materials = nullptr;
    if (Failed(sceneGraph->GetPalette(kMaterialPalette, &materials))) return result;
    // The first view of a scene enters the material under its name; later views find it there and
    // share it instead of making another.
    if (Succeeded(materials->Find(kLayerMaterialName, &layerMaterialIndex_))) {
        materials->GetResourcePtr(layerMaterialIndex_, &MaterialResourceInterface::kIid,
                                  reinterpret_cast<void**>(&layerMaterial_));
    } else {
        result = MakeLayerMaterial(sceneGraph, &layerMaterial_);
        // A material that cannot be entered would be missing from the scene without a word.
        if (layerMaterial_ && Succeeded(result)) result = materials->Add(kLayerMaterialName, &layerMaterialIndex_);
        // The entry has to exist first, because Add supplies the index under which the pointer is
        // stored.
        if (layerMaterial_ && Succeeded(result)) result = materials->SetResourcePtr(layerMaterialIndex_, layerMaterial_);
    }
    materials->Release();
    return result;
}

// The pointer leads into world_ itself, so the four floats behind it change with later updates and
// are valid only as long as the view lives.
float* CSCXView::GetWorldPositionPtr() {
    UpdateWorld(1);
    return &world_.translation.x;
}

// Keeps world_ as a copy of the node's matrix and refreshes it only when the node reports another
// version. With flag 0 the version is merely passed through: world_ may lag behind, but
// worldVersion_ is left alone too, so the next call with a nonzero flag still sees the difference.
uint32_t CSCXView::UpdateWorld(uint8_t flag) {
    const uint32_t version = node_.UpdateWorld(flag);
    if (flag != 0 && version != worldVersion_) {
        worldVersion_ = version;
        node_.GetWorldMatrix(&world_);
        world_.translation.w = 1.0f;
        // Scale is taken out so that the camera made from this matrix does not stretch the scene;
        // it acts on the clip distances instead, in RecomputeBounds.
        world_.RemoveScale();
    }
    return version;
}

ResultCode CSCXView::RecomputeBounds() {
    return node_.RecomputeBoundsWalked([this] {
        Matrix4 world;
        node_.GetWorldMatrix(&world);
        // Measured on the node's own matrix, since world_ has lost its scale. With a z axis of
        // length 3, clip distances of 2 and 100 become 6 and 300, the limits ClipToScene later
        // respects.
        const float zLength = world.zAxis.XYZ().Length();
        worldNear_ = nearClip_ * zLength;
        worldFar_ = farClip_ * zLength;
        return ResultOk;
    });
}

// No reference is released, because none is held on the root. Afterwards Render answers
// ResultInvalidPointer and Pick finds nothing until a new root is set.
void CSCXView::ForgetRoot() {
    if (root_) UnregisterObserver(this, root_);
    root_ = nullptr;
}

void CSCXView::ForgetNextView() {
    if (nextView_) UnregisterObserver(this, nextView_);
    nextView_ = nullptr;
}

ResultCode CSCXView::ObservedGone(ComponentBase* object) {
    // Read before the node handles the notice, so that the comparisons below do not depend on what
    // the node does with its own pointer.
    ComponentBase* sceneGraph = node_.SceneGraph();
    const ResultCode result = node_.ObservedGone(object);
    if (root_ && (object == root_ || object == sceneGraph)) ForgetRoot();
    if (nextView_ && (object == nextView_ || object == sceneGraph)) ForgetNextView();
    // A view attached to one of its ancestors holds the node that holds it: the pair would never
    // end. Letting go with the scene breaks the ring; it may end this view, so it comes last.
    if (attached_ && object == sceneGraph) {
        // The member is cleared before the release: if that release destroys this view, the
        // destructor finds null and does not release the node a second time. After it only the
        // local result is touched.
        NodeInterface* const attached = attached_;
        attached_ = nullptr;
        attached->Release();
    }
    return result;
}

ResultCode CSCXView::GetNextView(SCXView** out) {
    if (!out) return ResultOk;
    *out = nextView_;
    if (nextView_) nextView_->AddRef();
    return ResultOk;
}

// Keeps the chain of views free of a ring through this one. It walks from the given view and, on
// meeting this view, cuts the link that leads here. With A, B, C in a chain, C.SetNextView(A)
// walks A and B, clears B's link and leaves C, A, B.
ResultCode CSCXView::SetNextView(SCXView* view) {
    if (view == this) return ResultBadArgument;  // a view following itself would be drawn forever
    ForgetNextView();
    ResultCode result = ResultOk;
    SCXView* previous = nullptr;
    SCXView* current = view;
    if (current) current->AddRef();
    while (current && current != this) {
        if (previous) previous->Release();
        previous = current;
        // Cleared first so that a call that fails without writing ends the walk. Each step passes
        // its reference on to previous, which drops it one step later.
        current = nullptr;
        result = previous->GetNextView(&current);
    }
    if (current == this && previous) result = previous->SetNextView(nullptr);
    if (current) current->Release();
    if (previous) previous->Release();
    nextView_ = view;
    // The link carries no reference and relies on ObservedGone to be cleared. If the view cannot
    // be observed the link is taken back, as it would dangle once that view is gone.
    if (view && !RegisterObserver(this, view)) {
        nextView_ = nullptr;
        return ResultOutOfMemory;
    }
    return result;
}

ResultCode CSCXView::SetRootNode(NodeInterface* node) {
    ForgetRoot();
    root_ = node;
    // As with the next view, a root that cannot be observed is not kept. A null node just leaves
    // the view without a root.
    if (node && !RegisterObserver(this, node)) {
        root_ = nullptr;
        return ResultOutOfMemory;
    }
    return ResultOk;
}

ResultCode CSCXView::GetAttachedNode(NodeInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = attached_;
    if (attached_) attached_->AddRef();
    return ResultOk;
}

ResultCode CSCXView::SetAttachedNode(NodeInterface* node) {
    // Taken before the old node is released, so that setting the same node again cannot destroy it
    // in between.
    if (node) node->AddRef();
    ReleaseAndClear(attached_);
    attached_ = node;
    return ResultOk;
}

ResultCode CSCXView::DrawDebug(SCXRenderLayer* layer, uint32_t, LightNodeInterface* const*, SCXView*) {
    const uint32_t flags = DebugFlags(node_.SceneGraph());
    // Runs before the flags are looked at, so world_ is current after this call even when nothing
    // is drawn.
    UpdateWorld(1);
    if (!flags) return ResultOk;
    if (!layer) return ResultInvalidPointer;
    if (flags & kDebugNodeSphere) DrawWorldSphere(*layer, node_.BoundingSphere());
    if (flags & kDebugViewAxes) {
        layer->SetModelMatrix(world_);
        DrawAxesOverlay(*layer);
    }
    if (flags & kDebugViewFrustum) {
        // The frustum uses the node's full matrix and so shows its scale, unlike the axes above,
        // which are drawn with the scale-free one.
        Matrix4 world;
        node_.GetWorldMatrix(&world);
        layer->SetModelMatrix(world);
        DrawUnlit(*layer, [&] { return DrawFrustumLines(*layer); });
    }
    return ResultOk;
}

// Draws a pyramid in the view's own space, with the eye at the origin and the base at the focal
// length along negative z. The red, green and blue lines meet at the lower left corner and run
// along the base's width, its height and towards the eye.
ResultCode CSCXView::DrawFrustumLines(SCXRenderLayer& layer) {
    // Half the scaled size, as the base is centred on the axis: a width of 800 at scale 1 puts the
    // corners at -400 and 400.
    const float w = width_ * scaleX_ / 2.0f;
    const float h = height_ * scaleY_ / 2.0f;
    const float f = focalLength_;
    const Vector3 eye{0.0f, 0.0f, 0.0f};
    const struct {
        Vector4 color;
        LineRecord line;
    } lines[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, {{w, -h, -f}, {-w, -h, -f}}},
        {{0.0f, 1.0f, 0.0f, 1.0f}, {{-w, -h, -f}, {-w, h, -f}}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {{-w, h, -f}, {w, h, -f}}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {{w, -h, -f}, {w, h, -f}}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {eye, {w, h, -f}}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {eye, {w, -h, -f}}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {eye, {-w, h, -f}}},
        {{0.0f, 0.0f, 1.0f, 1.0f}, {eye, {-w, -h, -f}}},
    };
    for (const auto& line : lines) {
        layer.SetCurrentColor(&line.color.x);
        layer.DrawLines(&line.line);
    }
    return ResultOk;
}

ResultCode CSCXView::PickRay(float x, float y, Vector4* origin, Vector4* direction) {
    UpdateWorld(1);
    Vector3 p;
    const ResultCode converted = WindowToView(x, y, &p);
    if (Failed(converted)) return converted;
    // The direction is not normalized; it reaches from the origin to the converted point. In
    // perspective all rays start at the eye, in orthographic mode each starts at its own point
    // with z 0: with an identity matrix, (3, 2, -10) gives origin (3, 2, 0) and direction (0, 0,
    // -10).
    const Vector4 end = world_.TransformVector4({p.x, p.y, p.z, 1.0f});
    *origin = projectionMode_ == kOrthographic ? world_.TransformVector4({p.x, p.y, 0.0f, 1.0f}) : world_.translation;
    *direction = end.Subtract(*origin);
    origin->w = 1.0f;
    direction->w = 1.0f;
    return ResultOk;
}

ResultCode CSCXView::Pick(float x, float y, ComponentBase** outList) {
    Vector4 origin, direction;
    const ResultCode ray = PickRay(x, y, &origin, &direction);
    // Without a root this returns the success of the ray and leaves outList untouched, which is
    // why PickFirstModel also tests its list for null.
    if (Failed(ray) || !root_) return ray;
    return root_->Pick(origin.x, origin.y, origin.z, origin.w, direction.x, direction.y, direction.z, direction.w,
                       outList);
}

// Writes out only when a hit was found. A pick that meets nothing still succeeds, so the caller
// has to set its pointer to null beforehand.
ResultCode CSCXView::PickFirstModel(float x, float y, NodeInterface** out) {
    if (!out) return ResultInvalidPointer;
    ComponentBase* list = nullptr;
    const ResultCode picked = Pick(x, y, &list);
    if (Failed(picked) || !list) return picked;
    SimpleListInterface* hits = nullptr;
    ResultCode result = list->QueryInterface(&SimpleListInterface::kIid, reinterpret_cast<void**>(&hits));
    ComponentBase* first = nullptr;
    if (Succeeded(result) && hits->GetCount() > 0) result = hits->GetAt(0, &first);
    PickObjectInterface* hit = nullptr;
    if (first) result = first->QueryInterface(&PickObjectInterface::kIid, reinterpret_cast<void**>(&hit));
    if (hit) *out = hit->GetModel();
    // Every step after the list was obtained ends up here, whether it failed or not; pointers
    // never filled are null and skipped, the others go in the reverse order of their acquisition.
    for (ComponentBase* held : {static_cast<ComponentBase*>(hit), first, static_cast<ComponentBase*>(hits), list})
        if (held) held->Release();
    return result;
}

}  // namespace scx
