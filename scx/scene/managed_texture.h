#pragma once
// The managed texture: owns the image of one texture, its pixels in a texture map while they are
// needed and its encoded W3D blocks in a data-block queue. It is the image source of a texture object
// and the block source from which the texture writer takes the texture's blocks.

#include <cstdint>

#include "scx/foundation/scene_resource.h"
#include "scx/foundation/text_string.h"
#include "scx/scene/property_table.h"
#include "scx/scene/texture_source_interfaces.h"

namespace scx {

class DataBlockQueueInterface;

class CSCXManagedTexture final
    : public Component<CSCXManagedTexture, ManagedTextureInterface, BlockSinkInterface, BlockSourceInterface,
                       WithStampBase<SceneResourceInterface>, ImageSourceInterface, PropertyListInterface> {
public:
    // Makes a managed texture with its texture map; the only way one is made.
    static ResultCode Create(ManagedTextureInterface** out);
    ~CSCXManagedTexture();

    ResultCode SetImage(const ImageRecord* record, const uint8_t* pixels) override;
    ResultCode CopyImage(ImageRecord* record, uint8_t** pixels) override;
    ResultCode SetCompressed(uint32_t compressed) override;
    ResultCode IsCompressed(uint32_t* out) override;

    using WithStampBase<SceneResourceInterface>::Initialize;
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode AddBlock(DataBlockInterface* block) override;

    ResultCode Prepare() override;
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    ResultCode HasBlocks(uint32_t* out) override;

    // A zero width or height asks for the image's own; a layer limits the size to its largest
    // texture and rounds it to the nearest power of two (down when halfway).
    ResultCode GetImage(uint32_t* width, uint32_t* height, uint32_t* format, TextureMapInterface** map,
                        SCXRenderLayer* layer) override;
    uint32_t NeedsUpdate(SCXRenderLayer*) override { return needsUpdate_; }

    ResultCode GetProperty(uint32_t key, uint32_t size, void* destination) override;
    // Width, height and format mark the pixels for decoding; every change resizes the pixels held to
    // the texture's size and format.
    ResultCode SetProperty(uint32_t key, uint32_t size, const void* source) override;
    ResultCode GetPropertyKind(uint32_t key, uint32_t* out) override;
    ResultCode GetKeysByName(const char* const* names, uint32_t count, uint32_t* keys) override;
    ResultCode GetPropertyName(uint32_t index, const char** out) override;
    ResultCode GetPropertySize(uint32_t key, uint32_t* out) override;
    ResultCode GetPropertyCount(uint32_t* out) override;

    void* ExtraFace(const ComponentGuid& id);

private:
    CSCXManagedTexture();

    ResultCode StoreImage(const ImageRecord& record, const uint8_t* pixels);
    ResultCode CopyImageOut(ImageRecord* record, uint8_t** pixels);
    ResultCode EncodeInto(DataBlockQueueInterface* queue);
    ResultCode Decode();
    ResultCode GetImageTools(ImageToolsInterface** out);

    TextureMapInterface* map_ = nullptr;
    PropertyTable properties_;
    void* propertyValues_[6];
    uint32_t needsUpdate_ = 1;
    CoreServicesInterface* coreServices_ = nullptr;
    TextString name_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t size_ = 0;
    uint8_t format_ = 4;
    uint8_t quality_ = 0;
    ImageKind kind_ = ImageKind::None;
    uint32_t compressed_ = 1;
    uint32_t keepCompressed_ = 1;
    uint32_t decodePending_ = 1;
    uint32_t rawPixelsHeld_ = 1;
    uint32_t outputStale_ = 1;
    uint32_t originalWidth_ = 0;
    uint32_t originalHeight_ = 0;
    uint32_t initialized_ = 0;
    DataBlockQueueInterface* encoded_ = nullptr;
    DataBlockQueueInterface* output_ = nullptr;
};

// Rounds a texture side to a power of two: the nearer of the two around it, the lower when halfway;
// 0 stays 0.
uint32_t RoundToPowerOfTwo(uint32_t value);

}  // namespace scx
