#pragma once
// The W3D texture blocks. A texture declaration block holds {U16 n, n name bytes, U8 7, U32 width,
// U32 height, U8 format}; a texture image block holds {U16 n, n name bytes, U8 kind}, then for kind 3
// {U32 width, U32 height, U32 c, c zlib bytes}, for kinds 2, 4 and 5 {U32 width, U32 height, raw
// pixels} and for kind 1 the JPEG stream. Numbers are little-endian.

#include <cstdint>
#include <initializer_list>

#include "scx/foundation/image_tools_interface.h"

namespace scx {

class DataBlockInterface;

// Appends a block of `type` to the queue: the name and kind through a bit stream, then `numbers` as
// U32 values, then the payload bytes.
ResultCode AppendTextureBlock(DataBlockQueueInterface* queue, uint32_t type, uint32_t priority, const TextString& name,
                              ImageKind kind, std::initializer_list<uint32_t> numbers, const uint8_t* payload,
                              uint32_t payloadSize);

// One texture block as read back.
struct TextureBlock {
    TextString name;  // through the language tools, when given
    ImageKind kind = ImageKind::None;
    // Fields of the header, as far as the kind has them.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t count = 0;   // kind 3: byte count of the zlib stream
    uint8_t format = 0;   // the declaration's format
    // The bytes behind the header; valid while the block is held.
    const uint8_t* payload = nullptr;
    uint32_t payloadSize = 0;
};

// Reads the name, the kind and the kind's header of the block; a block of another kind gives only
// its name and kind. A header that runs past the block's data gives ResultReadFailed.
ResultCode ReadTextureBlock(DataBlockInterface* block, ComponentBase* languageTools, TextureBlock* out);

}  // namespace scx
