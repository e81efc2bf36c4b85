#pragma once
// CSCXTextureObject: the texture resource of the texture palette. It carries the texture's settings
// as named properties, links one image source (a managed texture) and uploads its image to render
// layers.

#include <cstdint>

#include "scx/foundation/scene_resource.h"
#include "scx/scene/pending_textures.h"
#include "scx/scene/property_table.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/texture_source_interfaces.h"

namespace scx {

class CSCXTextureObject final
    : public Component<CSCXTextureObject, TextureObjectInterface, ImageSourceInterface,
                       WithStampBase<SceneResourceInterface>, PropertyListInterface>,
      public TextureUsage {
public:
    static constexpr uint32_t kPriority = 1024;

    CSCXTextureObject();
    ~CSCXTextureObject();

    ResultCode ClearSources() override;
    ResultCode GetMaxSources(uint32_t* out) override;
    ResultCode GetSourceCapacity(uint32_t* out) override { return GetMaxSources(out); }
    ResultCode GetSourceCount(uint32_t* out) override;
    ResultCode SetSource(uint32_t index, ComponentBase* source) override;
    ResultCode GetSource(uint32_t index, ComponentBase** out) override;
    // Fetches and uploads the image when the layer needs it, then binds the texture on the unit:
    // ResultOutOfRange for a unit above 7, ResultTextureNotUploaded when the layer lacks it.
    ResultCode Upload(SCXRenderLayer* layer, uint32_t unit) override;
    ResultCode ReleaseUpload(SCXRenderLayer* layer) override;
    ResultCode GetSceneGraph(SceneGraphInterface** out) override;

    ResultCode GetImage(uint32_t* width, uint32_t* height, uint32_t* format, TextureMapInterface** map,
                        SCXRenderLayer* layer) override;
    // NeedsUpload: 1 when the layer lacks the texture, else whether it changed since it was fetched.
    uint32_t NeedsUpdate(SCXRenderLayer* layer) override;

    ResultCode GetProperty(uint32_t key, uint32_t size, void* destination) override;
    ResultCode SetProperty(uint32_t key, uint32_t size, const void* source) override;
    ResultCode GetPropertyKind(uint32_t key, uint32_t* out) override;
    ResultCode GetKeysByName(const char* const* names, uint32_t count, uint32_t* keys) override;
    ResultCode GetPropertyName(uint32_t index, const char** out) override;
    ResultCode GetPropertySize(uint32_t key, uint32_t* out) override;
    ResultCode GetPropertyCount(uint32_t* out) override;

    uint32_t RenderHandle() const override { return renderHandle_; }

    void* ExtraFace(const ComponentGuid& id);

private:
    bool LayerKnowsTexture(SCXRenderLayer* layer) const;
    void Dirty();
    void ForgetRenderHandle();
    ResultCode UploadImage(SCXRenderLayer* layer);
    ResultCode FetchImage(SCXRenderLayer* layer, uint32_t* width, uint32_t* height, TextureMapInterface** map,
                          uint8_t** pixels);
    ResultCode CreateInLayer(SCXRenderLayer* layer, const uint8_t* pixels, uint32_t width, uint32_t height);
    ResultCode LoadLevels(SCXRenderLayer* layer, const uint8_t* pixels, uint32_t width, uint32_t height, bool update);
    void DropDecodedPixels(TextureMapInterface* map);
    uint32_t SourceLayout() const;

    uint32_t renderHandle_ = 0;
    ComponentBase* source_ = nullptr;
    ImageSourceInterface* sourceImage_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t format_ = 4;
    uint32_t animated_ = 0;
    uint8_t hostSource_ = 1;
    char* memberId_ = nullptr;
    uint8_t renderFormat_ = 0;
    uint32_t keepDecompressed_ = 0;
    uint32_t dirty_ = 0;
    uint32_t magMode_ = 1;
    uint32_t minMode_ = 1;
    uint32_t mipMode_ = 1;
    void* propertyValues_[11];
    PropertyTable properties_;
};

// The filters a layer receives for the modes of a texture.
uint32_t MinificationFilter(uint32_t minMode, uint32_t mipMode);
uint32_t MagnificationFilter(uint32_t magMode);
// The layer's texture format for the render-format property.
uint32_t LayerTextureFormat(uint32_t renderFormat);
// Halves an image of `bytesPerPixel` bytes a pixel into a new MemAlloc buffer (each pixel the
// rounded-down mean of those it covers). ResultOutOfRange for a zero side, ResultCannotChange for
// 1 x 1.
ResultCode HalveImage(const uint8_t* pixels, uint32_t bytesPerPixel, uint32_t* width, uint32_t* height,
                      uint8_t** out);

// Registry factory of CSCXTextureObject.
ResultCode CreateTextureObject(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
