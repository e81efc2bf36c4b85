#pragma once
// The data block as the toolkit sees it: a growable byte buffer with a W3D block type and a
// priority. The W3D encoding makes them (CSCXDataBlock, by class id); everything that goes into a
// W3D file travels as one.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class DataBlockInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("3352C740-24AC-4D38-AFBD-102CA231E430");

    // Grows the storage to at least `size` bytes (keeping the bytes there), then sets the length.
    virtual ResultCode SetSize(uint32_t size) = 0;
    virtual ResultCode GetSize(uint32_t* out) = 0;
    virtual ResultCode SetBlockType(uint32_t type) = 0;
    virtual ResultCode GetBlockType(uint32_t* out) = 0;
    // The storage itself; valid until the next growth.
    virtual ResultCode GetPointer(uint8_t** out) = 0;
    virtual uint32_t GetPriority() = 0;
    virtual void SetPriority(uint32_t priority) = 0;

protected:
    ~DataBlockInterface() = default;
};

}  // namespace scx
