#pragma once
// CSCXDataBlock: a growable byte buffer with a W3D block type and a priority; everything that goes
// into a W3D file travels as one.

#include <cstdint>
#include <initializer_list>

#include "scx/foundation/component.h"
#include "scx/foundation/data_block_interface.h"
#include "scx/w3d/buffer_interfaces.h"

namespace scx {

inline constexpr uint32_t kDefaultBlockPriority = 256;

class CSCXDataBlock final : public Component<CSCXDataBlock, DataBlockInterface, ReadBufferInterface,
                                             WriteBufferInterface> {
public:
    CSCXDataBlock() = default;
    ~CSCXDataBlock();

    ResultCode SetSize(uint32_t size) override;
    ResultCode GetSize(uint32_t* out) override;
    ResultCode SetBlockType(uint32_t type) override;
    ResultCode GetBlockType(uint32_t* out) override;
    ResultCode GetPointer(uint8_t** out) override;
    uint32_t GetPriority() override { return priority_; }
    void SetPriority(uint32_t priority) override { priority_ = priority; }

    ResultCode Read(uint8_t* destination, uint32_t offset, uint32_t length) override;
    ResultCode GetAvailableSize(uint32_t* out) override;
    ResultCode GetTotalSize(uint32_t* out) override;

    ResultCode Write(const uint8_t* source, uint32_t offset, uint32_t length) override;

private:
    // Makes the storage hold at least `capacity` bytes; new bytes are zero.
    ResultCode Grow(uint32_t capacity);

    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    uint32_t blockType_ = 0;
    uint8_t* data_ = nullptr;
    uint32_t priority_ = kDefaultBlockPriority;
};

ResultCode CreateDataBlock(const ComponentGuid* interfaceId, void** out);

// A new block of `type` whose data is `words`, each as four little-endian bytes.
ResultCode MakeWordBlock(uint32_t type, std::initializer_list<uint32_t> words, DataBlockInterface** out);

}  // namespace scx
