#include "model_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"

namespace w3d_test {
namespace {

using namespace scx;

// Reads fields in order and remembers the first failure; every read after it answers 0.
class Reader {
public:
    explicit Reader(BitStreamInterface* stream) : stream_(stream) {}

    uint32_t U32() {
        uint32_t value = 0;
        const ResultCode result = stream_->ReadU32(&value);
        return Take(result, value);
    }
    float F32() {
        float value = 0.0f;
        const ResultCode result = stream_->ReadF32(&value);
        return Take(result, value);
    }
    std::string String() {
        TextString text;
        if (Failed(stream_->ReadString(&text))) ok = false;
        return ok && text.Text() ? std::string(text.Text()) : std::string();
    }
    uint32_t Coded(uint32_t context) {
        uint32_t value = 0;
        const ResultCode result = stream_->ReadCompressedU32(context, &value);
        return Take(result, value);
    }
    uint8_t Coded8(uint32_t context) {
        uint8_t value = 0;
        const ResultCode result = stream_->ReadCompressedU8(context, &value);
        return Take(result, value);
    }
    uint32_t Uniform(uint32_t symbols) { return Coded(UniformContext(symbols)); }

    bool ok = true;

private:
    template <typename T>
    T Take(ResultCode result, T value) {
        if (Failed(result)) ok = false;
        return ok ? value : T();
    }
    BitStreamInterface* stream_;
};

constexpr uint32_t kNoPredictor = 4;

}  // namespace

bool ModelDecoder::Read(DataBlockInterface* block) {
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->SetDataBlock(block), ResultOk);
    uint32_t type = 0;
    block->GetBlockType(&type);
    switch (type) {
        case block_type::ModelResourceBlock: return ReadDeclaration(stream.get());
        case block_type::ModelIndexTableBlock: return ReadIndexTable(stream.get());
        case block_type::ModelAdjacencyBlock: return ReadAdjacency(stream.get());
        case block_type::ModelUpdateBlock: return ReadUpdates(stream.get());
        default: ADD_FAILURE() << "not a model block: " << std::hex << type; return false;
    }
}

bool ModelDecoder::ReadDeclaration(BitStreamInterface* stream) {
    Reader in(stream);
    name = in.String();
    flags = in.U32();
    meshes.assign(in.U32(), DecodedMesh());
    for (DecodedMesh& mesh : meshes) {
        mesh.maxVertices = in.U32();
        mesh.maxFaces = in.U32();
        mesh.faceUpdateCount = in.U32();
        mesh.updateCount = in.U32();
        mesh.value = in.F32();
        mesh.attributes = in.U32();
    }
    styles.assign(in.U32(), DecodedStyle());
    for (DecodedStyle& style : styles) {
        style.name = in.String();
        for (size_t j = 0; j < meshes.size(); ++j) style.shaderNames.push_back(in.String());
    }
    for (float& value : sphere) value = in.F32();
    resolutionSetting = in.F32();
    for (float* step : {&steps.position, &steps.texCoord, &steps.normal, &steps.normalArc, &steps.weight}) *step = in.F32();
    resolutionCount = in.U32();
    EXPECT_TRUE(in.ok) << "declaration";
    return in.ok;
}

bool ModelDecoder::ReadIndexTable(BitStreamInterface* stream) {
    Reader in(stream);
    EXPECT_EQ(in.String(), name);
    for (DecodedMesh& mesh : meshes) {
        uint32_t index = 0;
        for (uint32_t u = 0; u < mesh.updateCount; ++u) mesh.resolutionTable.push_back(index += in.Coded(1));
    }
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.ok) << "index table";
    return in.ok;
}

bool ModelDecoder::ReadAdjacency(BitStreamInterface* stream) {
    Reader in(stream);
    EXPECT_EQ(in.String(), name);
    adjacencyChangeCounts.assign(in.U32(), 0);
    for (uint32_t& count : adjacencyChangeCounts) {
        count = in.Coded(1);
        for (uint32_t c = 0; c < count; ++c) {
            in.Coded(2), in.U32(), in.Coded(3);
            in.Coded(4), in.U32(), in.Coded(5);
        }
    }
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.ok) << "adjacency";
    return in.ok;
}

// At step s every mesh sends its next update when that update takes effect at s + 1 or before.
bool ModelDecoder::ReadUpdates(BitStreamInterface* stream) {
    Reader in(stream);
    EXPECT_EQ(in.String(), name);
    const uint32_t count = in.U32();
    updateBlockSteps.push_back(count);
    for (uint32_t n = 0; n < count && in.ok; ++n) {
        const uint32_t step = stepsDecoded++;
        for (DecodedMesh& mesh : meshes) {
            if (mesh.updatesApplied >= mesh.updateCount || mesh.resolutionTable[mesh.updatesApplied] > step + 1) continue;
            if (!ReadUpdate(stream, mesh, step)) return false;
        }
        if (afterStep) afterStep(step);
    }
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.ok) << "update block";
    return in.ok;
}

bool ModelDecoder::ReadUpdate(BitStreamInterface* stream, DecodedMesh& mesh, uint32_t step) {
    Reader in(stream);
    const uint32_t verticesAdded = in.Coded(1), faceUpdates = in.Coded(3), facesAdded = in.Coded(2);
    const uint32_t faceCount = uint32_t(mesh.faces.size());
    std::vector<uint32_t> list(in.Coded(4));
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t previous = i == 0 ? 0 : list[i - 1];
        list[i] = previous + in.Uniform(faceCount - previous);
    }
    for (uint32_t face : list)
        if (face >= faceCount) return ADD_FAILURE() << "face list names face " << face, false;
    const auto corner = [&](uint32_t index, uint32_t c) { return mesh.faces.at(list.at(index))[c]; };

    const uint32_t base = uint32_t(mesh.positions.size());
    const uint32_t layers = (mesh.attributes >> 4) & 0x0F;
    for (uint32_t v = 0; v < verticesAdded; ++v) {
        std::array<float, 3> position{}, normal{};
        std::vector<std::array<float, 2>> texCoords(layers);
        if (mesh.attributes & 1) {
            const uint32_t c = in.Coded8(6);
            const std::array<float, 3> predicted = c < kNoPredictor ? mesh.positions.at(corner(in.Coded(5), c))
                                                                    : std::array<float, 3>{0.0f, 0.0f, 0.0f};
            const uint32_t signs = in.Coded8(7);
            for (uint32_t k = 0; k < 3; ++k)
                position[k] = Dequantise(predicted[k], in.Coded(8), steps.position, signs >> k & 1);
        }
        if (mesh.attributes & 2) {
            const uint32_t c = in.Coded8(10);
            const std::array<float, 3> predicted = c < kNoPredictor ? mesh.normals.at(corner(in.Coded(9), c))
                                                                    : std::array<float, 3>{0.0f, 0.0f, 1.0f};
            const uint32_t signs = in.Coded8(11);
            const uint32_t component = in.Coded(12);
            const double along = std::min(1.0, double(component) * double(steps.normal));
            const double across = std::sqrt((1.0 - along) * (1.0 + along));
            const double inverseStep = 1.0f / steps.normal;
            const uint32_t range = RoundMagnitude(std::acos(0.0) * inverseStep * across);
            const uint32_t azimuth = in.Uniform(range + 1);
            double local[3] = {0.0, 0.0, along};
            if (along < 1.0) {
                const double angle = double(azimuth) * double(steps.normalArc) / across;
                local[0] = across * std::cos(angle);
                local[1] = across * std::sin(angle);
            }
            for (uint32_t k = 0; k < 3; ++k)
                if (signs >> k & 1) local[k] = -local[k];
            const double p[3] = {predicted[0], predicted[1], predicted[2]};
            double n[3] = {local[0], local[1], local[2]};
            if (std::fabs(p[2]) < 1.0) {
                const double s = std::sqrt(1.0 - p[2] * p[2]);
                const double ex[3] = {p[2] * p[0] / s, p[2] * p[1] / s, -s}, ey[3] = {-p[1] / s, p[0] / s, 0.0};
                for (uint32_t k = 0; k < 3; ++k) n[k] = local[0] * ex[k] + local[1] * ey[k] + local[2] * p[k];
            }
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (uint32_t k = 0; k < 3; ++k) normal[k] = float(n[k] / length);
        }
        for (uint32_t t = 0; t < layers; ++t) {
            const uint32_t c = in.Coded8(14);
            const std::array<float, 2> predicted = c < kNoPredictor ? mesh.texCoords.at(corner(in.Coded(15), c)).at(t)
                                                                    : std::array<float, 2>{0.5f, 0.5f};
            const uint32_t signs = in.Coded8(16);
            for (uint32_t k = 0; k < 2; ++k)
                texCoords[t][k] = Dequantise(predicted[k], in.Coded(17), steps.texCoord, signs >> k & 1);
        }
        const uint32_t influences = in.Coded(18);
        for (uint32_t i = 0; i < influences; ++i) {
            in.Coded(19);
            if (i > 0) in.Coded(20);
        }
        mesh.positions.push_back(position);
        mesh.normals.push_back(normal);
        mesh.texCoords.push_back(texCoords);
    }

    // Face updates and new faces refer to the faces as they were before this update.
    struct Repoint {
        uint32_t face, corner, vertex;
    };
    std::vector<Repoint> repoints;
    for (uint32_t u = 0; u < faceUpdates; ++u) {
        const uint32_t face = list.at(in.Coded(21));
        const uint32_t c = in.Coded8(22);
        const uint32_t k = in.Coded(23);
        const uint32_t newVertex = k ? base + k - 1 : in.U32();
        const uint32_t h = in.Coded8(24);
        const uint32_t oldVertex = h < 3 ? mesh.faces.at(face)[h] : in.U32();
        EXPECT_EQ(mesh.faces.at(face).at(c), oldVertex) << "face " << face << " corner " << c;
        repoints.push_back({face, c, newVertex});
    }
    for (uint32_t f = 0; f < facesAdded; ++f) {
        std::array<uint32_t, 3> face{};
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t kind = in.Coded8(25);
            if (kind == 0) face[c] = in.U32();
            else if (kind == 1) face[c] = base + in.Coded(26);
            else {
                const uint32_t index = in.Coded(27);
                face[c] = corner(index, kind - 2) + in.Coded(28);
            }
        }
        if (flags & 2) {
            NeighbourReference references[3];
            const uint8_t faceFlags = in.Coded8(29);
            for (NeighbourReference& reference : references) {
                reference.faceFlags = faceFlags;
                reference.cornerFlags = in.Coded8(30);
            }
            const uint32_t faceIndex = uint32_t(mesh.faces.size());
            for (NeighbourReference& reference : references) {
                reference.kind = in.Coded8(31);
                if (reference.kind < 4) {
                    reference.walkEntry = in.Coded(34);
                    reference.walkSteps = in.Coded(35);
                    continue;
                }
                reference.mesh = in.Coded(32);
                if (reference.kind == 4) reference.face = in.Uniform(faceIndex);
                else if (reference.kind == 5) reference.face = faceIndex + in.Coded(33);
                else reference.face = list.at(reference.kind - 6) + in.Coded(36);
            }
            for (uint32_t c = 0; c < 3 && onNeighbour; ++c)
                onNeighbour(step, uint32_t(&mesh - meshes.data()), faceIndex, c, list, references[c]);
        }
        mesh.faces.push_back(face);
    }
    for (const Repoint& repoint : repoints) mesh.faces[repoint.face][repoint.corner] = repoint.vertex;
    ++mesh.updatesApplied;
    EXPECT_TRUE(in.ok) << "update";
    return in.ok;
}

}  // namespace w3d_test
