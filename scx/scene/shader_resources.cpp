/*
 * Lets shaders fetch palettes and textures by id, and separates look-up failures they may pass
 * over from those they have to return.
 */
#include "scx/scene/shader_resources.h"

#include "scx/scene/palette.h"
#include "scx/scene/texture_object_interface.h"

namespace scx {

bool IsMissingEntry(ResultCode result) { return result == ResultEmptyEntry || result == ResultOutOfRange; }

ResultCode ShaderPalette(SceneGraphInterface* sceneGraph, PaletteId id, PaletteInterface** out) {
    if (!sceneGraph) return ResultNotInitialized;
    return sceneGraph->GetPalette(id, out);
}

ResultCode FetchTexture(PaletteInterface& textures, uint32_t id, TextureObjectInterface** out) {
    return textures.GetResourcePtr(id, &TextureObjectInterface::kIid, reinterpret_cast<void**>(out));
}

}  // namespace scx
