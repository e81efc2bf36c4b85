// How a model node finds its style: by name in its model data's style palette, made when missing.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/model_node.h"
#include "scx/scene/palette_item.h"
#include "scx/scene/style.h"

namespace scx {
namespace {

// Also stands for no model resource where BindStyle tests oldIndex and newIndex.
constexpr int32_t kNoStyle = -1;

uint32_t MeshCount(ModelDataInterface& modelData) {
    SCXMeshGroup* group = nullptr;
    return Succeeded(modelData.GetMeshGroup(&group)) && group ? group->count : 0;
}

// A style for `meshCount` meshes whose shaders are `oldStyle`'s for its first `oldMeshCount`
// meshes and 0 for the rest.
ResultCode MakeStyle(SceneGraphInterface* sceneGraph, uint32_t meshCount, StyleInterface* oldStyle,
                     uint32_t oldMeshCount, StyleInterface** out) {
    ResultCode result = CreateComponent(clsid::CSCXStyle, out);
    if (Succeeded(result)) result = (*out)->Initialize(meshCount, sceneGraph);
    // With 2 old meshes and 3 new ones, meshes 0 and 1 copy their shaders and mesh 2 gets 0. The
    // first failure ends the loop, and the partly filled style is released below so the caller
    // never gets it.
    for (uint32_t i = 0; Succeeded(result) && i < meshCount; ++i) {
        uint32_t shader = 0;
        if (oldStyle && i < oldMeshCount) result = oldStyle->GetShaderID(i, &shader);
        if (Succeeded(result)) result = (*out)->SetShaderID(i, shader);
    }
    if (Failed(result)) ReleaseAndClear(*out);
    return result;
}

}  // namespace

ResultCode CSCXModel::GetStyleID(int32_t* out) {
    if (!out) return ResultInvalidPointer;
    // Binding is put off until the index is asked for. As no style is bound at this point,
    // BindStyle has no old one to copy from, and a style made here starts with shader 0 for each
    // mesh. ResultOk can still come with -1 when nothing could be bound.
    if (styleIndex_ == kNoStyle) BindStyle(resourceIndex_, resourceIndex_);
    *out = styleIndex_;
    return ResultOk;
}

ResultCode CSCXModel::SetStyleID(int32_t index) {
    // Dropped first so that a failure below leaves no style bound; the next GetStyleID then tries
    // to bind by styleName_.
    styleIndex_ = kNoStyle;
    if (!node_.SceneGraph()) return ResultNotInitialized;
    ModelDataInterface* modelData = nullptr;
    if (Failed(GetModelData(resourceIndex_, &modelData))) return ResultOk;
    PaletteInterface* styles = nullptr;
    ResultCode result = modelData->GetStylePalette(&styles);
    modelData->Release();
    if (Failed(result)) return result;
    result = styles->GetName(uint32_t(index), &styleName_);
    styles->Release();
    if (Succeeded(result)) styleIndex_ = index;
    return result;
}

ResultCode CSCXModel::GetStyleName(TextString* out) {
    if (!out) return ResultInvalidPointer;
    if (styleName_.IsEmpty()) BindStyle(resourceIndex_, resourceIndex_);
    return out->AssignCopy(styleName_);
}

ResultCode CSCXModel::SetStyleName(const TextString* name) {
    if (!name) return ResultInvalidPointer;
    if (styleName_.Equals(name) == 1) return ResultOk;
    const ResultCode stored = styleName_.AssignCopy(*name);
    if (Failed(stored)) return stored;
    // styleIndex_ still refers to the style of the former name, so if the palette lacks the new
    // name, the style made for it inherits those shaders. An empty name falls back to the node's.
    return BindStyle(resourceIndex_, resourceIndex_);
}

// Needs a scene graph, which BindStyle checks first. An empty node name counts as failure, because
// styles are found by name.
bool CSCXModel::TakeNodeName() {
    PaletteInterface* nodes = nullptr;
    if (Failed(node_.SceneGraph()->GetPalette(kNodePalette, &nodes))) return false;
    uint32_t index = 0;
    ResultCode result = nodes->FindByResourcePtr(static_cast<ModelNodeInterface*>(this), &index);
    if (Succeeded(result)) result = nodes->GetName(index, &styleName_);
    nodes->Release();
    return Succeeded(result) && !styleName_.IsEmpty();
}

ResultCode CSCXModel::BindStyle(int32_t oldIndex, int32_t newIndex) {
    SceneGraphInterface* sceneGraph = node_.SceneGraph();
    if (!sceneGraph || (styleName_.IsEmpty() && !TakeNodeName())) {
        styleIndex_ = kNoStyle;
        return ResultOk;
    }
    StyleInterface* oldStyle = nullptr;
    uint32_t oldMeshCount = 0;
    ModelDataInterface* modelData = nullptr;
    // A style index has meaning only in the palette of its own model data, so the old style is
    // fetched through oldIndex before styleIndex_ is reset.
    if (oldIndex != kNoStyle && styleIndex_ != kNoStyle && Succeeded(GetModelData(oldIndex, &modelData))) {
        if (Succeeded(modelData->GetStyle(uint32_t(styleIndex_), &oldStyle))) oldMeshCount = MeshCount(*modelData);
        ReleaseAndClear(modelData);
    }
    styleIndex_ = kNoStyle;
    if (newIndex != kNoStyle && Succeeded(GetModelData(newIndex, &modelData))) {
        styleIndex_ = FindOrMakeStyle(*modelData, oldStyle, oldMeshCount);
        modelData->Release();
    }
    // Held until now because FindOrMakeStyle may copy its shaders.
    ReleaseAndClear(oldStyle);
    return ResultOk;
}

int32_t CSCXModel::FindOrMakeStyle(ModelDataInterface& modelData, StyleInterface* oldStyle, uint32_t oldMeshCount) {
    PaletteInterface* styles = nullptr;
    if (Failed(modelData.GetStylePalette(&styles))) return kNoStyle;
    uint32_t index = 0;
    int32_t found = kNoStyle;
    // A style already under this name is used as it is, with its own shaders; oldStyle matters
    // only when one has to be made.
    if (Succeeded(styles->Find(&styleName_, &index))) {
        found = int32_t(index);
    } else if (const uint32_t meshCount = MeshCount(modelData); meshCount > 0) {
        StyleInterface* style = nullptr;
        if (Succeeded(MakeStyle(node_.SceneGraph(), meshCount, oldStyle, oldMeshCount, &style))) {
            if (Succeeded(styles->Add(&styleName_, &index))) {
                if (Succeeded(styles->SetResourcePtr(index, style))) {
                    found = int32_t(index);
                } else {
                    styles->ReleaseEntry(index);  // no named entry without its style
                }
            }
            // Gives up the reference from MakeStyle, whether or not the palette took the style.
            style->Release();
        }
    }
    styles->Release();
    return found;
}

}  // namespace scx
