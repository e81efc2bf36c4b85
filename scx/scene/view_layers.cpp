// The view's overlay and backdrop layers: a record, a model node under the list's group and a
// lit-texture shader per layer, kept in step; their placement on the render target and drawing.

#include <cmath>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/memory.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/model_node.h"
#include "scx/scene/palette.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/view.h"
#include "scx/scene/view_layer_record.h"

namespace scx {
namespace {

// Keeps each overlay or backdrop as a pair, a LayerRecord with its settings and a model node under
// the list's group, and turns the pair into a drawn quad. Both chains must run in the same order,
// because FindLayer takes the same number of steps along each, so adding and removing touch both.
// The setters here change the record through ChangeLayer, which has PlaceLayer rebuild the node's
// matrix. DrawLayerList then draws the nodes in chain order under an orthographic projection.
constexpr ComponentGuid kCornerAddressingLayerA = MakeGuid("1E177393-F633-42C0-A9CE-8C9A320DDBBE");
constexpr ComponentGuid kCornerAddressingLayerB = MakeGuid("8B65E604-2B83-464F-8CBA-059834438D2C");
// The quads lie at focal distance, in the middle of a clip range two units deep: focal length 100
// gives 99 to 101.
constexpr float kLayerDepthMargin = 1.0f;

// The reference that a successful query adds is given back at once, as just the yes or no is
// wanted.
bool AnswersInterface(ComponentBase& component, const ComponentGuid& id) {
    void* face = nullptr;
    if (Failed(component.QueryInterface(&id, &face)) || !face) return false;
    static_cast<ComponentBase*>(face)->Release();
    return true;
}

}  // namespace

// Frees the records alone and does nothing to the model nodes or their palette entries. `next` has
// to be read before its record is freed.
void FreeLayerRecords(LayerRecord** head) {
    while (*head) {
        LayerRecord* next = (*head)->next;
        MemFree(*head);
        *head = next;
    }
}

// Runs `change` on the record, then rebuilds the node's matrix. The new values stay in the record
// even if PlaceLayer fails, and that failure is what the caller gets.
template <typename Change>
ResultCode CSCXView::ChangeLayer(uint32_t list, uint32_t position, Change change) {
    FoundLayer layer;
    const ResultCode found = FindLayer(list, position, &layer);
    if (Failed(found)) return found;
    change(*layer.record);
    return PlaceLayer(list, position);
}

template <typename Read>
ResultCode CSCXView::ReadLayer(uint32_t list, uint32_t position, float* out, Read read) {
    if (!out) return ResultInvalidPointer;
    FoundLayer layer;
    const ResultCode found = FindLayer(list, position, &layer);
    if (Failed(found)) return found;
    *out = read(*layer.record);
    return ResultOk;
}

// The group's child count is the number of layers, with no separate counter to keep in step. The
// list number is checked first because it indexes groups_.
ResultCode CSCXView::GetLayerCount(uint32_t list, uint32_t* out) {
    if (list > kBackdrops || !groups_[list] || !out) return ResultInvalidPointer;
    return groups_[list]->GetChildCount(0, out);
}

// Positions start at 1, so position 3 takes two steps along the records and two along the
// siblings. `out` is written only when both chains reach that far and the child is a model node.
ResultCode CSCXView::FindLayer(uint32_t list, uint32_t position, FoundLayer* out) {
    uint32_t count = 0;
    const ResultCode counted = GetLayerCount(list, &count);
    if (Failed(counted)) return counted;
    if (count < 1 || position < 1 || position > count) return ResultLayerOutOfRange;
    LayerRecord* record = layerHeads_[list];
    for (uint32_t i = 1; i < position && record; ++i) record = record->next;
    NodeInterface* child = nullptr;
    groups_[list]->GetFirstChild(&child);
    for (uint32_t i = 1; i < position && child; ++i) child->GetNextSibling(&child);
    if (!record || !child) return ResultCannotFind;
    ModelNodeInterface* model = nullptr;
    const ResultCode asked = child->QueryInterface(&ModelNodeInterface::kIid, reinterpret_cast<void**>(&model));
    if (Failed(asked)) return asked;
    model->Release();  // the group holds the node
    out->record = record;
    out->node = model;
    return ResultOk;
}

ResultCode CSCXView::AddLayer(uint32_t list, uint32_t position, uint32_t texture, float x, float y, float rotation,
                              uint32_t, uint32_t, uint32_t, uint32_t) {
    uint32_t count = 0;
    ResultCode result = GetLayerCount(list, &count);
    if (Failed(result)) return result;
    // Position 0 of a non-empty list is refused before anything is made.
    if (position == 0 && count > 0) return ResultLayerOutOfRange;
    ModelNodeInterface* node = nullptr;
    uint32_t nodeIndex = 0;
    result = MakeLayerNode(list, &node, &nodeIndex);
    if (Failed(result)) return result;
    LayerRecord* record = static_cast<LayerRecord*>(MemAlloc(sizeof(LayerRecord)));
    if (!record) {
        ReleaseLayerNode(node, nodeIndex);
        return ResultOutOfMemory;
    }
    *record = {x, y, 0.0f, 0.0f, 0.0f, 1.0f, 100.0f, nodeIndex, nullptr, nullptr};
    LinkLayer(list, position, count, record, node);
    node->Release();  // the group's chain holds it now
    // The position the layer really gets: with 3 layers, a request for 9 becomes 4 and a request
    // for 2 stays 2. Position 0 in an empty list becomes 1.
    const uint32_t placedAt = position == 0 || position > count ? count + 1 : position;
    // Dressing comes before placing because PlaceLayer takes the quad's size from the texture set
    // here. The layer is already linked, so it stays in the list if one of these steps fails.
    result = DressLayer(list, *node, texture);
    if (Succeeded(result)) result = SetLayerPosition(list, placedAt, x, y);
    if (Succeeded(result)) result = SetLayerRotation(list, placedAt, rotation);
    return result;
}

// On success the caller owns the reference in `out`, and `outIndex` is the palette entry to give
// up when the layer goes. On failure the node is released and `out` cleared.
ResultCode CSCXView::MakeLayerNode(uint32_t list, ModelNodeInterface** out, uint32_t* outIndex) {
    SceneGraphInterface* sceneGraph = node_.SceneGraph();
    PaletteInterface* nodes = nullptr;
    ResultCode result = sceneGraph ? sceneGraph->GetPalette(kNodePalette, &nodes) : ResultNotInitialized;
    if (Failed(result)) return result;
    result = CreateComponent(clsid::CSCXModel, out);
    if (Succeeded(result)) result = (*out)->Initialize(sceneGraph);
    if (Succeeded(result)) {
        nodes->UniqueNamesOn();
        result = nodes->Add(list == kOverlays ? "Overlay" : "Backdrop", outIndex);
        nodes->UniqueNamesOff();
    }
    if (Succeeded(result)) result = nodes->SetResourcePtr(*outIndex, *out);
    nodes->Release();
    if (Failed(result)) ReleaseAndClear(*out);
    return result;
}

// Gives up two holds, the palette entry and the caller's own reference, so the caller must not use
// `node` afterwards.
void CSCXView::ReleaseLayerNode(ModelNodeInterface* node, uint32_t nodeIndex) {
    PaletteInterface* nodes = nullptr;
    if (Succeeded(node_.SceneGraph()->GetPalette(kNodePalette, &nodes))) {
        nodes->ReleaseEntry(nodeIndex);
        nodes->Release();
    }
    node->Release();
}

// `count` is the number of layers before this one is linked. Inserting at 2 into A, B, C gives A,
// new, B, C, so the layers from that position on move up by one.
void CSCXView::LinkLayer(uint32_t list, uint32_t position, uint32_t count, LayerRecord* record,
                         ModelNodeInterface* node) {
    NodeInterface* group = groups_[list];
    node->SetParentLink(group);
    if (count == 0) {
        layerHeads_[list] = record;
        group->SetFirstChild(node);
        return;
    }
    FoundLayer at;
    if (position >= 1 && position <= count && Succeeded(FindLayer(list, position, &at))) {
        record->next = at.record;
        // Has to be read before at.record->previous is overwritten below, or the link to the
        // earlier record would be lost.
        record->previous = at.record->previous;
        if (record->previous) record->previous->next = record;
        else layerHeads_[list] = record;
        at.record->previous = record;
        // The same insertion on the node chain. `before` stays null when the new node goes in
        // front of the first child, and the group then has to point at the new node.
        NodeInterface* before = nullptr;
        at.node->GetPreviousSibling(&before);
        node->SetNextSibling(at.node);
        node->SetPreviousSibling(before);
        at.node->SetPreviousSibling(node);
        if (before) before->SetNextSibling(node);
        else group->SetFirstChild(node);
        return;
    }
    // A position past the end leads here, and the new layer follows the current last one in both
    // chains.
    FoundLayer last;
    FindLayer(list, count, &last);
    last.record->next = record;
    record->previous = last.record;
    node->SetPreviousSibling(last.node);
    last.node->SetNextSibling(node);
}

ResultCode CSCXView::AppendLayer(uint32_t list, uint32_t texture, float x, float y, float rotation, uint32_t a,
                                 uint32_t b, uint32_t c, uint32_t d) {
    uint32_t count = 0;
    const ResultCode counted = GetLayerCount(list, &count);
    if (Failed(counted)) return counted;
    // One past the end is the position AddLayer takes as an append, and in an empty list it is 1.
    return AddLayer(list, count + 1, texture, x, y, rotation, a, b, c, d);
}

ResultCode CSCXView::GetLayerPosition(uint32_t list, uint32_t position, float* x, float* y) {
    if (!x || !y) return ResultInvalidPointer;
    const ResultCode found = ReadLayer(list, position, x, [](const LayerRecord& record) { return record.x; });
    if (Failed(found)) return found;
    return ReadLayer(list, position, y, [](const LayerRecord& record) { return record.y; });
}

ResultCode CSCXView::SetLayerPosition(uint32_t list, uint32_t position, float x, float y) {
    return ChangeLayer(list, position, [&](LayerRecord& record) {
        record.x = x;
        record.y = y;
    });
}

ResultCode CSCXView::GetLayerScale(uint32_t list, uint32_t position, float* scale) {
    return ReadLayer(list, position, scale, [](const LayerRecord& record) { return record.scale; });
}

ResultCode CSCXView::SetLayerScale(uint32_t list, uint32_t position, float scale) {
    return ChangeLayer(list, position, [&](LayerRecord& record) { record.scale = scale; });
}

ResultCode CSCXView::GetLayerRotation(uint32_t list, uint32_t position, float* degrees) {
    return ReadLayer(list, position, degrees, [](const LayerRecord& record) { return record.rotation; });
}

ResultCode CSCXView::SetLayerRotation(uint32_t list, uint32_t position, float degrees) {
    return ChangeLayer(list, position, [&](LayerRecord& record) { record.rotation = degrees; });
}

ResultCode CSCXView::GetLayerRegistration(uint32_t list, uint32_t position, float* x, float* y) {
    if (!x || !y) return ResultInvalidPointer;
    const ResultCode found = ReadLayer(list, position, x, [](const LayerRecord& record) { return record.registrationX; });
    if (Failed(found)) return found;
    return ReadLayer(list, position, y, [](const LayerRecord& record) { return record.registrationY; });
}

ResultCode CSCXView::SetLayerRegistration(uint32_t list, uint32_t position, float x, float y) {
    return ChangeLayer(list, position, [&](LayerRecord& record) {
        record.registrationX = x;
        record.registrationY = y;
    });
}

ResultCode CSCXView::ReservedLayerGet(uint32_t list, uint32_t position, uint32_t) {
    FoundLayer layer;
    return FindLayer(list, position, &layer);
}

ResultCode CSCXView::ReservedLayerSet(uint32_t list, uint32_t position, uint32_t) {
    FoundLayer layer;
    return FindLayer(list, position, &layer);
}

ResultCode CSCXView::GetLayerBlend(uint32_t list, uint32_t position, float* percent) {
    return ReadLayer(list, position, percent, [](const LayerRecord& record) { return record.blend; });
}

ResultCode CSCXView::SetLayerBlend(uint32_t list, uint32_t position, float percent) {
    return ChangeLayer(list, position, [&](LayerRecord& record) { record.blend = percent; });
}

// Later layers move down one position but need no new placement, since a quad's matrix depends on
// its record and texture and not on its place in the list.
ResultCode CSCXView::RemoveLayer(uint32_t list, uint32_t position) {
    FoundLayer layer;
    const ResultCode found = FindLayer(list, position, &layer);
    if (Failed(found)) return found;
    // The shader is reached through the node's style, so it goes first, while the node is still in
    // place.
    ReleaseLayerShader(*layer.node);
    LayerRecord* record = layer.record;
    if (record->previous) record->previous->next = record->next;
    else layerHeads_[list] = record->next;
    if (record->next) record->next->previous = record->previous;
    // Copied out because the record is freed before the index is used.
    const uint32_t nodeIndex = record->nodeIndex;
    MemFree(record);
    // Holds the node through Detach. ReleaseLayerNode gives this reference back.
    layer.node->AddRef();
    layer.node->Detach();
    ReleaseLayerNode(layer.node, nodeIndex);
    return ResultOk;
}

// The first failure becomes the answer, but the remaining layers are still placed. A list whose
// count cannot be read is skipped without an error.
ResultCode CSCXView::PlaceAllLayers() {
    ResultCode result = ResultOk;
    for (uint32_t list : {kOverlays, kBackdrops}) {
        uint32_t count = 0;
        if (Failed(GetLayerCount(list, &count))) continue;
        for (uint32_t position = 1; position <= count; ++position) {
            const ResultCode placed = PlaceLayer(list, position);
            if (Succeeded(result)) result = placed;
        }
    }
    return result;
}

// Turns pixels counted from the top-left corner, y down, into view units from the centre, y up.
// Take a 200 by 100 texture at (0, 0) on an 800 by 600 target, with scales of 1 and no
// registration: its centre is at (-300, 250) in pixels. A 400 by 300 view halves that to (-150,
// 125), with a quad of 100 by 50.
ResultCode CSCXView::PlaceLayer(uint32_t list, uint32_t position) {
    FoundLayer layer;
    const ResultCode found = FindLayer(list, position, &layer);
    if (Failed(found)) return found;
    const LayerRecord& r = *layer.record;
    ModelDataInterface* modelData = nullptr;
    float textureWidth = 1.0f, textureHeight = 1.0f;
    // A failed lookup does not stop the placement. The quad is placed with the size that was
    // filled in, and the failure is returned at the end.
    const ResultCode sized = LayerTextureSize(*layer.node, &modelData, &textureWidth, &textureHeight);
    // View units per pixel across and down. The render size must not be zero here.
    const float wf = width_ * scaleX_ / renderWidth_;
    const float hf = height_ * scaleY_ / renderHeight_;
    // Registration shifts the quad left and up by that many pixels and is not multiplied by the
    // layer's scale. At scale 1, a registration of (100, 50) puts the centre of a 200 by 100
    // texture on x, y.
    const float cx = r.x - renderWidth_ / 2.0f + textureWidth * r.scale / 2.0f - r.registrationX;
    const float cy = renderHeight_ / 2.0f - r.y - textureHeight * r.scale / 2.0f + r.registrationY;
    Matrix4 local;
    local.TranslateLocalVector({cx * wf, cy * hf, 0.0f});
    local.RotateLocalZ(-r.rotation * kDegreesToRadians);
    const float sx = textureWidth * r.scale * wf;
    const float sy = textureHeight * r.scale * hf;
    // Lengthening the x and y axes stretches the quad along its own sides, whatever its rotation.
    // The z axis keeps its length, as the quad is flat.
    for (int row = 0; row < 3; ++row) {
        local.xAxis[row] *= sx;
        local.yAxis[row] *= sy;
    }
    FaceCamera(*layer.node, &local);
    layer.node->SetLocalMatrix(&local);
    // The model data came from LayerTextureSize with a reference, which ends here.
    if (modelData) {
        layer.node->ComputeModelSphere(modelData);
        modelData->Release();
    }
    return sized;
}

// The orthographic height is the same height_ * scaleY_ that PlaceLayer maps the render height to,
// so the quads come out at their pixel positions. The projection, clip range, fog and depth-test
// settings are not put back on return, so later drawing through this layer has to set its own.
ResultCode CSCXView::DrawLayerList(uint32_t list, SCXRenderLayer& layer) {
    NodeInterface* group = list <= kBackdrops ? groups_[list] : nullptr;
    if (!group) return ResultOk;
    const float focal = focalLength_;
    ResultCode result = layer.SetOrthoHeight(height_ * scaleY_);
    if (Succeeded(result)) result = layer.SetProjectionMode(kOrthographic);
    if (Succeeded(result)) result = layer.Disable(kCapabilityFog, 0);
    if (Succeeded(result)) result = layer.SetClipNear(focal - kLayerDepthMargin);
    if (Succeeded(result)) result = layer.SetClipFar(focal + kLayerDepthMargin);
    // The quads share one depth, so drawing order decides what shows: a later layer covers an
    // earlier one where they overlap.
    if (Succeeded(result)) result = layer.Disable(kCapabilityDepthTest, 0);
    if (Failed(result)) return result;
    const bool cornerAddressing =
        AnswersInterface(layer, kCornerAddressingLayerA) || AnswersInterface(layer, kCornerAddressingLayerB);
    Matrix4 viewMatrix;
    // The view moves back by the focal length, which puts quads at z = 0 in the middle of the clip
    // range. A render layer that answers either id also gets a shift of half a unit in x and y.
    viewMatrix.translation = {cornerAddressing ? -0.5f : 0.0f, cornerAddressing ? 0.5f : 0.0f, -focal, 1.0f};
    result = layer.SetViewMatrix(viewMatrix);
    if (Failed(result)) return result;
    NodeInterface* child = nullptr;
    group->GetFirstChild(&child);
    for (uint32_t position = 1; child; ++position) {
        FoundLayer found;
        // One material serves the whole list, so its opacity is set anew just before each child
        // draws: a blend of 25 percent gives 0.25. A child whose record is not found is still
        // drawn, with the material as it stands.
        if (Succeeded(FindLayer(list, position, &found)) && layerMaterial_) {
            layerMaterial_->SetOpacity(found.record->blend * 0.01f);
            layerMaterial_->SetReflectivity(0.0f);
        }
        result = child->DrawDebug(&layer, 0, nullptr, this);
        if (Failed(result)) return result;
        child->GetNextSibling(&child);
    }
    return ResultOk;
}

}  // namespace scx
