#pragma once
// Little-endian loads and stores, whatever the byte order of the build.

#include <cstdint>

namespace scx {

inline void StoreLittleEndian32(uint8_t* bytes, uint32_t value) {
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

inline uint32_t LoadLittleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline uint64_t LoadLittleEndian64(const uint8_t* bytes) {
    return uint64_t(LoadLittleEndian32(bytes)) | uint64_t(LoadLittleEndian32(bytes + 4)) << 32;
}

}  // namespace scx
