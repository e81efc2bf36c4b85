/*
 * Cuts a W3D byte stream into typed blocks, then walks the stored blocks a second time and decodes
 * nodes, lights, stylised shaders and models into the containers of W3dContents. The file reader
 * only loads the bytes and hands them to the byte reader. World matrices, triangle counts and
 * bounds are worked out on demand from those containers, so they mean something only after a
 * successful read. Blocks of other types stay available as raw data.
 */
#include "w3d_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "field_reader.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"
#include "w3d_test_support.h"

namespace e2e {

namespace {

// A range test with both ends included: it relies on the numeric order of the block type
// constants.
bool IsModelBlock(uint32_t type) {
    return type >= scx::block_type::ModelResourceBlock && type <= scx::block_type::ModelUpdateBlock;
}


bool IsNodeBlock(uint32_t type) {
    return type == scx::block_type::GroupNodeBlock || type == scx::block_type::LightNodeBlock ||
           type == scx::block_type::ModelNodeBlock || type == scx::block_type::ViewNodeBlock;
}

// A node block: name, parent name, user properties, the local matrix, then by kind.
bool ReadNode(const W3dBlock& block, W3dNode& node) {
    // Fields are read without a check after each one; the reader's ok flag, returned at the end,
    // answers for all of them.
    FieldReader in(block.data);
    node.type = block.type;
    node.name = in.String();
    node.parent = in.String();
    node.properties = in.String();
    for (float& value : node.local.m) value = in.F32();
    // A group node matches none of the branches, as it ends with its matrix.
    if (block.type == scx::block_type::LightNodeBlock) {
        node.resource = in.String();
    } else if (block.type == scx::block_type::ModelNodeBlock) {
        node.resource = in.String();
        node.style = in.String();
        in.U32();  // side mode
        in.String();  // shader
    } else if (block.type == scx::block_type::ViewNodeBlock) {
        node.viewFlags = in.U32();
        in.Skip(8);  // near and far clip
        node.fieldOfView = in.F32();
        // 60 bytes in all. Skipped fields still have to be passed over exactly, or the names and
        // the orthographic height after them would be read from the wrong place.
        in.Skip(4 * 4 + 4 + 4 * 4 + 4 * 4 + 4 + 4);  // viewport, clear flags and values
        for (int k = 0; k < 3; ++k) in.String();     // root and referenced nodes
        node.orthographicHeight = in.F32();
        in.Skip(4 * 4 + 4 + 4);  // fog
    }
    return in.ok;
}

// A light resource block: name, type, attributes, colour, attenuation, spot angle and a zero.
bool ReadLight(const W3dBlock& block, std::string& name, W3dLight& light) {
    FieldReader in(block.data);
    // The name goes straight to the caller's string, so a failure message can show it even when a
    // later field fails.
    name = in.String();
    light.type = in.U8();
    light.attributes = in.U8();
    for (float& value : light.color) value = in.F32();
    for (float& value : light.attenuation) value = in.F32();
    light.spotAngle = in.F32();
    in.F32();
    return in.ok;
}

bool IsStylisedShaderBlock(uint32_t type) {
    return type == scx::block_type::InkerShaderBlock || type == scx::block_type::PainterShaderBlock ||
           type == scx::block_type::EngraverShaderBlock || type == scx::block_type::NewsprintShaderBlock;
}

// A stylised shader block: name, chain number, attributes, then by kind: the inker a switches byte,
// three floats and a colour; the painter a word, two floats and three words; the engraver three
// floats and the newsprint two. Nothing follows.
bool ReadStylisedShader(const W3dBlock& block, W3dStylisedShader& shader) {
    FieldReader in(block.data);
    shader.type = block.type;
    shader.name = in.String();
    shader.chainNumber = in.U32();
    shader.attributes = in.U32();
    const auto floats = [&](int count) {
        for (int k = 0; k < count; ++k) shader.floats.push_back(in.F32());
    };
    if (block.type == scx::block_type::InkerShaderBlock) {
        shader.switches = in.U8();
        floats(3);
        shader.colour = in.Colour();
    } else if (block.type == scx::block_type::PainterShaderBlock) {
        // The words and floats interleave in the block but land in separate lists: words[0] is
        // field one, the floats are fields two and three, and words[1] to words[3] are fields four
        // to six.
        shader.words.push_back(in.U32());
        floats(2);
        for (int k = 0; k < 3; ++k) shader.words.push_back(in.U32());
    } else {
        // Whatever is neither inker nor painter is read as engraver or newsprint, so callers must
        // filter with IsStylisedShaderBlock first.
        floats(block.type == scx::block_type::EngraverShaderBlock ? 3 : 2);
    }
    // Leftover bytes count as a failure here, while ReadNode and ReadLight accept them.
    size_t rest = 0;
    in.Rest(&rest);
    return in.ok && rest == 0;
}

}  // namespace

// The length is little-endian: bytes 3 and 1 mean 3 + 256 = 259 characters. Data too short for the
// length or for the characters gives an empty name.
std::string LeadingName(const std::vector<uint8_t>& data) {
    if (data.size() < 2) return {};
    const size_t length = data[0] | (data[1] << 8);
    if (2 + length > data.size()) return {};
    return std::string(data.begin() + 2, data.begin() + 2 + static_cast<std::ptrdiff_t>(length));
}

// The element at a row and column is m[4 * column + row]. The right matrix acts first: for
// matrices whose last row is 0, 0, 0, 1, (a * b).Apply(p) equals a.Apply(b.Apply(p)), apart from
// rounding.
W3dMatrix W3dMatrix::operator*(const W3dMatrix& right) const {
    W3dMatrix product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * right.m[4 * column + k];
            product.m[4 * column + row] = sum;
        }
    return product;
}

// The last row is ignored and there is no division by w, so this suits affine matrices, not
// projections.
std::array<float, 3> W3dMatrix::Apply(const std::array<float, 3>& point) const {
    std::array<float, 3> result{};
    for (int row = 0; row < 3; ++row)
        result[row] = m[row] * point[0] + m[4 + row] * point[1] + m[8 + row] * point[2] + m[12 + row];
    return result;
}

W3dMatrix W3dContents::WorldMatrix(const std::string& node) const {
    W3dMatrix world;
    // Parents up to a root, whose parent name is empty, guarding against a cycle.
    auto found = nodes.find(node);
    // The bound ends the walk when parent names form a loop. A parent name that is not in the map
    // ends it too, as if the node before it were a root.
    for (size_t depth = 0; depth <= nodes.size() && found != nodes.end(); ++depth) {
        // The parent goes on the left, since its matrix must act after those of the nodes below
        // it.
        world = found->second.local * world;
        if (found->second.parent.empty()) break;
        found = nodes.find(found->second.parent);
    }
    return world;
}

void Bounds::Add(const float point[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        // The inverted starting limits let the first point set both ends: after adding x = 5
        // alone, low and high are both 5 on that axis.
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
    // at() throws std::out_of_range for a model that was not read, so a misspelt name cannot pass
    // for a model with no triangles.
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
    return ReadW3dBytes(bytes, contents, prepare);
}

// Expects empty contents: the second loop covers all stored blocks, so blocks left from an earlier
// read would be fed to their decoders again.
bool ReadW3dBytes(const std::vector<uint8_t>& bytes, W3dContents& contents,
                  const std::function<void(const std::string& model, w3d_test::ModelDecoder&)>& prepare) {
    for (size_t at = 0; at < bytes.size();) {
        if (at + 8 > bytes.size()) {
            ADD_FAILURE() << "a block header runs past the end at " << at;
            return false;
        }
        const uint32_t type = scx::LoadLittleEndian32(&bytes[at]);
        // Held in 64 bits so that adding the header and rounding up cannot wrap for a size near
        // the 32-bit limit.
        const uint64_t size = scx::LoadLittleEndian32(&bytes[at + 4]);
        if (at + 8 + size > bytes.size()) {
            ADD_FAILURE() << "block " << std::hex << type << " runs past the end";
            return false;
        }
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
        contents.blocks.push_back({type, std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(size))});
        // Block data is padded to a multiple of four, and the stored size leaves the padding out:
        // a size of 5 advances by 8 + 8 = 16 bytes. The last block may lack its padding, because
        // stepping past the end just ends the loop.
        at += 8 + (size + 3) / 4 * 4;
    }
    for (const W3dBlock& block : contents.blocks) {
        if (IsNodeBlock(block.type)) {
            W3dNode node;
            if (!ReadNode(block, node)) {
                ADD_FAILURE() << "node block " << std::hex << block.type << " runs past its data";
                return false;
            }
            // A later node with the same name replaces the earlier one.
            contents.nodes[node.name] = node;
        } else if (block.type == scx::block_type::LightResourceBlock) {
            std::string name;
            W3dLight light;
            if (!ReadLight(block, name, light)) {
                ADD_FAILURE() << "light block " << name << " runs past its data";
                return false;
            }
            contents.lights[name] = light;
        } else if (IsStylisedShaderBlock(block.type)) {
            W3dStylisedShader shader;
            if (!ReadStylisedShader(block, shader)) {
                ADD_FAILURE() << "shader block " << std::hex << block.type << " does not hold its fields";
                return false;
            }
            contents.stylisedShaders.push_back(shader);
        }
        if (!IsModelBlock(block.type)) continue;
        const std::string name = LeadingName(block.data);
        // Blocks with the same leading name share one decoder and reach it in file order, so its
        // state builds up across them; prepare runs only when the decoder is new.
        const auto [model, added] = contents.models.try_emplace(name);
        if (added && prepare) prepare(name, model->second);
        w3d_test::Held<scx::DataBlockInterface> data = w3d_test::BlockOf(block.data, block.type);
        if (!model->second.Read(data.get())) return false;
    }
    return true;
}

}  // namespace e2e
