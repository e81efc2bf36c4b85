#pragma once
// StreamWriter: writes a block's fields through a bit stream and keeps the first failure; after a
// failure every further write does nothing. Success codes other than ResultOk (an escaped value)
// count as success. BasicStreamWriter writes the same way to anything that answers the writes it
// makes (a symbol tape).

#include <cstdint>

#include "scx/w3d/bit_stream.h"

namespace scx {

template <typename Stream>
class BasicStreamWriter {
public:
    explicit BasicStreamWriter(Stream* stream) : stream_(stream) {}

    void U32(uint32_t value) {
        if (Ok()) Keep(stream_->WriteU32(value));
    }
    void F32(float value) {
        if (Ok()) Keep(stream_->WriteF32(value));
    }
    void String(const TextString& text) {
        if (Ok()) Keep(stream_->WriteString(&text));
    }
    void Coded(uint32_t context, uint32_t value) {
        if (Ok()) Keep(stream_->WriteCompressedU32(context, value));
    }
    void Coded8(uint32_t context, uint8_t value) {
        if (Ok()) Keep(stream_->WriteCompressedU8(context, value));
    }
    // A value 0 .. symbols - 1 of a uniform model.
    void Uniform(uint32_t symbols, uint32_t value) { Coded(UniformContext(symbols), value); }
    // Takes the outcome of an operation done beside the writes.
    void Keep(ResultCode result) {
        if (Failed(result) && Succeeded(result_)) result_ = result;
    }

    bool Ok() const { return Succeeded(result_); }
    ResultCode Result() const { return result_; }

private:
    Stream* stream_;
    ResultCode result_ = ResultOk;
};

using StreamWriter = BasicStreamWriter<BitStreamInterface>;

}  // namespace scx
