// The shader writer: lit-texture and particle blocks, and one block per shader of a chain.

#include <string>
#include <vector>

#include "element_writer_fixture.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/shader_particle.h"
#include "scx/w3d/block_types.h"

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
        ElementWriterTest::SetUp();
        MakeWriter(clsid::CSCXWriterShader);
        auto* material = Make<MaterialResourceInterface>(clsid::CSCXMaterialResource);
        Place(kMaterialPalette, "gold", material);
        materialIndex_ = Place(kMaterialPalette, "silver", material);
        textureIndex_ = Place(kTexturePalette, "bricks", material);  // only its name is read
    }

    LitTextureShaderInterface* LitTexture() { return Make<LitTextureShaderInterface>(clsid::CSCXShaderLitTexture); }

    // Layer n's fields set to values that tell them apart.
    void FillLayer(LitTextureShaderInterface* shader, uint32_t n) {
        ASSERT_EQ(shader->SetTextureIdByLayer(n, textureIndex_), ResultOk);
        ASSERT_EQ(shader->SetIntensityByLayer(n, 0.75f), ResultOk);
        ASSERT_EQ(shader->SetBlendFunctionByLayer(n, 2), ResultOk);
        ASSERT_EQ(shader->SetBlendSourceByLayer(n, 1), ResultOk);
        ASSERT_EQ(shader->SetBlendConstantByLayer(n, 0.25f), ResultOk);
        ASSERT_EQ(shader->SetTextureModeByLayer(n, 4), ResultOk);
        Matrix4 texture;
        texture.translation = Vector4{0.5f, 0.5f, 0.0f, 1.0f};
        ASSERT_EQ(shader->SetTextureMatrixByLayer(n, &texture), ResultOk);
        Matrix4 projection;
        projection.xAxis = Vector4{2.0f, 0.0f, 0.0f, 0.0f};
        ASSERT_EQ(shader->SetProjectionMatrixByLayer(n, &projection), ResultOk);
        ASSERT_EQ(shader->SetRepeatByLayer(n, 0), ResultOk);
    }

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

TEST_F(ShaderWriterTest, LitTextureBlockCarriesTheMaterialAndThePresentLayers) {
    const struct {
        const char* name;
        uint32_t channels;
        uint32_t layers[2];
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
        ASSERT_EQ(shader->SetMaterialId(materialIndex_), ResultOk);
        for (uint32_t i = 0; i < c.layerCount; ++i) FillLayer(shader, c.layers[i]);
        ASSERT_EQ(shader->SetChannels(c.channels), ResultOk);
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
    for (LitTextureShaderInterface* shader : {head, second}) ASSERT_EQ(shader->SetChannels(0), ResultOk);
    particle->SetAttributes(0x21);
    ASSERT_EQ(head->SetChainedShader(second), ResultOk);
    ASSERT_EQ(second->SetChainedShader(particle), ResultOk);
    ASSERT_EQ(Add(head, "fx"), ResultOk);

    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 3u);
    const std::vector<uint8_t> litTexture = Golden().Str("fx").U32(0).U32(0).Bytes();  // no chain number
    EXPECT_EQ(blocks[0].bytes, litTexture);
    EXPECT_EQ(blocks[1].bytes, litTexture);
    EXPECT_EQ(blocks[2].type, block_type::ParticleShaderBlock);
    EXPECT_EQ(blocks[2].bytes, Golden().Str("fx").U32(2).U32(0x21).Bytes());
}

TEST_F(ShaderWriterTest, UnknownShaderEndsTheChainAfterTheBlocksBeforeIt) {
    LitTextureShaderInterface* head = LitTexture();
    ASSERT_EQ(head->SetChannels(0), ResultOk);
    Held<PlainShader> plain = New<PlainShader>();
    ASSERT_EQ(head->SetChainedShader(plain.get()), ResultOk);
    EXPECT_EQ(Add(head, "odd"), ResultUnsupported);
    EXPECT_EQ(Add(plain.get(), "plain"), ResultUnsupported);
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::LitTextureShaderBlock);
}

TEST_F(ShaderWriterTest, MissingPaletteEntryFailsTheBlock) {
    LitTextureShaderInterface* shader = LitTexture();
    ASSERT_EQ(shader->SetMaterialId(42), ResultOk);
    ASSERT_EQ(shader->SetChannels(0x1), ResultOk);
    EXPECT_TRUE(Failed(Add(shader, "lost")));
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
