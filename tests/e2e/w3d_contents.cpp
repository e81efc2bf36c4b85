#include "w3d_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"
#include "w3d_test_support.h"

namespace e2e {

namespace {

bool IsModelBlock(uint32_t type) {
    return type >= scx::block_type::ModelResourceBlock && type <= scx::block_type::ModelUpdateBlock;
}

// Every model block begins with the model's name: a 16-bit length and its bytes.
std::string LeadingName(const std::vector<uint8_t>& data) {
    if (data.size() < 2) return {};
    const size_t length = data[0] | (data[1] << 8);
    if (2 + length > data.size()) return {};
    return std::string(data.begin() + 2, data.begin() + 2 + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

void Bounds::Add(const float point[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], point[axis]);
        high[axis] = std::max(high[axis], point[axis]);
    }
}

size_t W3dContents::Count(uint32_t type) const {
    return static_cast<size_t>(
        std::count_if(blocks.begin(), blocks.end(), [type](const W3dBlock& block) { return block.type == type; }));
}

size_t W3dContents::Triangles(const std::string& model) const {
    size_t count = 0;
    for (const w3d_test::DecodedMesh& mesh : models.at(model).meshes) count += mesh.facesInUse;
    return count;
}

Bounds W3dContents::PositionBounds(const std::string& model) const {
    Bounds bounds;
    for (const w3d_test::DecodedMesh& mesh : models.at(model).meshes)
        for (const std::array<float, 3>& position : mesh.positions) bounds.Add(position.data());
    return bounds;
}

bool ReadW3dFile(const std::string& path, W3dContents& contents,
                 const std::function<void(const std::string& model, w3d_test::ModelDecoder&)>& prepare) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (size_t at = 0; at < bytes.size();) {
        if (at + 8 > bytes.size()) {
            ADD_FAILURE() << "a block header runs past the end at " << at;
            return false;
        }
        const uint32_t type = scx::LoadLittleEndian32(&bytes[at]);
        const uint64_t size = scx::LoadLittleEndian32(&bytes[at + 4]);
        if (at + 8 + size > bytes.size()) {
            ADD_FAILURE() << "block " << std::hex << type << " runs past the end";
            return false;
        }
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
        contents.blocks.push_back({type, std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(size))});
        at += 8 + (size + 3) / 4 * 4;
    }
    for (const W3dBlock& block : contents.blocks) {
        if (!IsModelBlock(block.type)) continue;
        const std::string name = LeadingName(block.data);
        const auto [model, added] = contents.models.try_emplace(name);
        if (added && prepare) prepare(name, model->second);
        w3d_test::Held<scx::DataBlockInterface> data = w3d_test::BlockOf(block.data, block.type);
        if (!model->second.Read(data.get())) return false;
    }
    return true;
}

}  // namespace e2e
