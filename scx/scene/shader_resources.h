#pragma once
// Palette look-ups the shaders share: a palette of the scene graph, and a texture object by id.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/foundation/scene_graph_interface.h"

namespace scx {

class PaletteInterface;
class TextureObjectInterface;

// True for the failures of a palette look-up that a shader forgives: an empty entry or an index
// beyond the palette.
bool IsMissingEntry(ResultCode result);

// The palette with a reference; ResultNotInitialized without a scene graph.
ResultCode ShaderPalette(SceneGraphInterface* sceneGraph, PaletteId id, PaletteInterface** out);

// The texture object of entry `id`, with a reference.
ResultCode FetchTexture(PaletteInterface& textures, uint32_t id, TextureObjectInterface** out);

}  // namespace scx
