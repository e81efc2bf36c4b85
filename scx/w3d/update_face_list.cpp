/*
 * Builds a sorted list of distinct face numbers in a reused buffer and finds places in it by
 * binary search.
 */
#include "scx/w3d/update_face_list.h"

#include <algorithm>

namespace scx {

ResultCode UpdateFaceList::Make(const FaceUpdateRecord* updates, uint32_t count) {
    if (faces_.Size() < std::max(count, 1u) && !faces_.Allocate(std::max(count, 1u))) return ResultOutOfMemory;
    for (uint32_t u = 0; u < count; ++u) faces_[u] = updates[u].face;
    std::sort(faces_.Data(), faces_.Data() + count);
    // Faces 7, 3, 7 become 3, 7 with length 2; IndexOf(5) then gives 1 and IndexOf(9) gives 2, the
    // length.
    length_ = uint32_t(std::unique(faces_.Data(), faces_.Data() + count) - faces_.Data());
    return ResultOk;
}

uint32_t UpdateFaceList::IndexOf(uint32_t face) const {
    return uint32_t(std::lower_bound(faces_.Data(), faces_.Data() + length_, face) - faces_.Data());
}

}  // namespace scx
