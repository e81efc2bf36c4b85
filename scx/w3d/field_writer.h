#pragma once
// FieldWriter: writes a block's fields one after another through a bit stream's raw writes; after
// the first failure it writes nothing more and keeps that failure.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/vector.h"
#include "scx/w3d/bit_stream.h"

namespace scx {

class FieldWriter {
public:
    explicit FieldWriter(BitStreamInterface& stream) : stream_(stream) {}

    FieldWriter& U8(uint8_t value) { return Step([&] { return stream_.WriteU8(value); }); }
    FieldWriter& U32(uint32_t value) { return Step([&] { return stream_.WriteU32(value); }); }
    FieldWriter& I32(int32_t value) { return Step([&] { return stream_.WriteI32(value); }); }
    FieldWriter& F32(float value) { return Step([&] { return stream_.WriteF32(value); }); }
    FieldWriter& String(const TextString& text) { return Step([&] { return stream_.WriteString(&text); }); }
    FieldWriter& Floats(const float* values, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) F32(values[i]);
        return *this;
    }
    FieldWriter& Colour(const Vector4& colour) { return F32(colour.x).F32(colour.y).F32(colour.z).F32(colour.w); }
    // Column by column, each x, y, z, w.
    FieldWriter& Matrix(const Matrix4& matrix) {
        for (int column = 0; column < 4; ++column) Colour(matrix.Column(column));
        return *this;
    }
    // Runs a step that answers a result (a getter, a lookup) only while everything before succeeded.
    template <typename Operation>
    FieldWriter& Step(Operation operation) {
        if (Succeeded(result_)) result_ = operation();
        return *this;
    }

    ResultCode Result() const { return result_; }
    // The stream written to, for blocks that also code values.
    BitStreamInterface& Stream() const { return stream_; }

private:
    BitStreamInterface& stream_;
    ResultCode result_ = ResultOk;
};

}  // namespace scx
