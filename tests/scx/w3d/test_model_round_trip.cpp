// A model written by the modifier encoder and read back by the test decoder, step by step, equals
// the compiled model at every resolution.

#include <algorithm>
#include <cmath>
#include <string>

#include "model_decoder.h"
#include "scene_write_fixture.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/w3d_result_codes.h"
#include "writer_models.h"

namespace {

using namespace scx;
using namespace w3d_test;
using scene_testing::Grid;
using scene_testing::Torus;

struct RoundTripCase {
    std::string label;
    ModelRecipe recipe;
    uint32_t precisionFactor;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) { return out << c.label; }

class ModelRoundTrip : public SceneWriteTest, public testing::WithParamInterface<RoundTripCase> {};

// Decoded mesh j, with k updates applied, against the compiled mesh with the same k updates.
void ExpectSameMesh(const DecodedMesh& decoded, SCXMesh* mesh, const QuantisationSteps& steps, uint32_t j) {
    ASSERT_EQ(decoded.positions.size(), mesh->GetVertexCount()) << "mesh " << j;
    ASSERT_EQ(decoded.faces.size(), mesh->GetFaceCount()) << "mesh " << j;
    MeshAttributeIterator positions, normals, texCoords, faces;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetTexCoordIterator(&texCoords, 0);
    mesh->GetFaceIterator(&faces);
    for (uint32_t f = 0; f < decoded.faces.size(); ++f)
        for (uint32_t c = 0; c < 3; ++c)
            ASSERT_EQ(decoded.faces[f][c], faces.At<MeshFace>(f)->vertex[c]) << "mesh " << j << " face " << f;
    for (uint32_t v = 0; v < decoded.positions.size(); ++v) {
        for (uint32_t k = 0; k < 3; ++k)
            ASSERT_NEAR(decoded.positions[v][k], positions.At<float>(v)[k], steps.position) << "vertex " << v;
        // Normals are coarse near their predictor's axis; they are compared with what the encoder
        // rebuilt (ExpectWrittenBack) and here only for their direction.
        double dot = 0.0;
        for (uint32_t k = 0; k < 3; ++k) dot += double(decoded.normals[v][k]) * normals.At<float>(v)[k];
        ASSERT_GT(dot, 0.99) << "vertex " << v;
        for (uint32_t k = 0; k < 2; ++k)
            ASSERT_NEAR(decoded.texCoords[v][0][k], texCoords.At<float>(v)[k], steps.texCoord) << "vertex " << v;
    }
}

// What the encoder left in its meshes is exactly what the reader rebuilt.
void ExpectWrittenBack(const DecodedMesh& decoded, SCXMesh* mesh) {
    MeshAttributeIterator positions, normals, texCoords;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetTexCoordIterator(&texCoords, 0);
    for (uint32_t v = 0; v < decoded.positions.size(); ++v) {
        for (uint32_t k = 0; k < 3; ++k) {
            ASSERT_EQ(decoded.positions[v][k], positions.At<float>(v)[k]) << "vertex " << v;
            ASSERT_NEAR(decoded.normals[v][k], normals.At<float>(v)[k], 1e-6f) << "vertex " << v;
        }
        for (uint32_t k = 0; k < 2; ++k) ASSERT_EQ(decoded.texCoords[v][0][k], texCoords.At<float>(v)[k]);
    }
}

TEST_P(ModelRoundTrip, DecodesToTheCompiledMeshAtEveryResolution) {
    const RoundTripCase& c = GetParam();
    ReferenceModel reference(c.recipe);
    Held<ModelResourceInterface> resource(MakeModelResource(scene_.get(), c.recipe));
    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    const TextString name("model");
    ASSERT_EQ(encoder->SetModifierChain(resource.get(), &name), ResultOk);
    encoder->SetPrecisionFactor(c.precisionFactor);

    ModelDecoder decoder;
    uint32_t stepsChecked = 0;
    decoder.afterStep = [&](uint32_t step) {
        for (uint32_t j = 0; j < decoder.meshes.size(); ++j) {
            const DecodedMesh& mesh = decoder.meshes[j];
            const uint32_t* table = reference.model.set.resolutionTables[j];
            uint32_t due = 0, allowed = 0;
            for (uint32_t u = 0; u < mesh.updateCount; ++u) {
                due += table[u] <= step;
                allowed += table[u] <= step + 1;
            }
            ASSERT_GE(mesh.updatesApplied, due) << "step " << step;
            ASSERT_LE(mesh.updatesApplied, allowed) << "step " << step;
            reference.controller->GetMeshUpdater(j)->SetStep(mesh.updatesApplied);
            ExpectSameMesh(mesh, reference.model.group.GetMesh(j), decoder.steps, j);
        }
        ++stepsChecked;
    };
    // Each neighbour read names the face the record of that corner names, in the adjacency of the
    // step being read.
    uint32_t neighboursChecked = 0;
    decoder.onNeighbour = [&](uint32_t step, uint32_t j, uint32_t face, uint32_t c, const std::vector<uint32_t>& list,
                              const NeighbourReference& read) {
        FaceAdjacency& adjacency = *reference.model.group.adjacency;
        reference.rings->SetResolution(step);
        const AdjacencyRecord* record = adjacency.Record(j, face);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(read.faceFlags, record->faceFlags);
        EXPECT_EQ(read.cornerFlags, record->cornerFlags[c]);
        uint32_t mesh = read.mesh, target = read.face;
        if (read.kind < 4) {
            uint32_t corner = read.kind;
            mesh = j, target = list.at(read.walkEntry);
            for (uint32_t l = 0; l < read.walkSteps; ++l) {
                const AdjacencyRecord* at = adjacency.Record(mesh, target);
                ASSERT_NE(at, nullptr);
                mesh = at->neighbourMesh[corner], target = at->neighbourFace[corner];
                corner = at->cornerFlags[corner] & corner_flag::kCornerMask;
            }
        }
        EXPECT_EQ(mesh, record->neighbourMesh[c]) << "step " << step << " face " << face << " corner " << c;
        EXPECT_EQ(target, record->neighbourFace[c]) << "step " << step << " face " << face << " corner " << c;
        ++neighboursChecked;
    };
    for (;;) {
        Held<DataBlockInterface> block;
        const ResultCode result = encoder->GetNextBlock(block.Out());
        ASSERT_TRUE(Succeeded(result)) << result;
        ASSERT_TRUE(decoder.Read(block.get()));
        if (result == ResultLastBlock) break;
    }
    EXPECT_EQ(decoder.name, "model");
    EXPECT_EQ(decoder.meshes.size(), c.recipe.meshCount);
    EXPECT_EQ(decoder.flags & 2, c.recipe.neighbourData ? 2u : 0u);
    EXPECT_EQ(decoder.adjacencyChangeCounts.size(), c.recipe.neighbourData ? decoder.resolutionCount : 0u);
    EXPECT_EQ(decoder.resolutionCount, reference.model.set.maxResolution);
    EXPECT_EQ(stepsChecked, decoder.resolutionCount);
    EXPECT_EQ(neighboursChecked > 0, c.recipe.neighbourData);
    for (const DecodedMesh& mesh : decoder.meshes) EXPECT_EQ(mesh.updatesApplied, mesh.updateCount);
    // Update blocks carry 255, 255, 511, 1023, then 2047 steps.
    uint32_t remaining = decoder.resolutionCount;
    for (size_t k = 0; k < decoder.updateBlockSteps.size(); ++k) {
        const uint32_t size = k < 2 ? 255 : k == 2 ? 511 : k == 3 ? 1023 : 2047;
        EXPECT_EQ(decoder.updateBlockSteps[k], std::min(size, remaining)) << "block " << k;
        remaining -= decoder.updateBlockSteps[k];
    }

    // The model is back at its resolution, full here, holding what the reader rebuilt.
    float fraction = 0.0f;
    resource->GetResolutionFraction(&fraction);
    EXPECT_EQ(fraction, 1.0f);
    ModelDataInterface* data = resource->GetModelData();
    SCXMeshGroup* group = nullptr;
    data->GetMeshGroup(&group);
    for (uint32_t j = 0; j < group->count; ++j) {
        EXPECT_EQ(group->GetMesh(j)->GetFaceCount(), group->GetMesh(j)->GetMaxFaceCount());
        ExpectWrittenBack(decoder.meshes[j], group->GetMesh(j));
    }
    data->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelRoundTrip,
    testing::Values(RoundTripCase{"torus", {Torus(8, 6), 1, false, 0.0, 1}, 100},
                    RoundTripCase{"three_materials", {Torus(10, 8), 3, false, 0.0, 2}, 100},
                    RoundTripCase{"grid_with_neighbours", {Grid(6), 2, true, 0.0, 3}, 100},
                    RoundTripCase{"torus_with_neighbours", {Torus(9, 7), 3, true, 0.0, 4}, 999},
                    RoundTripCase{"far_collapses", {Torus(8, 8), 2, false, 0.5, 5}, 1000},
                    RoundTripCase{"six_hundred_steps", {Torus(30, 20), 2, false, 0.0, 6}, 100}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.label; });

}  // namespace
