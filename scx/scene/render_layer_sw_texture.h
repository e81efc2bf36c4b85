#pragma once
// The software render layer's texture record.

#include "scx/scene/render_layer_sw.h"

namespace scx {

// What the layer keeps of a texture: its name in the context and the levels loaded into it.
class CSCXRenderLayerSW::Texture final : public TextureRecord {
public:
    GLuint name = 0;
    uint32_t loadedLevels = 0;  // bit n: level n

    bool Loaded() const { return (loadedLevels & 1) != 0; }
    // The last of the levels loaded one after the other from 0.
    GLint HighestLevel() const {
        GLint level = 0;
        while (level < 31 && (loadedLevels >> (level + 1)) & 1) ++level;
        return level;
    }
};

}  // namespace scx
