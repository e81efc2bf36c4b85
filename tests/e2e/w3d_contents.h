#pragma once
// A written W3D file read back for the end-to-end tests: its blocks in file order, counted by
// type, and every model decoded through all its resolution steps.

#include <array>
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

// A 4x4 matrix column by column (X axis, Y axis, Z axis, translation), each column x, y, z, w.
struct W3dMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* Column(int k) const { return &m[4 * k]; }
    W3dMatrix operator*(const W3dMatrix& right) const;
    // The point (x, y, z, 1) carried by the matrix.
    std::array<float, 3> Apply(const std::array<float, 3>& point) const;
};

// A node block: the header every node has and what its kind adds.
struct W3dNode {
    uint32_t type = 0;
    std::string name, parent, properties;
    W3dMatrix local;
    std::string resource;  // light nodes: the light resource; model nodes: the model resource
    std::string style;     // model nodes
    // View nodes.
    uint32_t viewFlags = 0;  // bits 0-1 projection: 0 perspective, 1 orthographic
    float fieldOfView = 0;   // degrees
    float orthographicHeight = 0;
};

struct W3dLight {
    uint8_t type = 0;  // 0 ambient, 1 directional, 2 point, 3 spot
    uint8_t attributes = 0;
    float color[3] = {};
    float attenuation[3] = {};
    float spotAngle = 0;
};

// A stylised shader block (inker, painter, engraver, newsprint): the head, then the kind's fields
// in block order.
struct W3dStylisedShader {
    uint32_t type = 0;
    std::string name;
    uint32_t chainNumber = 0;  // 0 for the palette entry's own shader
    uint32_t attributes = 0;
    uint8_t switches = 0;           // inker
    std::vector<uint32_t> words;    // the painter's first, fourth, fifth and sixth fields
    std::vector<float> floats;      // inker 3, painter 2 (its second and third fields), engraver 3, newsprint 2
    std::array<float, 4> colour{};  // the inker's, after its floats
};

struct W3dContents {
    std::vector<W3dBlock> blocks;
    std::vector<W3dStylisedShader> stylisedShaders;  // in file order
    std::map<std::string, w3d_test::ModelDecoder> models;  // by model resource name
    std::map<std::string, W3dNode> nodes;                  // by node name
    std::map<std::string, W3dLight> lights;                // by light resource name

    size_t Count(uint32_t type) const;
    // The node's local matrices multiplied from the root down; the identity for an unknown name.
    W3dMatrix WorldMatrix(const std::string& node) const;
    // Faces of the model's meshes at full resolution.
    size_t Triangles(const std::string& model) const;
    Bounds PositionBounds(const std::string& model) const;
};

// The name at the head of a block: a 16-bit length and its bytes.
std::string LeadingName(const std::vector<uint8_t>& data);

// Reads the file; failures (a missing file, a block running past the end, a model block that does
// not decode, a node or light block running past its data, a stylised shader block whose size is
// not that of its fields) are reported through gtest and answered false. `prepare` sees each
// model's decoder before its first block is read.
bool ReadW3dFile(const std::string& path, W3dContents& contents,
                 const std::function<void(const std::string& model, w3d_test::ModelDecoder&)>& prepare = {});
// The same for the bytes of a file.
bool ReadW3dBytes(const std::vector<uint8_t>& bytes, W3dContents& contents,
                  const std::function<void(const std::string& model, w3d_test::ModelDecoder&)>& prepare = {});

}  // namespace e2e
