/*
 * Writes texture blocks to a queue and reads them back, using a bit stream for the name, kind and
 * numbers and direct memory access for the payload. On writing, the header is streamed first, then
 * the stream's block is enlarged and the payload copied behind the header. On reading, the stream
 * parses the fields, while the start of the payload is worked out from the block's raw bytes. The
 * caller of the writer must pass the numbers in the count and order that the reader expects for
 * the kind.
 */
#include "scx/foundation/texture_blocks.h"

#include <cstring>

#include "scx/foundation/bit_stream_interface.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/data_block_queue_interface.h"

namespace scx {

namespace {

// U32 fields after the kind byte.
uint32_t HeaderNumbers(ImageKind kind) {
    switch (kind) {
        case ImageKind::ZlibAlpha: return 3;
        case ImageKind::RawAlpha:
        case ImageKind::RawRgb:
        case ImageKind::RawRgba:
        case ImageKind::Declaration: return 2;
        default: return 0;
    }
}

bool IsBlockKind(ImageKind kind) {
    return (kind >= ImageKind::Jpeg && kind <= ImageKind::RawRgba) || kind == ImageKind::Declaration;
}

ResultCode WriteHeader(BitStreamInterface* stream, const TextString& name, ImageKind kind,
                       std::initializer_list<uint32_t> numbers) {
    ResultCode result = stream->WriteString(&name);
    if (Succeeded(result)) result = stream->WriteU8(static_cast<uint8_t>(kind));
    // Stops at the first failed write. A declaration's U8 format cannot be among these U32
    // numbers, so it has to come as a one-byte payload.
    for (auto number = numbers.begin(); number != numbers.end() && Succeeded(result); ++number)
        result = stream->WriteU32(*number);
    return result;
}

// Puts the payload behind what the block holds.
ResultCode AppendPayload(DataBlockInterface* block, const uint8_t* payload, uint32_t payloadSize) {
    uint32_t header = 0;
    ResultCode result = block->GetSize(&header);
    if (Failed(result)) return result;
    // Tested before the sum, so that header + payloadSize cannot wrap to a small size.
    if (payloadSize > UINT32_MAX - header) return ResultOutOfMemory;
    result = block->SetSize(header + payloadSize);
    uint8_t* data = nullptr;
    if (Succeeded(result)) result = block->GetPointer(&data);
    if (Succeeded(result) && payloadSize) std::memcpy(data + header, payload, payloadSize);
    return result;
}

}  // namespace

ResultCode AppendTextureBlock(DataBlockQueueInterface* queue, uint32_t type, uint32_t priority, const TextString& name,
                              ImageKind kind, std::initializer_list<uint32_t> numbers, const uint8_t* payload,
                              uint32_t payloadSize) {
    BitStreamInterface* stream = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXBitStream, &stream);
    if (Failed(result)) return result;
    DataBlockInterface* block = nullptr;
    result = WriteHeader(stream, name, kind, numbers);
    if (Succeeded(result)) result = stream->GetDataBlock(&block);
    stream->Release();
    if (Succeeded(result)) result = AppendPayload(block, payload, payloadSize);
    if (Succeeded(result)) result = block->SetBlockType(type);
    if (Succeeded(result)) {
        block->SetPriority(priority);
        result = queue->AppendBlock(block);
    }
    ReleaseAndClear(block);
    return result;
}

ResultCode ReadTextureBlock(DataBlockInterface* block, ComponentBase* languageTools, TextureBlock* out) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ResultCode result = block->GetPointer(&data);
    if (Succeeded(result)) result = block->GetSize(&size);
    if (Failed(result)) return result;
    // The name's two length bytes are read straight from `data` further down, so both must exist.
    if (size < 2) return ResultReadFailed;

    BitStreamInterface* stream = nullptr;
    result = CreateComponent(clsid::CSCXBitStream, &stream);
    if (Failed(result)) return result;
    uint8_t kind = 0;
    result = stream->SetLanguageTools(languageTools);
    if (Succeeded(result)) result = stream->SetDataBlock(block);
    if (Succeeded(result)) result = stream->ReadString(&out->name);
    if (Succeeded(result)) result = stream->ReadU8(&kind);
    out->kind = static_cast<ImageKind>(kind);
    // For another kind the payload fields stay as they were and the call still succeeds.
    if (Succeeded(result) && IsBlockKind(out->kind)) {
        uint32_t* fields[] = {&out->width, &out->height, &out->count};
        const uint32_t numbers = HeaderNumbers(out->kind);
        for (uint32_t i = 0; i < numbers && Succeeded(result); ++i) result = stream->ReadU32(fields[i]);
        if (Succeeded(result) && out->kind == ImageKind::Declaration) result = stream->ReadU8(&out->format);
        // The name's stored length, not the converted one, tells where the header ends.
        const uint64_t header = 2 + (uint32_t(data[0]) | uint32_t(data[1]) << 8) + 1 + 4 * numbers +
                                (out->kind == ImageKind::Declaration ? 1 : 0);
        // Must come before the subtraction below, which would wrap for a header longer than the
        // block. A header of exactly `size` bytes is accepted and gives an empty payload.
        if (Succeeded(result) && header > size) result = ResultReadFailed;
        if (Succeeded(result)) {
            out->payload = data + header;
            out->payloadSize = size - static_cast<uint32_t>(header);
        }
    }
    stream->Release();
    return result;
}

}  // namespace scx
