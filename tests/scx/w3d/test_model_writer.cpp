// The model writer's round robin over its encoders, precision factors, and the encoder's walk of
// a modifier chain.

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene_write_fixture.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/modifier_base.h"
#include "generator_fakes.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/model_writer.h"
#include "scx/w3d/modifier_encoder.h"
#include "writer_models.h"

namespace {

using namespace scx;
using namespace w3d_test;

// The name at the head of a block and its type.
std::pair<std::string, uint32_t> Head(DataBlockInterface* block) {
    Held<BitStreamInterface> stream = NewStream();
    stream->SetDataBlock(block);
    TextString name;
    stream->ReadString(&name);
    uint32_t type = 0;
    block->GetBlockType(&type);
    return {name.Text() ? name.Text() : "", type};
}

// The texture-coordinate step a model resource block declares.
float TexCoordStep(DataBlockInterface* block) {
    const std::vector<uint8_t> bytes = BytesOf(block);
    float step = 0.0f;
    std::memcpy(&step, &bytes[bytes.size() - 20], 4);  // four steps and the resolution count follow
    return step;
}

// Appends a new modifier of kind T to the resource's chain, which keeps it.
template <typename T>
void AppendNew(ModelResourceInterface* resource) {
    auto* modifier = new T();
    ASSERT_NE(modifier, nullptr);
    modifier->AddRef();
    EXPECT_EQ(resource->AppendModifier(modifier), ResultOk);
    modifier->Release();
}

class ModelWriterTest : public SceneWriteTest {
protected:
    void SetUp() override {
        SceneWriteTest::SetUp();
        writer_ = Create<SceneWriterInterface>(clsid::CSCXWriterModel);
    }
    void TearDown() override {
        writer_.Reset();
        SceneWriteTest::TearDown();
    }
    void Add(ModelResourceInterface* resource, const char* name) {
        const TextString text(name);
        ASSERT_EQ(writer_->AddEntry(resource, &text), ResultOk);
    }

    Held<SceneWriterInterface> writer_;
};

TEST_F(ModelWriterTest, WithoutEntriesIsDoneAtOnce) {
    Held<DataBlockInterface> block;
    EXPECT_EQ(writer_->GetNextBlock(block.Out()), ResultNotInitialized);
    ASSERT_EQ(writer_->Initialize(core_.get()), ResultOk);
    EXPECT_EQ(writer_->Initialize(core_.get()), ResultAlreadyInitialized);
    EXPECT_EQ(writer_->GetNextBlock(block.Out()), ResultWriterDone);
    EXPECT_FALSE(block);
}

// Blocks alternate between the models; a model is dropped after its last block.
TEST_F(ModelWriterTest, HandsOutBlocksInRoundRobin) {
    ASSERT_EQ(writer_->Initialize(core_.get()), ResultOk);
    Held<ModelResourceInterface> a(MakeHandModel(scene_.get(), 0x13));
    Held<ModelResourceInterface> b(MakeHandModel(scene_.get(), 0x13));
    Add(a.get(), "A");
    Add(b.get(), "B");
    std::vector<std::pair<std::string, uint32_t>> heads;
    std::vector<ResultCode> results;
    for (;;) {
        Held<DataBlockInterface> block;
        const ResultCode result = writer_->GetNextBlock(block.Out());
        results.push_back(result);
        if (!block) break;
        heads.push_back(Head(block.get()));
    }
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"A", block_type::ModelResourceBlock},   {"B", block_type::ModelResourceBlock},
        {"A", block_type::ModelIndexTableBlock}, {"B", block_type::ModelIndexTableBlock},
        {"A", block_type::ModelUpdateBlock},     {"B", block_type::ModelUpdateBlock}};
    EXPECT_EQ(heads, expected);
    const std::vector<ResultCode> answers = {ResultOk, ResultOk, ResultOk, ResultOk, ResultLastBlock, ResultLastBlock,
                                             ResultWriterDone};
    EXPECT_EQ(results, answers);
}

// Models of unequal block counts take turns in the order they were added; a model drops out of the
// turns after its last block, wherever it stands among them.
TEST_F(ModelWriterTest, ModelsOfUnequalLengthTakeTurnsUntilEachIsDone) {
    using scene_testing::Grid;
    const std::vector<std::pair<std::string, ModelRecipe>> recipes = {
        {"two updates", {Grid(17), 1, false, 0.0, 2}},
        {"one update", {Grid(4), 1, false, 0.0, 3}},
        {"four updates", {Grid(33), 1, false, 0.0, 4}},
        {"three updates", {Grid(26), 1, false, 0.0, 5}},
    };
    auto heads = [&](const std::vector<size_t>& models) {
        Held<SceneWriterInterface> writer = Create<SceneWriterInterface>(clsid::CSCXWriterModel);
        EXPECT_EQ(writer->Initialize(core_.get()), ResultOk);
        for (const size_t m : models) {
            Held<ModelResourceInterface> resource(MakeModelResource(scene_.get(), recipes[m].second));
            const TextString text(recipes[m].first.c_str());
            EXPECT_EQ(writer->AddEntry(resource.get(), &text), ResultOk);
        }
        std::vector<std::string> names;
        for (;;) {
            Held<DataBlockInterface> block;
            EXPECT_TRUE(Succeeded(writer->GetNextBlock(block.Out())));
            if (!block) return names;
            names.push_back(Head(block.get()).first);
        }
    };
    std::vector<size_t> length;  // blocks each model gives alone
    for (size_t m = 0; m < recipes.size(); ++m) length.push_back(heads({m}).size());
    ASSERT_EQ(std::set<size_t>(length.begin(), length.end()).size(), recipes.size()) << "each its own length";
    // Added in the recipes' order and the reverse one, so that the longest model stands at either end.
    const std::vector<std::vector<size_t>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    for (const std::vector<size_t>& order : orders) {
        std::vector<size_t> left = length;
        std::vector<std::string> expected;
        for (bool any = true; any;) {
            any = false;
            for (const size_t m : order) {
                if (left[m] == 0) continue;
                expected.push_back(recipes[m].first);
                --left[m];
                any = true;
            }
        }
        EXPECT_EQ(heads(order), expected);
    }
}

// The writer stores any factor; encoders made after it get at most 1000, earlier ones keep 100.
TEST_F(ModelWriterTest, PrecisionFactorReachesLaterEncoders) {
    ASSERT_EQ(writer_->Initialize(core_.get()), ResultOk);
    Held<ModelResourceInterface> before(MakeHandModel(scene_.get(), 0x13));
    Held<ModelResourceInterface> after(MakeHandModel(scene_.get(), 0x13));
    Add(before.get(), "before");
    Held<PrecisionFactorInterface> precision;
    ASSERT_EQ(writer_->QueryInterface(&PrecisionFactorInterface::kIid, reinterpret_cast<void**>(precision.Out())),
              ResultOk);
    ASSERT_EQ(precision->SetPrecisionFactor(5000), ResultOk);
    uint32_t factor = 0;
    ASSERT_EQ(precision->GetPrecisionFactor(&factor), ResultOk);
    EXPECT_EQ(factor, 5000u);
    Add(after.get(), "after");

    Held<DataBlockInterface> first, second;
    ASSERT_EQ(writer_->GetNextBlock(first.Out()), ResultOk);
    ASSERT_EQ(writer_->GetNextBlock(second.Out()), ResultOk);
    EXPECT_EQ(TexCoordStep(first.get()), StepsForPrecision(kDefaultPrecisionFactor, 1.0f).texCoord);
    EXPECT_EQ(TexCoordStep(second.get()), 1.0f / 16384.0f);

    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    ASSERT_EQ(encoder->SetPrecisionFactor(5000), ResultOk);
    ASSERT_EQ(encoder->GetPrecisionFactor(&factor), ResultOk);
    EXPECT_EQ(factor, 1000u);
}

// Every modifier of the chain gets its index and adds its blocks behind the model's.
TEST_F(ModelWriterTest, EncoderWalksTheChainGivingEachModifierItsIndex) {
    Held<ModelResourceInterface> resource(MakeHandModel(scene_.get(), 0x13));
    auto* physics = new PhysicsModifier();
    physics->AddRef();
    ASSERT_EQ(resource->AppendModifier(physics), ResultOk);
    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    const TextString name("chain");
    ASSERT_EQ(encoder->SetModifierChain(resource.get(), &name), ResultOk);
    std::vector<uint32_t> types;
    uint32_t finished = 1;
    for (ResultCode result = ResultOk; result == ResultOk;) {
        ASSERT_EQ(encoder->IsFinished(&finished), ResultOk);
        EXPECT_EQ(finished, 0u);
        Held<DataBlockInterface> block;
        result = encoder->GetNextBlock(block.Out());
        ASSERT_TRUE(block);
        types.push_back(Head(block.get()).second);
    }
    ASSERT_EQ(encoder->IsFinished(&finished), ResultOk);
    EXPECT_EQ(finished, 1u);
    EXPECT_EQ(types, (std::vector<uint32_t>{block_type::ModelResourceBlock, block_type::ModelIndexTableBlock,
                                            block_type::ModelUpdateBlock, block_type::PhysicsModifierBlock}));
    int32_t index = -1;
    ASSERT_EQ(resource->GetIndex(&index), ResultOk);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(physics->GetIndex(&index), ResultOk);
    EXPECT_EQ(index, 1);
    physics->Release();
}

// A chain holding a modifier the encoder cannot write fails through the model writer: no file
// lacks it silently.
TEST_F(ModelWriterTest, AChainWithAModifierItCannotWriteFails) {
    Held<ModelResourceInterface> resource(MakeHandModel(scene_.get(), 0x13));
    AppendNew<PlainModifier>(resource.get());
    ASSERT_EQ(writer_->Initialize(core_.get()), ResultOk);
    Add(resource.get(), "unknown");
    Held<DataBlockInterface> block;
    EXPECT_EQ(writer_->GetNextBlock(block.Out()), ResultUnsupported);
    EXPECT_FALSE(block);
}

// An encoder that encoded before its first GetNextBlock (as the model writer has models encoded
// side by side) answers the encoding's failure at that call, then hands out what was queued.
TEST_F(ModelWriterTest, AFailureOfAnEarlierEncodingIsAnsweredByTheFirstBlockAskedFor) {
    Held<ModelResourceInterface> resource(MakeHandModel(scene_.get(), 0x13));
    AppendNew<PlainModifier>(resource.get());
    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    const TextString name("early");
    ASSERT_EQ(encoder->SetModifierChain(resource.get(), &name), ResultOk);
    EXPECT_EQ(encoder->EncodeAll(), ResultUnsupported);
    Held<DataBlockInterface> block;
    EXPECT_EQ(encoder->GetNextBlock(block.Out()), ResultUnsupported);
    EXPECT_FALSE(block);
    ASSERT_EQ(encoder->GetNextBlock(block.Out()), ResultOk);
    EXPECT_EQ(Head(block.get()).second, block_type::ModelResourceBlock);
}

// Models of a model resource alone are encoded side by side: each model's blocks are those it
// gives written alone, and the models after and between them (one with a further modifier,
// encoded at its turn) are untouched by it.
TEST_F(ModelWriterTest, ModelsEncodedSideBySideGiveTheBlocksEachGivesAlone) {
    using scene_testing::Grid;
    const std::vector<std::pair<std::string, ModelRecipe>> recipes = {
        {"grid", {Grid(9), 1, true, 0.0, 3}},       {"torus", {scene_testing::Torus(12, 8), 1, true, 0.0, 5}},
        {"two", {Grid(6), 2, true, 0.0, 4}},         {"plain", {Grid(7), 1, false, 0.0, 2}},
        {"physics", {Grid(5), 1, true, 0.0, 6}},     {"far", {Grid(8), 1, false, 0.3, 7}},
    };
    auto make = [&](const std::pair<std::string, ModelRecipe>& recipe) {
        Held<ModelResourceInterface> resource(MakeModelResource(scene_.get(), recipe.second));
        AddStyle(scene_.get(), resource.get());  // its shader names come from the scene's palette
        if (recipe.first == "physics") AppendNew<PhysicsModifier>(resource.get());
        return resource;
    };
    using Blocks = std::map<std::string, std::vector<std::vector<uint8_t>>>;
    size_t written = 0;  // the recipe of a model written alone
    auto write = [&](const std::vector<Held<ModelResourceInterface>>& resources) {
        Held<SceneWriterInterface> writer = Create<SceneWriterInterface>(clsid::CSCXWriterModel);
        EXPECT_EQ(writer->Initialize(core_.get()), ResultOk);
        for (size_t i = 0; i < resources.size(); ++i) {
            const TextString text(recipes[resources.size() == 1 ? written : i].first.c_str());
            EXPECT_EQ(writer->AddEntry(resources[i].get(), &text), ResultOk);
        }
        Blocks blocks;
        for (;;) {
            Held<DataBlockInterface> block;
            const ResultCode result = writer->GetNextBlock(block.Out());
            EXPECT_TRUE(Succeeded(result)) << result;
            if (!block) break;
            blocks[Head(block.get()).first].push_back(BytesOf(block.get()));
        }
        return blocks;
    };

    Blocks alone;
    for (written = 0; written < recipes.size(); ++written) {
        std::vector<Held<ModelResourceInterface>> one;
        one.push_back(make(recipes[written]));
        alone.merge(write(one));
    }
    std::vector<Held<ModelResourceInterface>> resources;
    for (const auto& recipe : recipes) resources.push_back(make(recipe));
    const Blocks together = write(resources);
    ASSERT_EQ(together.size(), recipes.size());
    for (const auto& [name, blocks] : alone) {
        SCOPED_TRACE(name);
        EXPECT_GE(blocks.size(), 3u);
        EXPECT_EQ(together.at(name), blocks);
    }
}

}  // namespace
