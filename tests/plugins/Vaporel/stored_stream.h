#pragma once
// The stored settings of a shader as the stand-in host's serial file holds them: written and read
// through the shader's slots 6 and 5, and decoded value by value (a kind letter, then the payload).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host_v7_serialfile.h"
#include "shader_Protocol.h"

namespace testing_support {

// One value of the stream: its kind letter, where it ends, and its payload.
struct StreamValue {
    char kind;
    std::size_t end;
    double number;  // a long, bool, char or real; the first component of a vector or matrix
};

using WriteSlot = int32_t (*)(vaporel::ShaderInstanceData*, halvex::v7::SerialFileObject*);
using ReadSlot = int32_t (*)(vaporel::ShaderInstanceData*, halvex::v7::SerialFileObject*);

inline std::vector<uint8_t> WrittenStream(WriteSlot write, vaporel::ShaderInstanceData& block,
                                          int32_t expectedAnswer = 1) {
    halvex::v7::SerialFileObject* file = halvex::v7::NewSerialFile({}, true);
    EXPECT_EQ(write(&block, file), expectedAnswer);
    std::vector<uint8_t> bytes = file->bytes;
    halvex::v7::FreeSerialFile(file);
    return bytes;
}

inline int32_t ReadStream(ReadSlot read, vaporel::ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
    halvex::v7::SerialFileObject* file = halvex::v7::NewSerialFile(bytes, false);
    const int32_t answer = read(&block, file);
    halvex::v7::FreeSerialFile(file);
    return answer;
}

// Decodes the values of a stream written by a shader; its channel holds no settings.
inline std::vector<StreamValue> DecodeStream(const std::vector<uint8_t>& bytes) {
    std::vector<StreamValue> values;
    std::size_t at = 0;
    const auto word = [&](std::size_t offset) {
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k) value |= uint32_t{bytes.at(offset + k)} << (8 * k);
        return value;
    };
    while (at < bytes.size()) {
        const char kind = static_cast<char>(bytes[at]);
        const uint32_t first = kind == 'c' ? bytes.at(at + 1) : word(at + 1);
        float real;
        std::memcpy(&real, &first, 4);
        const double number = kind == 'r' || kind == 'v' || kind == 'm' ? double{real} : static_cast<int32_t>(first);
        const std::size_t size = kind == 'c' ? 1 : kind == 'v' ? 12 : kind == 'm' ? 48 : kind == 'C' ? 8 : 4;
        if (kind == 'C') {
            EXPECT_EQ(word(at + 5), 0u) << "an empty channel";
        }
        at += 1 + size;
        values.push_back({kind, at, number});
    }
    return values;
}

inline std::string StreamKinds(const std::vector<StreamValue>& values) {
    std::string kinds;
    for (const StreamValue& value : values) kinds += value.kind;
    return kinds;
}

// The stream cut after the value, with its version word replaced.
inline std::vector<uint8_t> StreamUpTo(const std::vector<uint8_t>& bytes, const StreamValue& last, int32_t version) {
    std::vector<uint8_t> stream(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(last.end));
    std::memcpy(&stream[1], &version, 4);
    return stream;
}

}  // namespace testing_support
