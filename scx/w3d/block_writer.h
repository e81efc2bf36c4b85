#pragma once
// CSCXBlockWriter: appends W3D records to a write buffer and keeps the file length in the header
// current.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/w3d/buffer_interfaces.h"
#include "scx/w3d/data_block.h"

namespace scx {

class BlockWriterInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("AF6FE17D-E18D-4DBC-9FB1-608192802C37");

    // Keeps the buffer and writes the FileHeaderBlock.
    virtual ResultCode Initialize(WriteBufferInterface* buffer) = 0;
    // Appends one record {type, size, data, zero padding to a multiple of 4}, then rewrites the
    // file length in the header.
    virtual ResultCode WriteBlock(DataBlockInterface* block) = 0;

protected:
    ~BlockWriterInterface() = default;
};

class CSCXBlockWriter final : public Component<CSCXBlockWriter, BlockWriterInterface> {
public:
    CSCXBlockWriter() = default;
    ~CSCXBlockWriter();

    ResultCode Initialize(WriteBufferInterface* buffer) override;
    ResultCode WriteBlock(DataBlockInterface* block) override;

private:
    // Writes at the running length and advances it, whether or not the write succeeded.
    ResultCode Append(const uint8_t* bytes, uint32_t length);

    uint32_t length_ = 0;  // bytes written so far
    WriteBufferInterface* buffer_ = nullptr;
};

ResultCode CreateBlockWriter(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
