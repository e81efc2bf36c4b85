// The texture a layer's lit-texture shader shows on its Base channel.

#include "scx/scene/style.h"
#include "scx/scene/view.h"

namespace scx {

// The lit-texture shader's channels come with the shader component.
ResultCode CSCXView::SetLayerShaderTextures(SceneResourceInterface&, uint32_t) { return ResultUnsupported; }

ResultCode CSCXView::LayerTextureSize(ModelNodeInterface& node, ModelDataInterface** modelData, float* width,
                                      float* height) {
    StyleInterface* style = nullptr;
    const ResultCode found = LayerStyle(node, modelData, &style);
    if (style) style->Release();
    *width = 1.0f;
    *height = 1.0f;
    return Failed(found) ? found : ResultUnsupported;
}

ResultCode CSCXView::GetLayerTexture(uint32_t list, uint32_t position, uint32_t* texture) {
    if (!texture) return ResultInvalidPointer;
    return ReservedLayerGet(list, position, 0);
}

ResultCode CSCXView::SetLayerTexture(uint32_t list, uint32_t position, uint32_t) {
    return ReservedLayerSet(list, position, 0);
}

}  // namespace scx
