#pragma once
// A reader of the skeleton block for the tests, from the format's read side: the bones with the
// groups their flags announce, then one weight total per mesh of the model.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scx/w3d/data_block.h"

namespace w3d_test {

struct DecodedBone {
    std::string name;
    int32_t parent = -1;
    float length = 0.0f;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{};  // w, x, y, z
    uint32_t flags = 0;
    std::vector<float> groups;  // every value the flags announced, in block order
};

struct DecodedSkeleton {
    std::string name;
    std::vector<DecodedBone> bones;
    std::vector<uint32_t> weightTotals;
    uint32_t bytesLeft = 0;
};

// `meshCount` comes from the model's declaration. Failures are reported through gtest.
bool DecodeSkeleton(scx::DataBlockInterface* block, uint32_t meshCount, DecodedSkeleton* skeleton);

}  // namespace w3d_test
