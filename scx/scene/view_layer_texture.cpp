// The texture a layer's lit-texture shader shows on its Base channel, and its size in pixels.

#include "scx/scene/palette_item.h"
#include "scx/scene/property_table.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/view.h"

namespace scx {
namespace {

// The size properties of a texture's image source.
constexpr const char* kSizeProperties[2] = {"originalwidth", "originalheight"};

// Reads "originalwidth" and "originalheight" of the texture's first image source into `size`
// (left as they are where missing).
ResultCode ReadTextureSize(SceneGraphInterface* sceneGraph, uint32_t texture, float size[2]) {
    TextureObjectInterface* object = nullptr;
    ResultCode result = GetPaletteItem(sceneGraph, kTexturePalette, texture, &object);
    if (Failed(result)) return result;
    ComponentBase* source = nullptr;
    result = object->GetSource(0, &source);
    object->Release();
    // A texture without an image source returns GetSource's own success, with `size` untouched.
    if (Failed(result) || !source) return result;
    PropertyListInterface* properties = nullptr;
    result = source->QueryInterface(&PropertyListInterface::kIid, reinterpret_cast<void**>(&properties));
    source->Release();
    if (Failed(result)) return result;
    // A key that is still 0 after the lookup is skipped, so a missing name keeps that side's
    // earlier value while the other side is read.
    uint32_t keys[2] = {};
    properties->GetKeysByName(kSizeProperties, 2, keys);
    for (int i = 0; i < 2; ++i) {
        uint32_t value = 0;
        if (keys[i] && Succeeded(properties->GetProperty(keys[i], sizeof(value), &value))) size[i] = float(value);
    }
    properties->Release();
    return ResultOk;
}

}  // namespace

// Follows the node's style and its shader id to the palette entry, asking for mesh 0 because
// DressLayer gives the meshes one shader. A shader handed out carries a reference that the caller
// releases.
ResultCode CSCXView::LayerShader(ModelNodeInterface& node, LitTextureShaderInterface** out) {
    *out = nullptr;
    ModelDataInterface* modelData = nullptr;
    StyleInterface* style = nullptr;
    ResultCode result = ModelStyle(node, &modelData, &style);
    uint32_t shaderIndex = 0;
    if (Succeeded(result)) result = style->GetShaderID(0, &shaderIndex);
    if (Succeeded(result)) result = GetPaletteItem(node_.SceneGraph(), kShaderPalette, shaderIndex, out);
    if (style) style->Release();
    if (modelData) modelData->Release();
    return result;
}

// The material index is the same for each layer's shader, so it is the texture on the base channel
// that tells layers apart here.
ResultCode CSCXView::SetLayerShaderTextures(SceneResourceInterface& shader, uint32_t texture) {
    LitTextureShaderInterface* lit = nullptr;
    ResultCode result = shader.QueryInterface(&LitTextureShaderInterface::kIid, reinterpret_cast<void**>(&lit));
    if (Failed(result)) return result;
    result = lit->SetMaterialId(layerMaterialIndex_);
    if (Succeeded(result)) result = lit->SetTextureId(kChannelBase, texture);
    if (Succeeded(result)) result = lit->SetTextureMode(kChannelBase, 0);
    lit->Release();
    return result;
}

// Writes width and height on success and failure alike: 1 by 1 when the shader or texture cannot
// be reached, and 256 by 1 for a texture that has only an "originalwidth" of 256. A non-null
// `modelData` is the caller's to release, also after a failure.
ResultCode CSCXView::LayerTextureSize(ModelNodeInterface& node, ModelDataInterface** modelData, float* width,
                                      float* height) {
    float size[2] = {1.0f, 1.0f};
    StyleInterface* style = nullptr;
    // This first walk is for the model data. The style is dropped again, and LayerShader looks it
    // up for itself.
    ResultCode result = ModelStyle(node, modelData, &style);
    if (style) style->Release();
    LitTextureShaderInterface* shader = nullptr;
    if (Succeeded(result)) result = LayerShader(node, &shader);
    uint32_t texture = 0;
    if (Succeeded(result)) result = shader->GetTextureId(kChannelBase, &texture);
    if (shader) shader->Release();
    if (Succeeded(result)) result = ReadTextureSize(node_.SceneGraph(), texture, size);
    *width = size[0];
    *height = size[1];
    return result;
}

// The layer's record holds no texture id, so the answer is read back from the shader. `texture` is
// not written when the layer or its shader cannot be found.
ResultCode CSCXView::GetLayerTexture(uint32_t list, uint32_t position, uint32_t* texture) {
    if (!texture) return ResultInvalidPointer;
    FoundLayer layer;
    ResultCode result = FindLayer(list, position, &layer);
    LitTextureShaderInterface* shader = nullptr;
    if (Succeeded(result)) result = LayerShader(*layer.node, &shader);
    if (Succeeded(result)) result = shader->GetTextureId(kChannelBase, texture);
    if (shader) shader->Release();
    return result;
}

ResultCode CSCXView::SetLayerTexture(uint32_t list, uint32_t position, uint32_t texture) {
    FoundLayer layer;
    ResultCode result = FindLayer(list, position, &layer);
    LitTextureShaderInterface* shader = nullptr;
    if (Succeeded(result)) result = LayerShader(*layer.node, &shader);
    if (Succeeded(result)) result = shader->SetTextureId(kChannelBase, texture);
    if (shader) shader->Release();
    // The quad takes its size from the texture, so a new texture needs a new matrix: going from 64
    // to 128 pixels wide doubles the quad's width at the same scale.
    return Succeeded(result) ? PlaceLayer(list, position) : result;
}

}  // namespace scx
