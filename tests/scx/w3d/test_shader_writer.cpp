// The shader writer: lit-texture, stylised and particle blocks, and one block per shader of a chain.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "element_writer_fixture.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/shader_particle.h"
#include "scx/w3d/block_types.h"
#include "stylised_shader_fakes.h"

namespace {

using namespace scx;
using namespace w3d_test;

// A shader of a kind the writer does not know.
class PlainShader final : public Component<PlainShader, ShaderBase<ShaderInterface>> {
public:
    ResultCode Render(SCXRenderLayer*, uint32_t, NodeInterface**, NodeInterface*) override { return ResultOk; }
};

class ShaderWriterTest : public ElementWriterTest {
protected:
    void SetUp() override {
        // Runs first because the writer and palette calls below build on the base fixture.
        ElementWriterTest::SetUp();
        MakeWriter(clsid::CSCXWriterShader);
        auto* material = Make<MaterialResourceInterface>(clsid::CSCXMaterialResource);
        // Placed ahead of "silver" so that a writer which took the first entry, instead of looking
        // up the shader's material id, would write the wrong name.
        Place(kMaterialPalette, "gold", material);
        materialIndex_ = Place(kMaterialPalette, "silver", material);
        textureIndex_ = Place(kTexturePalette, "bricks", material);  // only its name is read
    }

    LitTextureShaderInterface* LitTexture() { return Make<LitTextureShaderInterface>(clsid::CSCXShaderLitTexture); }

    // Layer n's fields set to values that tell them apart.
    void FillLayer(LitTextureShaderInterface* shader, uint32_t n) {
        // ASSERT_EQ returns from this helper alone. After a failure the calling test is marked as
        // failed but carries on with a partly filled layer.
        ASSERT_EQ(shader->SetTextureIdByLayer(n, textureIndex_), ResultOk);
        ASSERT_EQ(shader->SetIntensityByLayer(n, 0.75f), ResultOk);
        ASSERT_EQ(shader->SetBlendFunctionByLayer(n, 2), ResultOk);
        ASSERT_EQ(shader->SetBlendSourceByLayer(n, 1), ResultOk);
        ASSERT_EQ(shader->SetBlendConstantByLayer(n, 0.25f), ResultOk);
        ASSERT_EQ(shader->SetTextureModeByLayer(n, 4), ResultOk);
        // A new Matrix4 is the identity, so only the changed row differs from it in the block. The
        // translation is the last of the four rows written, the x axis the first.
        Matrix4 texture;
        texture.translation = Vector4{0.5f, 0.5f, 0.0f, 1.0f};
        ASSERT_EQ(shader->SetTextureMatrixByLayer(n, &texture), ResultOk);
        Matrix4 projection;
        projection.xAxis = Vector4{2.0f, 0.0f, 0.0f, 0.0f};
        ASSERT_EQ(shader->SetProjectionMatrixByLayer(n, &projection), ResultOk);
        ASSERT_EQ(shader->SetRepeatByLayer(n, 0), ResultOk);
    }

    // Appends one layer in block order and returns the same Golden, so calls can be nested to
    // append several. After the name a layer takes 4 + 1 + 1 + 4 + 1 + 64 + 64 + 1 = 140 bytes.
    static Golden& Layer(Golden& golden) {
        return golden.Str("bricks")
            .F32(0.75f)
            .U8(2)
            .U8(1)
            .F32(0.25f)
            .U8(4)
            .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1})
            .Floats({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})
            .U8(0);
    }

    uint32_t materialIndex_ = 0;
    uint32_t textureIndex_ = 0;
};

// Bit 0 of the channel word adds the material name and bit 16 + n adds layer n. So 0x10003 gives
// the material and layer 0, while 0x840000 has bits 18 and 23 set and gives layers 2 and 7, lowest
// first.
TEST_F(ShaderWriterTest, LitTextureBlockCarriesTheMaterialAndThePresentLayers) {
    const struct {
        const char* name;
        uint32_t channels;
        uint32_t layers[2];
        // Says how many entries of layers are used; the unused ones are zero and would otherwise
        // read as layer 0.
        uint32_t layerCount;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"new", 0x10003, {0}, 1, [] {
             Golden golden;
             golden.Str("new").U32(0x10003).U32(7).Str("silver");  // bit 1 adds no field
             return Layer(golden).Bytes();
         }()},
        {"bare", 0, {}, 0, Golden().Str("bare").U32(0).U32(7).Bytes()},
        {"layers 2 and 7", 0x840000, {2, 7}, 2, [] {
             Golden golden;
             golden.Str("layers 2 and 7").U32(0x840000).U32(7);
             return Layer(Layer(golden)).Bytes();
         }()},
    };
    for (const auto& c : cases) {
        LitTextureShaderInterface* shader = LitTexture();
        // Set in all the cases, yet "silver" is expected only where bit 0 is set: the channel word
        // decides, not the presence of an id.
        ASSERT_EQ(shader->SetMaterialId(materialIndex_), ResultOk);
        for (uint32_t i = 0; i < c.layerCount; ++i) FillLayer(shader, c.layers[i]);
        // Follows the layer setters and is read back below, so a channel bit changed by one of
        // them cannot end up in the block.
        ASSERT_EQ(shader->SetChannels(c.channels), ResultOk);
        // This is the 7 that follows the channel word in the expected bytes. It is written even
        // when no layer is present.
        ASSERT_EQ(shader->SetAlphaLayers(7), ResultOk);
        ASSERT_EQ(shader->GetChannels(), c.channels) << c.name;
        ASSERT_EQ(Add(shader, c.name), ResultOk) << c.name;
    }
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, block_type::LitTextureShaderBlock);
        EXPECT_EQ(blocks[i].priority, 0u);
        EXPECT_EQ(blocks[i].bytes, cases[i].expected) << cases[i].name;
    }
}

TEST_F(ShaderWriterTest, ChainWritesOneBlockPerShaderUnderTheEntryName) {
    LitTextureShaderInterface* head = LitTexture();
    LitTextureShaderInterface* second = LitTexture();
    auto* particle = Make<ShaderInterface>(clsid::CSCXShaderParticle);
    // With no channel bits a lit-texture block is its name and two words, so no palette entry is
    // needed.
    for (LitTextureShaderInterface* shader : {head, second}) ASSERT_EQ(shader->SetChannels(0), ResultOk);
    particle->SetAttributes(0x21);
    ASSERT_EQ(head->SetChainedShader(second), ResultOk);
    ASSERT_EQ(second->SetChainedShader(particle), ResultOk);
    // Only the head is added; the writer reaches the other two through their chain links and gives
    // their blocks the same name.
    ASSERT_EQ(Add(head, "fx"), ResultOk);

    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 3u);
    const std::vector<uint8_t> litTexture = Golden().Str("fx").U32(0).U32(0).Bytes();  // no chain number
    EXPECT_EQ(blocks[0].bytes, litTexture);
    EXPECT_EQ(blocks[1].bytes, litTexture);
    EXPECT_EQ(blocks[2].type, block_type::ParticleShaderBlock);
    // The leading 2 is the particle shader's place, counted from 0 at the head. The lit-texture
    // shaders take up places although their own blocks carry no number.
    EXPECT_EQ(blocks[2].bytes, Golden().Str("fx").U32(2).U32(0x21).Bytes());
}

TEST_F(ShaderWriterTest, UnknownShaderEndsTheChainAfterTheBlocksBeforeIt) {
    LitTextureShaderInterface* head = LitTexture();
    ASSERT_EQ(head->SetChannels(0), ResultOk);
    Held<PlainShader> plain = New<PlainShader>();
    ASSERT_EQ(head->SetChainedShader(plain.get()), ResultOk);
    // The call reports the failure, but the head's block was queued before the walk met the
    // unknown shader and is not taken back.
    EXPECT_EQ(Add(head, "odd"), ResultUnsupported);
    // Here the unknown shader is itself the head, so this entry adds no block and the total stays
    // at one.
    EXPECT_EQ(Add(plain.get(), "plain"), ResultUnsupported);
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::LitTextureShaderBlock);
}

// Under one entry: the lit-texture block without a chain number, then the inker and the painter
// numbered 1 and 2 by their places in the chain.
TEST_F(ShaderWriterTest, StylisedShadersOfAChainAreNumberedByTheirPlaces) {
    LitTextureShaderInterface* head = LitTexture();
    ASSERT_EQ(head->SetChannels(0), ResultOk);
    Held<FakeInkerShader> inker = New<FakeInkerShader>();
    Held<FakePainterShader> painter = New<FakePainterShader>();
    inker->SetAttributes(0x11);
    painter->SetAttributes(0x22);
    // With 32, 34 and 36 on, the switch byte is 0x01 | 0x40 | 0x10 = 0x51. The bits do not follow
    // the order of the switch numbers.
    const uint32_t switches[] = {1, 0, 1, 0, 1};  // 32 to 36
    std::copy(std::begin(switches), std::end(switches), inker->switches);
    ASSERT_EQ(head->SetChainedShader(inker.get()), ResultOk);
    ASSERT_EQ(inker->SetChainedShader(painter.get()), ResultOk);
    ASSERT_EQ(Add(head, "toon"), ResultOk);

    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].type, block_type::LitTextureShaderBlock);
    EXPECT_EQ(blocks[0].bytes, Golden().Str("toon").U32(0).U32(0).Bytes());
    EXPECT_EQ(blocks[1].type, block_type::InkerShaderBlock);
    // The fakes' floats show which value was asked for: 38.5 is value 38. The colour, value 37, is
    // written after the floats 38 to 40.
    EXPECT_EQ(blocks[1].bytes, Golden()
                                   .Str("toon")
                                   .U32(1)
                                   .U32(0x11)
                                   .U8(0x01 | 0x40 | 0x10)  // 32, 34, 36
                                   .Floats({38.5f, 39.5f, 40.5f})
                                   .Floats({0.25f, 0.5f, 0.75f, 1.0f})
                                   .Bytes());
    EXPECT_EQ(blocks[2].type, block_type::PainterShaderBlock);
    // The painter's values run from 25 to 30 in order: one word, two floats, then three words.
    EXPECT_EQ(blocks[2].bytes,
              Golden().Str("toon").U32(2).U32(0x22).U32(25).Floats({26.5f, 27.5f}).U32(28).U32(29).U32(30).Bytes());
    for (const WrittenBlock& block : blocks) EXPECT_EQ(block.priority, 0u);
}

// The engraver and newsprint blocks; a float the shader leaves unset is written as 1.0.
TEST_F(ShaderWriterTest, StylisedFloatsStartAsOne) {
    // These handles keep the shaders alive while the case table below refers to them by plain
    // pointers.
    Held<FakeEngraverShader> engraver = New<FakeEngraverShader>();
    Held<FakeEngraverShader> quietEngraver = New<FakeEngraverShader>();
    Held<FakeNewsprintShader> newsprint = New<FakeNewsprintShader>();
    Held<FakeNewsprintShader> quietNewsprint = New<FakeNewsprintShader>();
    Held<FakePainterShader> quietPainter = New<FakePainterShader>();
    engraver->SetAttributes(3);
    newsprint->SetAttributes(4);
    // A silent value is one the getter does not store. With 25 silent, the engraver's floats are
    // 24.5, 1.0 and 26.5: the gap is filled and its neighbours keep their values.
    quietEngraver->silent = {25};
    quietNewsprint->silent = {24, 25};
    quietPainter->silent = {26, 27};
    const struct {
        ComponentBase* shader;
        const char* name;
        uint32_t type;
        std::vector<uint8_t> expected;
    } cases[] = {
        {engraver.get(), "etch", block_type::EngraverShaderBlock,
         Golden().Str("etch").U32(0).U32(3).Floats({24.5f, 25.5f, 26.5f}).Bytes()},
        {newsprint.get(), "dots", block_type::NewsprintShaderBlock,
         Golden().Str("dots").U32(0).U32(4).Floats({24.5f, 25.5f}).Bytes()},
        {quietEngraver.get(), "etch", block_type::EngraverShaderBlock,
         Golden().Str("etch").U32(0).U32(0).Floats({24.5f, 1.0f, 26.5f}).Bytes()},
        {quietNewsprint.get(), "dots", block_type::NewsprintShaderBlock,
         Golden().Str("dots").U32(0).U32(0).Floats({1.0f, 1.0f}).Bytes()},
        {quietPainter.get(), "wash", block_type::PainterShaderBlock,
         Golden().Str("wash").U32(0).U32(0).U32(25).Floats({1.0f, 1.0f}).U32(28).U32(29).U32(30).Bytes()},
    };
    // Two entries share the name "etch" and two share "dots"; each still gets a block of its own.
    // None of these shaders is chained, so the place number is 0 throughout.
    for (const auto& c : cases) ASSERT_EQ(Add(c.shader, c.name), ResultOk) << c.name;
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, cases[i].type) << i;
        EXPECT_EQ(blocks[i].bytes, cases[i].expected) << i;
    }
}

// The switches are asked in the order 32, 34, 35, 36, 33: a failing one leaves itself and the ones
// after it clear, and the block is still written whole.
TEST_F(ShaderWriterTest, FailingInkerSwitchClearsItAndTheOnesAskedAfterIt) {
    // When 35 fails, 32 and 34 have already been read and give 0x01 | 0x40, while 35, 36 and 33
    // stay clear. Switch 33 is asked last, so its failure costs only its own bit.
    const struct {
        uint32_t failing;
        uint8_t switches;
    } cases[] = {
        {32, 0x00}, {34, 0x01}, {35, 0x01 | 0x40}, {36, 0x01 | 0x40 | 0x20}, {33, 0x01 | 0x40 | 0x20 | 0x10},
    };
    for (const auto& c : cases) {
        // The test's handle is dropped at the end of each pass, before the blocks are drained, so
        // the writer cannot rely on the test to keep the shader alive.
        Held<FakeInkerShader> inker = New<FakeInkerShader>();
        inker->failing = {c.failing};
        // A failing switch does not fail the entry, unlike a failing word, float or colour getter.
        EXPECT_EQ(Add(inker.get(), "ink"), ResultOk) << c.failing;
    }
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, block_type::InkerShaderBlock);
        EXPECT_EQ(blocks[i].bytes, Golden()
                                       .Str("ink")
                                       .U32(0)
                                       .U32(0)
                                       .U8(cases[i].switches)
                                       .Floats({38.5f, 39.5f, 40.5f, 0.25f, 0.5f, 0.75f, 1.0f})
                                       .Bytes())
            << "failing switch " << cases[i].failing;
    }
}

TEST_F(ShaderWriterTest, UnknownThirdShaderEndsTheChainAfterTwoBlocks) {
    LitTextureShaderInterface* head = LitTexture();
    ASSERT_EQ(head->SetChannels(0), ResultOk);
    Held<FakeInkerShader> inker = New<FakeInkerShader>();
    Held<PlainShader> plain = New<PlainShader>();
    ASSERT_EQ(head->SetChainedShader(inker.get()), ResultOk);
    ASSERT_EQ(inker->SetChainedShader(plain.get()), ResultOk);
    // The whole entry is reported as unsupported although two blocks were queued for it, so a
    // caller cannot take this result to mean that nothing was written.
    EXPECT_EQ(Add(head, "odd"), ResultUnsupported);
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].type, block_type::LitTextureShaderBlock);
    EXPECT_EQ(blocks[1].type, block_type::InkerShaderBlock);
}

// A failing getter (or a missing scene graph) fails its block and ends the walk; the blocks of the
// shaders before it stay.
TEST_F(ShaderWriterTest, FailingStylisedGetterEndsTheChainWalk) {
    const struct {
        const char* what;
        // A 0 here or in the next field means that shader has no failing getter, as 0 is not among
        // the values these tests show being asked for.
        uint32_t failingInkerValue;
        uint32_t failingPainterValue;
        size_t blocks;
    } cases[] = {
        {"painter word", 0, 29, 1},
        {"painter float", 0, 27, 1},
        {"inker float", 39, 0, 0},
        {"inker colour", 37, 0, 0},
    };
    for (const auto& c : cases) {
        // A new writer for each case, so blocks left from an earlier walk cannot affect the count.
        MakeWriter(clsid::CSCXWriterShader);
        Held<FakeInkerShader> inker = New<FakeInkerShader>();
        Held<FakePainterShader> painter = New<FakePainterShader>();
        Held<FakeEngraverShader> engraver = New<FakeEngraverShader>();
        inker->failing = {c.failingInkerValue};
        painter->failing = {c.failingPainterValue};
        ASSERT_EQ(inker->SetChainedShader(painter.get()), ResultOk);
        // The engraver would succeed by itself. It is last in the chain so that a walk which
        // skipped the failed shader and went on would show up as an extra block.
        ASSERT_EQ(painter->SetChainedShader(engraver.get()), ResultOk);
        EXPECT_EQ(Add(inker.get(), "lost"), ResultOutOfRange) << c.what;
        const std::vector<WrittenBlock> blocks = Drain();
        ASSERT_EQ(blocks.size(), c.blocks) << c.what;
        // Cases where the inker fails leave no blocks, and indexing the empty list would be out of
        // range.
        if (c.blocks) {
            EXPECT_EQ(blocks[0].type, block_type::InkerShaderBlock) << c.what;
        }
    }

    Held<FakeEngraverShader> engraver = New<FakeEngraverShader>();
    ComponentBase* sceneGraph = core_->sceneGraph;
    core_->sceneGraph = nullptr;
    // An expectation rather than an assertion, because an assertion would leave the test before
    // the scene graph is put back on the next line.
    EXPECT_EQ(Add(engraver.get(), "unseen"), ResultNotInitialized);
    core_->sceneGraph = sceneGraph;
    EXPECT_TRUE(Drain().empty());
}

TEST_F(ShaderWriterTest, MissingPaletteEntryFailsTheBlock) {
    LitTextureShaderInterface* shader = LitTexture();
    // SetUp places two materials, so no palette entry has this id. Bit 0 of the channels is what
    // makes the writer look the id up; without it the id would go unused.
    ASSERT_EQ(shader->SetMaterialId(42), ResultOk);
    ASSERT_EQ(shader->SetChannels(0x1), ResultOk);
    EXPECT_TRUE(Failed(Add(shader, "lost")));
    // The name and first words come before the material name in the block, but a block that fails
    // partway is not queued.
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
