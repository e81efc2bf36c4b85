#pragma once
// Byte buffers read and written at absolute offsets: a data block is both, a file writer the second.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class ReadBufferInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("98FDB969-26AE-443A-AFB7-756ED4702C85");

    // Copies `length` bytes from `offset`; ResultPastEnd (a success) copies nothing when the range
    // reaches beyond the data.
    virtual ResultCode Read(uint8_t* destination, uint32_t offset, uint32_t length) = 0;
    virtual ResultCode GetAvailableSize(uint32_t* out) = 0;
    virtual ResultCode GetTotalSize(uint32_t* out) = 0;

protected:
    ~ReadBufferInterface() = default;
};

class WriteBufferInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("D2941B65-1171-412A-BCBF-584021C1A1FF");

    virtual ResultCode Write(const uint8_t* source, uint32_t offset, uint32_t length) = 0;

protected:
    ~WriteBufferInterface() = default;
};

}  // namespace scx
