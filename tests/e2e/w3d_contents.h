#pragma once
// A written W3D file read back for the end-to-end tests: its blocks in file order, counted by
// type, and every model decoded through all its resolution steps.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model_decoder.h"

namespace e2e {

struct W3dBlock {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct Bounds {
    float low[3] = {1e30f, 1e30f, 1e30f};
    float high[3] = {-1e30f, -1e30f, -1e30f};
    void Add(const float point[3]);
    bool Empty() const { return low[0] > high[0]; }
};

struct W3dContents {
    std::vector<W3dBlock> blocks;
    std::map<std::string, w3d_test::ModelDecoder> models;  // by model resource name

    size_t Count(uint32_t type) const;
    // Faces of the model's meshes at full resolution.
    size_t Triangles(const std::string& model) const;
    Bounds PositionBounds(const std::string& model) const;
};

// Reads the file; failures (a missing file, a block running past the end, a model block that does
// not decode) are reported through gtest and answered false. `prepare` sees each model's decoder
// before its first block is read.
bool ReadW3dFile(const std::string& path, W3dContents& contents,
                 const std::function<void(const std::string& model, w3d_test::ModelDecoder&)>& prepare = {});

}  // namespace e2e
