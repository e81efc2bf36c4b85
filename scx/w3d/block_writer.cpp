/*
 * Turns data blocks into consecutive records in a write buffer. Initialize must come first: it
 * takes the buffer and sends a header block through the same WriteBlock that later blocks use. The
 * running length is both the offset of the next write and the file length stored in the header.
 */
#include "scx/w3d/block_writer.h"

#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"

namespace scx {

CSCXBlockWriter::~CSCXBlockWriter() { ReleaseAndClear(buffer_); }

ResultCode CSCXBlockWriter::Initialize(WriteBufferInterface* buffer) {
    if (!buffer) return ResultInvalidPointer;
    if (buffer_) return ResultAlreadyInitialized;
    buffer->AddRef();
    buffer_ = buffer;
    length_ = 0;
    DataBlockInterface* header = nullptr;
    // The length word starts as 0 and WriteBlock overwrites it at once: 8 bytes of head plus 8 of
    // data make it 16.
    ResultCode result = MakeWordBlock(block_type::FileHeaderBlock, {kW3dFileVersion, 0}, &header);
    if (Failed(result)) return result;
    result = WriteBlock(header);
    header->Release();
    return result;
}

ResultCode CSCXBlockWriter::Append(const uint8_t* bytes, uint32_t length) {
    const ResultCode written = buffer_->Write(bytes, length_, length);
    length_ += length;
    return written;
}

ResultCode CSCXBlockWriter::WriteBlock(DataBlockInterface* block) {
    if (!block) return ResultInvalidPointer;
    if (!buffer_) return ResultNotInitialized;
    uint32_t type = 0, size = 0;
    uint8_t* data = nullptr;
    block->GetBlockType(&type);
    block->GetSize(&size);
    block->GetPointer(&data);
    // Size 5 gives 3 bytes of padding; for size 8 the outer remainder turns 4 into 0.
    const uint32_t padding = (4 - size % 4) % 4;
    // The file's offsets and its length are 32-bit: a record that would pass them is refused whole.
    if (uint64_t(length_) + 8 + size + padding > UINT32_MAX) return ResultWriteFailed;

    uint8_t head[8];
    StoreLittleEndian32(head, type);
    StoreLittleEndian32(head + 4, size);
    ResultCode result = Append(head, sizeof head);
    // An empty block may have no storage, so its pointer is not passed on.
    if (Succeeded(result) && size > 0) result = Append(data, size);
    if (Succeeded(result) && padding > 0) {
        static constexpr uint8_t kZeros[4] = {};
        result = Append(kZeros, padding);
    }
    if (Succeeded(result)) {
        uint8_t length[4];
        StoreLittleEndian32(length, length_);
        // Written directly, because Append would advance the running length.
        result = buffer_->Write(length, kFileLengthOffset, sizeof length);
    }
    return result;
}

ResultCode CreateBlockWriter(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXBlockWriter>(interfaceId, out);
}

}  // namespace scx
