#pragma once
// UpdateFaceList: the faces an update's face updates change, each once, ascending. The update's
// coded fields and its neighbour walks both start from it.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"
#include "scx/scene/render_update_set.h"

namespace scx {

class UpdateFaceList {
public:
    // ResultOutOfMemory when the list finds no room.
    ResultCode Make(const FaceUpdateRecord* updates, uint32_t count);

    uint32_t Length() const { return length_; }
    uint32_t operator[](uint32_t i) const { return faces_[i]; }
    // The index of the first entry not below `face`.
    uint32_t IndexOf(uint32_t face) const;

private:
    HostArray<uint32_t> faces_;
    uint32_t length_ = 0;
};

}  // namespace scx
