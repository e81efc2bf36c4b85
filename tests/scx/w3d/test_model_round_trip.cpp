// A model written by the modifier encoder and read back by the test decoder, step by step, equals
// the compiled model at every resolution: its faces, its neighbour rings, and its vertices within a
// quantisation step.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "decoded_mesh_checks.h"
#include "model_decoder.h"
#include "scene_write_fixture.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/modifier_encoder.h"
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
    uint32_t checkedEvery = 1;  // resolutions compared: every one, or every n-th of a long model
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) { return out << c.label; }

// Updates sent while an earlier update of their mesh, sent before it takes effect, is still
// waiting, with a face in their face list that the waiting update adds or re-points: where coding
// against the faces as they stand at the step differs from coding against everything sent.
uint32_t UpdatesPastWaitingOnes(const RenderUpdateSet& set) {
    uint32_t count = 0;
    for (uint32_t j = 0; j < set.meshCount; ++j) {
        const MeshUpdateList* list = set.updateLists[j];
        if (!list) continue;
        const uint32_t* table = set.resolutionTables[j];
        std::vector<std::set<uint32_t>> touched(list->stepCount);  // per update: faces it adds or re-points
        const FaceUpdateRecord* faceUpdate = list->faceUpdates;
        for (uint32_t u = 0, face = 0, step = 0; u < list->stepCount; ++u, ++step) {
            step = std::max(step, table[u] == 0 ? 0 : table[u] - 1);
            std::set<uint32_t> faceList;
            for (uint32_t f = 0; f < list->steps[u].faceUpdateCount; ++f, ++faceUpdate) {
                faceList.insert(faceUpdate->face);
                touched[u].insert(faceUpdate->face);
            }
            for (uint32_t f = 0; f < list->steps[u].facesAdded; ++f) touched[u].insert(face++);
            bool pastWaiting = false;
            for (uint32_t w = u; w-- > 0 && table[w] >= step;)
                for (uint32_t f : faceList) pastWaiting |= touched[w].count(f) > 0;
            count += pastWaiting;
        }
    }
    return count;
}

class ModelRoundTrip : public SceneWriteTest {
protected:
    // Writes the model, reads it back and compares every resolution with an untouched twin.
    void RoundTrip(const RoundTripCase& c) {
        ReferenceModel reference(c.recipe);
        SCXMeshGroup& group = reference.model.group;
        std::vector<MeshValues> input;
        for (uint32_t j = 0; j < group.count; ++j) input.push_back(ValuesOf(group.GetMesh(j)));
        Held<ModelResourceInterface> resource(MakeModelResource(scene_.get(), c.recipe));
        Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
        const TextString name("model");
        ASSERT_EQ(encoder->SetModifierChain(resource.get(), &name), ResultOk);
        encoder->SetPrecisionFactor(c.precisionFactor);

        ModelDecoder decoder;
        uint32_t stepsRead = 0;
        bool differs = false;  // the first difference says it
        decoder.afterStep = [&](uint32_t step) {
            ++stepsRead;
            if (differs || (step + 1) % c.checkedEvery != 0) return;
            reference.controller->SetResolution(step + 1);
            if (reference.rings) reference.rings->SetResolution(step + 1);
            const testing::AssertionResult same = ModelAsWritten(decoder, group, input);
            EXPECT_TRUE(same) << "at resolution " << step + 1;
            differs = !same;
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
        EXPECT_EQ(decoder.HasNeighbours(), c.recipe.neighbourData);
        EXPECT_EQ(decoder.adjacencyChanges.size(), c.recipe.neighbourData ? decoder.resolutionCount : 0u);
        EXPECT_EQ(decoder.resolutionCount, reference.model.set.maxResolution);
        EXPECT_EQ(stepsRead, decoder.resolutionCount);
        for (const DecodedMesh& mesh : decoder.meshes) EXPECT_EQ(mesh.updatesApplied, mesh.updateCount);
        // Update blocks carry 255, 255, 511, 1023, then 2047 steps.
        uint32_t remaining = decoder.resolutionCount;
        for (size_t k = 0; k < decoder.updateBlockSteps.size(); ++k) {
            const uint32_t size = k < 2 ? 255 : k == 2 ? 511 : k == 3 ? 1023 : 2047;
            EXPECT_EQ(decoder.updateBlockSteps[k], std::min(size, remaining)) << "block " << k;
            remaining -= decoder.updateBlockSteps[k];
        }

        // The model is back at its resolution, full here, holding what the reader rebuilt, its
        // adjacency too.
        float fraction = 0.0f;
        resource->GetResolutionFraction(&fraction);
        EXPECT_EQ(fraction, 1.0f);
        ModelDataInterface* data = resource->GetModelData();
        SCXMeshGroup* written = nullptr;
        data->GetMeshGroup(&written);
        for (uint32_t j = 0; j < written->count; ++j) {
            EXPECT_EQ(written->GetMesh(j)->GetFaceCount(), written->GetMesh(j)->GetMaxFaceCount());
            EXPECT_TRUE(ReadAsKept(decoder.meshes[j], written->GetMesh(j))) << "mesh " << j;
        }
        EXPECT_TRUE(ModelAsWritten(decoder, *written, input));
        data->Release();
    }
};

class ModelRoundTripCases : public ModelRoundTrip, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(ModelRoundTripCases, DecodesToTheCompiledModelAtEveryResolution) { RoundTrip(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Models, ModelRoundTripCases,
    testing::Values(RoundTripCase{"torus", {Torus(8, 6), 1, false, 0.0, 1}, 100},
                    RoundTripCase{"three_materials", {Torus(10, 8), 3, false, 0.0, 2}, 100},
                    RoundTripCase{"grid_with_neighbours", {Grid(6), 2, true, 0.0, 3}, 100},
                    RoundTripCase{"torus_with_neighbours", {Torus(9, 7), 3, true, 0.0, 4}, 999},
                    RoundTripCase{"far_collapses", {Torus(8, 8), 2, false, 0.5, 5}, 1000},
                    RoundTripCase{"six_hundred_steps", {Torus(30, 20), 2, false, 0.0, 6}, 100},
                    // More update blocks than are coded side by side.
                    RoundTripCase{"five_update_blocks", {Torus(70, 50), 2, true, 0.0, 7}, 100, 97}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.label; });

// Small meshes whose updates go out a step before they take effect, while the update sent before
// them still waits: each is coded against the faces as they stand at its step, and the reader
// that holds those faces rebuilds every resolution exactly.
TEST_F(ModelRoundTrip, UpdatesSentBeforeTheyTakeEffectDecodeExactly) {
    const RoundTripCase cases[] = {
        {"four_cells", {Grid(2), 1, false, 0.0, 2}, 1000},
        {"four_cells_with_neighbours", {Grid(2), 1, true, 0.0, 3}, 1000},
        {"two_materials", {Grid(3), 2, true, 0.0, 4}, 1000},
        {"small_torus", {Torus(4, 3), 1, true, 0.0, 5}, 1000},
        {"small_torus_far_collapses", {Torus(4, 4), 2, false, 0.5, 6}, 1000},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_GT(UpdatesPastWaitingOnes(ReferenceModel(c.recipe).model.set), 0u);
        RoundTrip(c);
    }
}

}  // namespace
