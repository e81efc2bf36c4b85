/*
 * Builds the malformed files byte by byte, the binary one as a text header followed by raw values.
 */
#include "support/malformed_scenes.h"

#include <cstdint>
#include <cstring>

namespace testing_support {
namespace {

template <typename Value>
void Append(std::string& bytes, Value value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof raw);
}

}  // namespace

std::string CrashingPly() {
    std::string file =
        "ply\n"
        "format binary_little_endian 1.0\n"
        "element vertex 50\n"
        "property uchar t\n"
        "element face 1\n"
        "property list short int material_index\n"
        "property list float int32 texcoord\n"
        "end_header\n";
    // Fifty vertices of one uchar each, then the single face: an empty material list and a texture
    // list that announces 7.0 values but is followed by six.
    file.append(50, '\0');
    Append<int16_t>(file, 0);
    Append<float>(file, 7.0f);
    for (const int32_t value : {-1, -1, 0, 7, 7, -1}) Append(file, value);
    return file;
}

std::string EndlessPly() { return "ply\nformat ascii 1.0          "; }

}  // namespace testing_support
