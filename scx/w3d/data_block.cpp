/*
 * Stores a block's bytes in one allocation that can be filled in two ways: SetSize followed by
 * stores through GetPointer, or Write at a given offset. Both enlarge it through Grow, which never
 * shrinks the storage, so the size can be smaller than the capacity. MakeWordBlock uses the first
 * way to build a block from 32-bit words.
 */
#include "scx/w3d/data_block.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/little_endian.h"

namespace scx {

namespace {

// Bytes a write through the buffer interface reserves beyond its end, so that a run of small
// appending writes grows the storage about once per 4 KB.
constexpr uint32_t kWriteGrowthMargin = 4096;

}  // namespace

CSCXDataBlock::~CSCXDataBlock() { MemFreeAndClear(&data_); }

ResultCode CSCXDataBlock::Grow(uint32_t capacity) {
    if (capacity_ >= capacity) return ResultOk;
    // The old storage is freed only after its whole capacity has been copied, so a failed
    // allocation leaves the block as it was. A successful one invalidates pointers obtained
    // earlier from GetPointer.
    auto* grown = static_cast<uint8_t*>(MemAlloc(capacity));
    if (!grown) return ResultOutOfMemory;
    if (data_) std::memcpy(grown, data_, capacity_);
    std::memset(grown + capacity_, 0, capacity - capacity_);
    MemFreeAndClear(&data_);
    data_ = grown;
    capacity_ = capacity;
    return ResultOk;
}

// A smaller size keeps the storage and its bytes, so enlarging again within the capacity brings
// the old bytes back.
ResultCode CSCXDataBlock::SetSize(uint32_t size) {
    const ResultCode grown = Grow(size);
    if (Failed(grown)) return grown;
    size_ = size;
    return ResultOk;
}

ResultCode CSCXDataBlock::GetSize(uint32_t* out) {
    return CopyOut(out, size_);
}

ResultCode CSCXDataBlock::SetBlockType(uint32_t type) {
    blockType_ = type;
    return ResultOk;
}

ResultCode CSCXDataBlock::GetBlockType(uint32_t* out) {
    return CopyOut(out, blockType_);
}

ResultCode CSCXDataBlock::GetPointer(uint8_t** out) {
    return CopyOut(out, data_);
}

ResultCode CSCXDataBlock::Read(uint8_t* destination, uint32_t offset, uint32_t length) {
    if (!destination) return ResultInvalidPointer;
    // The sum is taken in 64 bits, so a large offset cannot wrap round and pass the test.
    if (uint64_t(offset) + length > size_) return ResultPastEnd;
    if (length > 0) std::memcpy(destination, data_ + offset, length);
    return ResultOk;
}

ResultCode CSCXDataBlock::GetAvailableSize(uint32_t* out) {
    return out ? ResultUnsupported : ResultInvalidPointer;
}

ResultCode CSCXDataBlock::GetTotalSize(uint32_t* out) { return GetSize(out); }

ResultCode CSCXDataBlock::Write(const uint8_t* source, uint32_t offset, uint32_t length) {
    if (!source) return ResultInvalidPointer;
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    const uint64_t end = uint64_t(offset) + length;
    if (end > kLargest) return ResultOutOfMemory;  // beyond what a 32-bit size can hold
    if (end > capacity_) {
        // Writing 8 bytes at offset 0 of a new block reserves 4104; the margin is cut off at the
        // largest 32-bit value.
        const ResultCode grown = Grow(uint32_t(std::min(end + kWriteGrowthMargin, kLargest)));
        if (Failed(grown)) return grown;
    }
    if (length > 0) std::memcpy(data_ + offset, source, length);
    // Overwriting bytes inside the data leaves the size alone.
    if (end > size_) size_ = uint32_t(end);
    return ResultOk;
}

ResultCode CreateDataBlock(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXDataBlock>(interfaceId, out);
}

ResultCode MakeWordBlock(uint32_t type, std::initializer_list<uint32_t> words, DataBlockInterface** out) {
    *out = nullptr;
    DataBlockInterface* block = nullptr;
    ResultCode result = CreateDataBlock(&DataBlockInterface::kIid, reinterpret_cast<void**>(&block));
    if (Failed(result)) return result;
    result = block->SetSize(uint32_t(4 * words.size()));
    if (Failed(result)) {
        block->Release();
        return result;
    }
    // Fetched only after SetSize, which may allocate the storage.
    uint8_t* data = nullptr;
    block->GetPointer(&data);
    for (uint32_t word : words) {
        StoreLittleEndian32(data, word);
        data += 4;
    }
    block->SetBlockType(type);
    *out = block;
    return ResultOk;
}

}  // namespace scx
