/*
 * Growth, joining and replay of the tape. Recording and Append enlarge the array through Grow,
 * Reserve sizes it ahead, and Play turns the fields back into stream calls.
 */
#include "scx/w3d/symbol_tape.h"

#include <algorithm>

namespace scx {
namespace {

constexpr uint64_t kFirstCapacity = 4096;

}  // namespace

bool SymbolTape::Grow(uint64_t count) {
    // Doubling keeps the copying per recorded field low; counts stay within 32 bits because
    // `count_` does.
    return count <= UINT32_MAX && fields_.Grow(std::max({kFirstCapacity, 2 * uint64_t(fields_.Size()), count}));
}

bool SymbolTape::Reserve(uint64_t count) {
    if (count <= fields_.Size()) return true;
    // A count of 1000 makes room for 4096 fields, one of 10000 for 15000.
    const uint64_t room = std::max(count + count / 2, kFirstCapacity);
    if (room > UINT32_MAX) return false;
    // Nothing recorded to keep: the new room needs no copy.
    return count_ ? fields_.Grow(room) : fields_.Allocate(room);
}

// Needs `first` <= `end` <= from.Size(): the difference is unsigned and would wrap. When memory is
// short, the tape keeps its fields.
ResultCode SymbolTape::Append(const SymbolTape& from, uint32_t first, uint32_t end) {
    const uint64_t count = uint64_t(count_) + (end - first);
    if (count > fields_.Size() && !Grow(count)) return ResultOutOfMemory;
    std::copy(from.fields_.Data() + first, from.fields_.Data() + end, fields_.Data() + count_);
    count_ = uint32_t(count);
    return ResultOk;
}

ResultCode SymbolTape::Play(BitStreamInterface& stream) const {
    for (uint32_t i = 0; i < count_; ++i) {
        const Field& field = fields_[i];
        ResultCode result = ResultOk;
        switch (field.kind) {
            case Kind::Raw32:
                result = stream.WriteU32(field.value);
                break;
            case Kind::Coded32:
                result = stream.WriteCompressedU32(field.context, field.value);
                break;
            case Kind::Coded8:
                result = stream.WriteCompressedU8(field.context, uint8_t(field.value));
                break;
        }
        if (Failed(result)) return result;
    }
    return ResultOk;
}

}  // namespace scx
