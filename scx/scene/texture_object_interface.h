#pragma once
// The interface of a texture object: the texture resource of the texture palette, linked to one image
// source that owns its pixels and encoded blocks, and uploaded to render layers.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class SCXRenderLayer;
class SceneGraphInterface;

class TextureObjectInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("469B3E33-E79A-42EB-8455-87BCE55CF1F8");

    // Releases the source.
    virtual ResultCode ClearSources() = 0;
    // Both answer 1: an object links one source.
    virtual ResultCode GetMaxSources(uint32_t* out) = 0;
    virtual ResultCode GetSourceCapacity(uint32_t* out) = 0;
    // 1 when a source is linked, else 0.
    virtual ResultCode GetSourceCount(uint32_t* out) = 0;
    // Links the source with a reference. ResultTextureBadSourceIndex for an index other than 0,
    // ResultTextureNoSource for null, ResultTextureSourceSet when one is linked.
    virtual ResultCode SetSource(uint32_t index, ComponentBase* source) = 0;
    // The source with a reference. ResultTextureBadSourceIndex, ResultTextureNullArgument for a null
    // out, ResultTextureSourceMissing without a source.
    virtual ResultCode GetSource(uint32_t index, ComponentBase** out) = 0;
    // Uploads the image to the layer when needed and binds it on texture unit `unit` (0 to 7).
    virtual ResultCode Upload(SCXRenderLayer* layer, uint32_t unit) = 0;
    // Deletes the texture from every layer when `layer` knows it.
    virtual ResultCode ReleaseUpload(SCXRenderLayer* layer) = 0;
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;

protected:
    ~TextureObjectInterface() = default;
};

}  // namespace scx
