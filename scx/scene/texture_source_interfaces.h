#pragma once
// The interfaces through which a texture reaches its image: the image source that hands out sized
// pixels, the block sink and block source of its encoded W3D blocks, and the managed texture that
// owns both.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/scene/texture_map.h"

namespace scx {

class CoreServicesInterface;
class DataBlockInterface;
class SCXRenderLayer;

class ImageSourceInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("72B7AF94-7B64-4E2A-8A5D-78087B4D50DA");

    // Sizes the pixels for `layer` (null: no size limit, no rounding) and hands out the texture map
    // with a reference when `map` is given. Width and height in: the size wanted, 0 for the image's
    // own; out: the size given.
    virtual ResultCode GetImage(uint32_t* width, uint32_t* height, uint32_t* format, TextureMapInterface** map,
                                SCXRenderLayer* layer) = 0;
    // 1 when the image must be fetched again for `layer`, else 0.
    virtual uint32_t NeedsUpdate(SCXRenderLayer* layer) = 0;

protected:
    ~ImageSourceInterface() = default;
};

class BlockSinkInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("4595B56E-018B-4419-9F9F-470E1679FC64");

    // Keeps the core services with a reference. A second call: ResultAlreadyInitialized.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    // Appends an encoded block; a texture declaration starts the blocks afresh.
    virtual ResultCode AddBlock(DataBlockInterface* block) = 0;

protected:
    ~BlockSinkInterface() = default;
};

class BlockSourceInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("781E6C6C-9AF0-425B-BF2C-D27F1F0C9FB2");

    // Fills the blocks to be handed out when they are stale.
    virtual ResultCode Prepare() = 0;
    // The next block with a reference for the caller; the last one answers ResultLastBlock and the
    // next call starts again from the first.
    virtual ResultCode GetNextBlock(DataBlockInterface** out) = 0;
    // *out = 1: the source has blocks to give.
    virtual ResultCode HasBlocks(uint32_t* out) = 0;

protected:
    ~BlockSourceInterface() = default;
};

class ManagedTextureInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("1D598962-29AB-4D19-8E26-1A70DA8786CD");

    // Takes a copy of the image; its pixel rows are bottom-up. The record's size must be
    // width x height x format (format 1, 3 or 4), else ResultTextureBadFormat. Any failure leaves
    // the texture unchanged.
    virtual ResultCode SetImage(const ImageRecord* record, const uint8_t* pixels) = 0;
    // A copy of the pixels (from AllocateHook; the caller frees it with FreeHook) and the record,
    // decoded first when needed. Every failure after the checks answers ResultInvalidPointer.
    virtual ResultCode CopyImage(ImageRecord* record, uint8_t** pixels) = 0;
    // 1: encodes the pixels held and drops them; 0: decodes the blocks into pixels at once.
    virtual ResultCode SetCompressed(uint32_t compressed) = 0;
    virtual ResultCode IsCompressed(uint32_t* out) = 0;

protected:
    ~ManagedTextureInterface() = default;
};

}  // namespace scx
