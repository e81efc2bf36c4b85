#pragma once
// SymbolTape: a block's fields recorded in order (raw words and values of coding contexts), to be
// written through a bit stream later, on another thread if need be. It answers the writes a
// StreamWriter makes of it.

#include <cstdint>
#include <utility>

#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"
#include "scx/w3d/bit_stream.h"

namespace scx {

class SymbolTape {
public:
    SymbolTape() = default;
    SymbolTape(SymbolTape&& other) noexcept { *this = std::move(other); }
    SymbolTape& operator=(SymbolTape&& other) noexcept {
        std::swap(fields_, other.fields_);
        std::swap(count_, other.count_);
        return *this;
    }

    ResultCode WriteU32(uint32_t value) { return Record(Kind::Raw32, 0, value); }
    ResultCode WriteCompressedU32(uint32_t context, uint32_t value) { return Record(Kind::Coded32, context, value); }
    ResultCode WriteCompressedU8(uint32_t context, uint8_t value) { return Record(Kind::Coded8, context, value); }

    // Records fields `first` .. `end` - 1 of `from` after these.
    ResultCode Append(const SymbolTape& from, uint32_t first, uint32_t end);
    // Writes the recorded fields through `stream`, in order; the first failure ends it.
    ResultCode Play(BitStreamInterface& stream) const;
    uint32_t Size() const { return count_; }
    // The fields the tape has room for.
    uint32_t Capacity() const { return uint32_t(fields_.Size()); }
    // Forgets the fields, keeping the room they took.
    void Clear() { count_ = 0; }
    // Room for at least `count` fields in all, made at once; where the tape must grow for it, it
    // makes half as much again, so that slowly growing counts do not make it grow every time.
    // False when memory is short.
    bool Reserve(uint64_t count);

private:
    enum class Kind : uint8_t { Raw32, Coded32, Coded8 };
    struct Field {
        uint32_t context;
        uint32_t value;
        Kind kind;
    };

    ResultCode Record(Kind kind, uint32_t context, uint32_t value) {
        if (count_ == fields_.Size() && !Grow(uint64_t(count_) + 1)) return ResultOutOfMemory;
        fields_[count_++] = Field{context, value, kind};
        return ResultOk;
    }
    // Room for at least `count` fields.
    bool Grow(uint64_t count);

    HostArray<Field> fields_;
    uint32_t count_ = 0;
};

}  // namespace scx
