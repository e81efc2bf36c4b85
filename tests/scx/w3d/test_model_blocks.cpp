// The blocks of one model as the modifier encoder writes them: layouts, order, priorities, the
// step schedule, and values a naive conversion would break.

#include <cmath>
#include <vector>

#include "model_decoder.h"
#include "scene_write_fixture.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/modifier_encoder.h"
#include "writer_models.h"

namespace {

using namespace scx;
using namespace w3d_test;

constexpr uint32_t kAllAttributes = 0x1F;  // positions, normals, both colours, one texture layer

struct EncodedBlock {
    Held<DataBlockInterface> block;
    uint32_t type;
    uint32_t priority;
    ResultCode result;
};

class ModelBlocksTest : public SceneWriteTest {
protected:
    // Every block of the chain, in the order the encoder hands them out.
    std::vector<EncodedBlock> Encode(ModifierInterface* chain, uint32_t precisionFactor = kDefaultPrecisionFactor) {
        Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
        const TextString name("hand");
        EXPECT_EQ(encoder->SetModifierChain(chain, &name), ResultOk);
        encoder->SetPrecisionFactor(precisionFactor);
        std::vector<EncodedBlock> blocks;
        for (ResultCode result = ResultOk; result == ResultOk;) {
            EncodedBlock encoded{};
            result = encoder->GetNextBlock(encoded.block.Out());
            EXPECT_TRUE(Succeeded(result)) << result;
            if (!encoded.block) break;
            encoded.block->GetBlockType(&encoded.type);
            encoded.priority = encoded.block->GetPriority();
            encoded.result = result;
            blocks.push_back(std::move(encoded));
        }
        return blocks;
    }

    ModelDecoder Decode(const std::vector<EncodedBlock>& blocks) {
        ModelDecoder decoder;
        decoder.afterStep = [&](uint32_t) {
            std::vector<uint32_t> sent, applied;
            for (const DecodedMesh& mesh : decoder.meshes) {
                sent.push_back(uint32_t(mesh.updates.size()));
                applied.push_back(mesh.updatesApplied);
            }
            sentAfterStep_.push_back(sent);
            appliedAfterStep_.push_back(applied);
        };
        for (const EncodedBlock& encoded : blocks) EXPECT_TRUE(decoder.Read(encoded.block.get()));
        decoder.afterStep = nullptr;
        return decoder;
    }

    std::vector<std::vector<uint32_t>> sentAfterStep_;
    std::vector<std::vector<uint32_t>> appliedAfterStep_;  // in effect at the resolution after the step
};

TEST_F(ModelBlocksTest, ModelResourceBlockDeclaresMeshesStylesBoundsAndSteps) {
    Held<ModelResourceInterface> resource(MakeHandModel(scene_.get(), kAllAttributes));
    AddStyle(scene_.get(), resource.get());
    const std::vector<EncodedBlock> blocks = Encode(resource.get(), 1000);
    ASSERT_FALSE(blocks.empty());

    ModelDataInterface* data = resource->GetModelData();
    float* capacities = nullptr;
    ASSERT_EQ(data->GetCapacities(&capacities), ResultOk);
    float sphere[4] = {};
    ASSERT_EQ(data->GetBoundingSphere(sphere), ResultOk);
    data->Release();
    ASSERT_GT(sphere[3], 0.0f);

    Held<BitStreamInterface> expected = NewStream();
    const auto string = [&](const char* text) {
        const TextString value(text);
        expected->WriteString(&value);
    };
    string("hand");
    expected->WriteU32(4);  // the model data's hierarchy is still flagged; no neighbour data
    expected->WriteU32(2);
    const uint32_t meshFields[2][4] = {{5, 3, 0, 4}, {3, 1, 0, 1}};
    for (uint32_t j = 0; j < 2; ++j) {
        for (uint32_t field : meshFields[j]) expected->WriteU32(field);
        expected->WriteF32(capacities[j]);
        expected->WriteU32(0x13);  // the colour bits are not declared
    }
    expected->WriteU32(1);
    for (const char* text : {"DefaultStyle", "Default", "Gloss"}) string(text);
    for (float value : sphere) expected->WriteF32(value);
    expected->WriteF32(1.0f);
    for (float step : {sphere[3] / 262144.0f, 1.0f / 16384.0f, 1.0f / 16384.0f, 1.0f / 512.0f, 1.0f / 16384.0f})
        expected->WriteF32(step);
    expected->WriteU32(6);
    EXPECT_EQ(BytesOf(blocks[0].block.get()), StreamBytes(expected.get()));
}

// Without neighbour data: declaration and index table at priority 0, then the update blocks at the
// model's priority; the index table codes each mesh's index deltas.
TEST_F(ModelBlocksTest, IndexTableAndBlockOrder) {
    Held<ModelResourceInterface> resource(MakeHandModel(scene_.get(), kAllAttributes));
    resource->SetPriority(10, 0, 0);
    const std::vector<EncodedBlock> blocks = Encode(resource.get());
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].type, block_type::ModelResourceBlock);
    EXPECT_EQ(blocks[1].type, block_type::ModelIndexTableBlock);
    EXPECT_EQ(blocks[2].type, block_type::ModelUpdateBlock);
    EXPECT_EQ(blocks[0].priority, 0u);
    EXPECT_EQ(blocks[1].priority, 0u);
    EXPECT_EQ(blocks[2].priority, 10u);
    EXPECT_EQ(blocks[2].result, ResultLastBlock);

    Held<BitStreamInterface> expected = NewStream();
    const TextString name("hand");
    expected->WriteString(&name);
    for (uint32_t delta : {0u, 1u, 1u, 3u, 3u}) expected->WriteCompressedU32(1, delta);
    expected->WriteU32(0);
    EXPECT_EQ(BytesOf(blocks[1].block.get()), StreamBytes(expected.get()));
}

// The update blocks are coded beside the recording of the next ones: a memory failure in the
// encoding is answered, and the blocks handed out are the whole encoding's first ones, in order,
// with none missing between them. Which allocation is the failing one depends on how the coding
// threads run; where it is one the encoder can do without (a tape's room made ahead, which the
// recording grows anyway), the encoding is whole.
TEST_F(ModelBlocksTest, AFailureKeepsTheBlocksBeforeItAndNoneAfter) {
    const ModelRecipe recipe{scene_testing::Torus(48, 44), 1, true, 0.0, 8};
    uint64_t allocations = 0;  // by the last encoding
    const auto encode = [&](uint64_t failing, ResultCode* encoded) {
        Held<ModelResourceInterface> resource(MakeModelResource(scene_.get(), recipe));
        Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
        const TextString name("torus");
        EXPECT_EQ(encoder->SetModifierChain(resource.get(), &name), ResultOk);
        const uint64_t before = host().AllocationCount();
        host().FailNthAllocation(failing);
        *encoded = encoder->EncodeAll();
        host().FailNthAllocation(0);
        allocations = host().AllocationCount() - before;
        Held<DataBlockInterface> block;
        if (Failed(*encoded)) {
            EXPECT_EQ(encoder->GetNextBlock(block.Out()), *encoded);  // answered first
        }
        std::vector<std::vector<uint8_t>> blocks;
        for (ResultCode result = ResultOk; result == ResultOk;) {
            result = encoder->GetNextBlock(block.Out());
            if (block) blocks.push_back(BytesOf(block.get()));
        }
        return blocks;
    };
    ResultCode encoded = ResultOk;
    const std::vector<std::vector<uint8_t>> whole = encode(0, &encoded);
    ASSERT_EQ(encoded, ResultOk);
    ASSERT_GE(whole.size(), 3u + 5u);  // declaration, index table, neighbours, five update blocks
    const uint64_t wholeAllocations = allocations;
    uint32_t answered = 0, doneWithout = 0;
    for (uint64_t failing = 1; failing <= wholeAllocations; failing += wholeAllocations / 15 + 1) {
        SCOPED_TRACE(failing);
        const std::vector<std::vector<uint8_t>> blocks = encode(failing, &encoded);
        if (encoded == ResultOk) {
            ++doneWithout;
            EXPECT_EQ(blocks, whole);
            continue;
        }
        ++answered;
        EXPECT_EQ(encoded, ResultOutOfMemory);
        ASSERT_LT(blocks.size(), whole.size());
        for (size_t k = 0; k < blocks.size(); ++k) EXPECT_EQ(blocks[k], whole[k]) << "block " << k;
    }
    EXPECT_GT(answered, doneWithout);
}

// Each step sends at most one update per mesh, any update due by the next step: mesh 0 with
// updates at 0, 1, 2, 5 and mesh 1 with one at 3. An update takes effect once the resolution
// rises above its index.
TEST_F(ModelBlocksTest, UpdatesFollowTheStepSchedule) {
    Held<ModelResourceInterface> resource(MakeHandModel(scene_.get(), kAllAttributes));
    const ModelDecoder decoder = Decode(Encode(resource.get()));
    const std::vector<std::vector<uint32_t>> sent = {{1, 0}, {2, 0}, {3, 1}, {3, 1}, {4, 1}, {4, 1}};
    const std::vector<std::vector<uint32_t>> applied = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(sentAfterStep_, sent);
    EXPECT_EQ(appliedAfterStep_, applied);
    EXPECT_EQ(decoder.updateBlockSteps, std::vector<uint32_t>{6});
}

// Coincident points (radius 0), a zero normal and texture coordinates far beyond 32 bits of steps
// give finite steps and values, and the reader gets exactly what the encoder kept.
TEST_F(ModelBlocksTest, DegenerateValuesStayFinite) {
    Held<ModelResourceInterface> resource(
        MakeHandModel(scene_.get(), kAllAttributes, [](uint32_t mesh, uint32_t v, HandVertex& vertex) {
            for (float& value : vertex.position) value = 2.0f;
            if (mesh == 0 && v == 4) vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0.0f;
            if (mesh == 0 && v == 3) vertex.texCoord[0] = 1e30f, vertex.texCoord[1] = -1e30f;
        }));
    const ModelDecoder decoder = Decode(Encode(resource.get()));
    EXPECT_EQ(decoder.sphere[3], 0.0f);
    EXPECT_EQ(decoder.steps.position, StepsForPrecision(kDefaultPrecisionFactor, 1.0f).position);
    EXPECT_TRUE(std::isfinite(decoder.steps.position) && decoder.steps.position > 0.0f);

    ModelDataInterface* data = resource->GetModelData();
    SCXMeshGroup* group = nullptr;
    data->GetMeshGroup(&group);
    for (uint32_t j = 0; j < 2; ++j) {
        VertexDescriptor vertices;
        group->GetMesh(j)->GetVertexDescriptor(&vertices);
        const DecodedMesh& mesh = decoder.meshes[j];
        for (uint32_t v = 0; v < mesh.positions.size(); ++v) {
            const auto* kept = reinterpret_cast<const float*>(vertices.vertexData + v * vertices.stride);
            for (uint32_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(mesh.positions[v][k], 2.0f, decoder.steps.position);
                EXPECT_EQ(mesh.positions[v][k], kept[vertices.layout.positionOffset / 4 + k]);
                EXPECT_TRUE(std::isfinite(mesh.normals[v][k])) << "mesh " << j << " vertex " << v;
            }
            for (uint32_t k = 0; k < 2; ++k) {
                EXPECT_TRUE(std::isfinite(mesh.texCoords[v][0][k]));
                EXPECT_EQ(mesh.texCoords[v][0][k], kept[vertices.layout.texCoordOffset / 4 + k]);
            }
        }
    }
    data->Release();
    // The far coordinate went out as the largest step count from its predictor (0.5, 0.5).
    EXPECT_EQ(decoder.meshes[0].texCoords[3][0][0], Dequantise(0.5f, 0xFFFFFFFFu, decoder.steps.texCoord, false));
}

}  // namespace
