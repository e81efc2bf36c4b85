/*
 * Owns the bone array as one raw memory block whose entries are constructed and destroyed by hand.
 * The count is the number of constructed entries, and both the bounds checks and the cleanup rely
 * on it. Allocating discards the earlier bones first, even when the new request then fails.
 */
#include "scx/authoring/author_bones.h"

#include <new>

namespace scx {

ResultCode CSCXAuthorBones::Deallocate() {
    // The block comes from MemAlloc, so each destructor has to run before the memory is freed;
    // otherwise whatever the names hold would be lost.
    for (uint32_t i = 0; i < count_; ++i) bones_[i].~AuthorBone();
    MemFreeAndClear(&bones_);
    count_ = 0;
    return ResultOk;
}

ResultCode CSCXAuthorBones::Allocate(uint32_t n) {
    Deallocate();
    if (n == 0) return ResultOk;
    // MemAlloc is given a 32-bit size, so a count whose byte size would wrap is turned away.
    if (n > UINT32_MAX / sizeof(AuthorBone)) return ResultOutOfMemory;
    bones_ = static_cast<AuthorBone*>(MemAlloc(uint32_t(n * sizeof(AuthorBone))));
    if (!bones_) return ResultOutOfMemory;
    for (; count_ < n; ++count_) new (&bones_[count_]) AuthorBone();
    return ResultOk;
}

ResultCode CSCXAuthorBones::SetBone(uint32_t index, const AuthorBone* bone) {
    if (!bone) return ResultInvalidPointer;
    if (index >= count_) return ResultOutOfRange;
    bones_[index] = *bone;
    return ResultOk;
}

ResultCode CreateAuthorBones(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXAuthorBones>(interfaceId, out);
}

}  // namespace scx
