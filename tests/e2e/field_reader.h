#pragma once
// The plain little-endian fields of a W3D block, read in order as the end-to-end tests decode
// blocks on their own.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace e2e {

// Little-endian fields read in order; a read past the end leaves `ok` false and answers zeros.
class FieldReader {
public:
    explicit FieldReader(const std::vector<uint8_t>& data) : data_(data) {}

    bool ok = true;

    uint8_t U8() { return Take(1) ? data_[at_ - 1] : 0; }
    uint32_t U32() {
        if (!Take(4)) return 0;
        const uint8_t* p = &data_[at_ - 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    float F32() {
        const uint32_t bits = U32();
        float value = 0;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    std::string String() {
        if (!Take(2)) return {};
        const size_t length = data_[at_ - 2] | data_[at_ - 1] << 8;
        if (!Take(length)) return {};
        return std::string(data_.begin() + static_cast<std::ptrdiff_t>(at_ - length),
                           data_.begin() + static_cast<std::ptrdiff_t>(at_));
    }
    void Skip(size_t bytes) { Take(bytes); }
    std::array<float, 4> Colour() { return {F32(), F32(), F32(), F32()}; }
    const uint8_t* Rest(size_t* size) const {
        *size = data_.size() - at_;
        return data_.data() + at_;
    }

private:
    bool Take(size_t bytes) {
        if (!ok || at_ + bytes > data_.size()) return ok = false;
        at_ += bytes;
        return true;
    }

    const std::vector<uint8_t>& data_;
    size_t at_ = 0;
};

}  // namespace e2e
