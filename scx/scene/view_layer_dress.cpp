// What a layer's quad shows: its lit-texture shader, the texture's size and the plane's facing.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/model_node.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/palette_item.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/style.h"
#include "scx/scene/view.h"

namespace scx {
namespace {

// Gives a layer's model node its look and takes it away again. DressLayer makes a lit-texture
// shader, files it in the shader palette, points the node's style at it and sets its texture.
// ReleaseLayerShader follows the path from node to style to shader entry to drop it. Both rely on
// ModelStyle for the lookup, while FaceCamera corrects a matrix for the way the quad's primitive
// lies.
constexpr ComponentGuid kLitTextureShaderInterfaceId = MakeGuid("4DC24121-F027-4AF0-AD97-8CFDF25C3715");
constexpr uint32_t kOrientationBack = 1;
constexpr uint32_t kOrientationStanding = 3;
constexpr float kPi = 3.1415927f;

}  // namespace

// Goes from the node's resource index to the model palette entry, then to its model data and the
// style the node has selected. The model data can be set even when the result is a failure, for
// instance when the node has no style, so callers release whichever pointer is non-null, whatever
// the result.
ResultCode CSCXView::ModelStyle(ModelNodeInterface& node, ModelDataInterface** modelData, StyleInterface** style) {
    *modelData = nullptr;
    *style = nullptr;
    int32_t resourceIndex = -1;
    node.GetResourceIndex(&resourceIndex);
    ModifierInterface* resource = nullptr;
    const ResultCode found = GetPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex), &resource);
    if (Failed(found)) return found;
    *modelData = resource->GetModelData();
    resource->Release();
    if (!*modelData) return ResultNotInitialized;
    int32_t styleIndex = -1;
    node.GetStyleID(&styleIndex);
    return styleIndex == -1 ? ResultCannotFind : (*modelData)->GetStyle(uint32_t(styleIndex), style);
}

// A failed lookup, or an orientation other than the two handled here, leaves `local` as it was.
void CSCXView::FaceCamera(ModelNodeInterface& node, Matrix4* local) {
    int32_t resourceIndex = -1;
    node.GetResourceIndex(&resourceIndex);
    PrimitiveParameterInterface* primitive = nullptr;
    if (Failed(GetPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex), &primitive))) return;
    const uint32_t orientation = primitive->GetOrientation();
    primitive->Release();
    if (orientation == kOrientationBack) local->RotateLocalY(kPi);
    if (orientation == kOrientationStanding) local->RotateLocalX(-kPi / 2.0f);
}

ResultCode CSCXView::DressLayer(uint32_t list, ModelNodeInterface& node, uint32_t texture) {
    SceneGraphInterface* sceneGraph = node_.SceneGraph();
    SceneResourceInterface* shader = nullptr;
    ResultCode result = CreateComponentFromRegistry(&clsid::CSCXShaderLitTexture, &kLitTextureShaderInterfaceId,
                                                    reinterpret_cast<void**>(&shader));
    if (Failed(result)) return result;
    result = shader->Initialize(sceneGraph);
    PaletteInterface* shaders = nullptr;
    uint32_t shaderIndex = 0;
    if (Succeeded(result)) result = sceneGraph->GetPalette(kShaderPalette, &shaders);
    if (Succeeded(result)) {
        // Layers of one list ask for the same name, so unique naming is on for this Add. It goes
        // off again before the result is tested, which covers a failed Add too.
        shaders->UniqueNamesOn();
        result = shaders->Add(list == kOverlays ? "OverlayShader" : "BackdropShader", &shaderIndex);
        shaders->UniqueNamesOff();
        if (Succeeded(result)) result = shaders->SetResourcePtr(shaderIndex, shader);
        shaders->Release();
    }
    // ModelStyle below starts from the resource index, so this has to be set first.
    if (Succeeded(result)) result = node.SetResourceIndex(0);
    ModelDataInterface* modelData = nullptr;
    StyleInterface* style = nullptr;
    if (Succeeded(result) && Succeeded(ModelStyle(node, &modelData, &style))) {
        SCXMeshGroup* meshes = nullptr;
        // Where the model data yields no mesh group, one mesh is assumed, so index 0 still gets
        // the shader.
        const uint32_t meshCount = Succeeded(modelData->GetMeshGroup(&meshes)) && meshes ? meshes->count : 1;
        for (uint32_t mesh = 0; mesh < meshCount && Succeeded(result); ++mesh)
            result = style->SetShaderID(mesh, shaderIndex);
    }
    if (style) style->Release();
    if (modelData) modelData->Release();
    if (Succeeded(result)) result = SetLayerShaderTextures(*shader, texture);
    shader->Release();
    return result;
}

// Mesh 0 speaks for the whole model, because DressLayer gives its meshes the same shader. Palette
// entry 0 is never released here.
void CSCXView::ReleaseLayerShader(ModelNodeInterface& node) {
    ModelDataInterface* modelData = nullptr;
    StyleInterface* style = nullptr;
    uint32_t shaderIndex = 0;
    if (Succeeded(ModelStyle(node, &modelData, &style)) && Succeeded(style->GetShaderID(0, &shaderIndex)) &&
        shaderIndex != 0) {
        PaletteInterface* shaders = nullptr;
        if (Succeeded(node_.SceneGraph()->GetPalette(kShaderPalette, &shaders))) {
            shaders->ReleaseEntry(shaderIndex);
            shaders->Release();
        }
    }
    if (style) style->Release();
    if (modelData) modelData->Release();
}

}  // namespace scx
