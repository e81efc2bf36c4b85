/*
 * Checks how the particle shader turns a particle source into one DrawParticles call, and how
 * sizes and colours are spread over the particles. The fixture keeps the source, its float array
 * and the world matrix as members and gives the shader data their addresses, so a test edits them
 * in place and then draws. Most checks read the recorded calls by position; the spreading is also
 * tested directly through FillParticleAppearance, without a draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scx/scene/model_data.h"
#include "scx/scene/shader_particle.h"
#include "shader_fixture.h"
#include "test_node.h"

namespace {

using namespace scx;
using testing_support::RecordingRenderLayer;

class ParticleShaderTest : public scene_testing::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXShaderParticle, &shader), ResultOk);
        ASSERT_EQ(shader->Initialize(scene), ResultOk);
        view = scene_testing::TestNode::Make();
        // Sizes run from 1 to 3, colours from (0, 0, 0, 1) to (1, 1, 1, 0), and the life time is
        // 2. These binary-friendly numbers let the tests compare floats exactly.
        source = ParticleSource{1, 3, {0, 0, 0, 1}, {1, 1, 1, 0}, 1.0f, 3.0f, 2.0f, 1, particles};
        data->SetParticleSlot(&source);
        data->SetWorldMatrix(&world);
        shader->SetShaderData(data);
    }
    void TearDown() override {
        ReleaseAndClear(shader);
        ReleaseAndClear(view);
        ShaderTest::TearDown();
    }

    // The light itself is null, but its address is passed, so the shader receives a valid light
    // argument. Only a null in place of that address is refused.
    ResultCode Render(RecordingRenderLayer* target) {
        target->ClearCalls();
        return shader->Render(target, 0, &light, view);
    }

    ShaderInterface* shader = nullptr;
    scene_testing::TestNode* view = nullptr;
    NodeInterface* light = nullptr;
    // Positions, velocities (squared speeds 1, 4, 9) and ages 0, 1, 2.
    float particles[21] = {0, 0, 0, 1, 0, 0, 0,  //
                           1, 0, 0, 0, 2, 0, 1,  //
                           2, 0, 0, 0, 0, 3, 2};
    ParticleSource source{};
};

TEST_F(ParticleShaderTest, DrawsTheParticlesTexturedWithDepthWritesOff) {
    uint32_t id = 0;
    scene_testing::FakeTexture* texture = AddTexture(4, "spark", &id);
    source.textureId = id;
    world.AddTranslation(0, 5, 0);
    ASSERT_EQ(Render(layer), ResultOk);
    const std::vector<std::string> texts = layer->CallTexts();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Enable(3, 0)");
    EXPECT_EQ(texts[1], "SetTextureFunc(0, 2)");
    EXPECT_EQ(texts[2], "Enable(8, 0)");
    EXPECT_EQ(texts[3], "SetModelMatrix(" + RecordingRenderLayer::Text(world) + ")");
    const testing_support::RenderCall& draw = layer->Calls()[4];
    EXPECT_EQ(draw.name, "DrawParticles");
    // The 7 matches the floats stored per particle. The last two arguments are 1 when sizes and
    // colours come one per particle, and 0 when a single value serves them all.
    EXPECT_EQ(std::vector<std::string>(draw.arguments.begin() + 4, draw.arguments.end()),
              std::vector<std::string>({"7", "0", "1", "1"}));
    EXPECT_EQ(texts[5], "Disable(3, 0)");
    EXPECT_EQ(texts[6], "Disable(8, 0)");
    EXPECT_EQ(texture->uploadedUnits, std::vector<uint32_t>{0});

    // Without its texture the unit is switched off instead.
    source.textureId = 7;
    ASSERT_EQ(Render(layer), ResultOk);
    EXPECT_EQ(layer->CallTexts()[0], "Disable(3, 0)");
}

TEST_F(ParticleShaderTest, SizesAndColoursRunOverAgeOrSpeed) {
    // By age, 1 of 2 gives 0.5 and so size 2. By squared speed the range runs from the slowest to
    // the fastest particle: (4 - 1) / (9 - 1) = 0.375, and 1 + 2 * 0.375 = 1.75. A life time of 0
    // leaves the particles at their start values, since no fraction can be formed.
    const struct {
        const char* name;
        uint32_t byAge;
        float lifeTime;
        std::vector<float> sizes;  // from 1 to 3; colours from (0, 0, 0, 1) to (1, 1, 1, 0)
    } cases[] = {
        {"by age", 1, 2.0f, {1.0f, 2.0f, 3.0f}},
        {"by squared speed", 0, 2.0f, {1.0f, 1.75f, 3.0f}},
        {"no life time", 1, 0.0f, {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        source.flag = c.byAge;
        source.lifeTime = c.lifeTime;
        std::vector<float> sizes(3), colours(12);
        FillParticleAppearance(source, sizes.data(), colours.data());
        EXPECT_EQ(sizes, c.sizes) << c.name;
        for (uint32_t i = 0; i < 3; ++i) {
            const float t = (c.sizes[i] - 1.0f) / 2.0f;
            EXPECT_EQ(std::vector<float>(colours.begin() + 4 * i, colours.begin() + 4 * i + 4),
                      std::vector<float>({t, t, t, 1.0f - t}))
                << c.name << " particle " << i;
        }
    }
}

TEST_F(ParticleShaderTest, EqualStartAndEndDrawOneValueForAll) {
    source.endSize = source.startSize;
    std::copy(source.startColour, source.startColour + 4, source.endColour);
    ASSERT_EQ(Render(layer), ResultOk);
    const testing_support::RenderCall& draw = layer->Calls()[4];
    ASSERT_EQ(draw.name, "DrawParticles");
    // With nothing to spread, the call points straight at the source's own start size and colour,
    // so the source must stay alive through the draw.
    EXPECT_EQ(draw.arguments[2], RecordingRenderLayer::Text(static_cast<const void*>(&source.startSize)));
    EXPECT_EQ(draw.arguments[3], RecordingRenderLayer::Text(static_cast<const void*>(source.startColour)));
    EXPECT_EQ(draw.arguments[6], "0");
    EXPECT_EQ(draw.arguments[7], "0");
}

TEST_F(ParticleShaderTest, RefusesMissingArgumentsOnlyWhenEnabled) {
    EXPECT_EQ(shader->Render(nullptr, 0, &light, view), ResultInvalidPointer);
    EXPECT_EQ(shader->Render(layer, 0, nullptr, view), ResultInvalidPointer);
    EXPECT_EQ(shader->Render(layer, 0, &light, nullptr), ResultInvalidPointer);
    // Being disabled is decided before the arguments are looked at, so the same nulls now give
    // ResultOk.
    shader->SetEnabled(0);
    EXPECT_EQ(shader->Render(layer, 0, nullptr, nullptr), ResultOk);
    EXPECT_EQ(shader->NeedsBlending(), 0u);

    ShaderInterface* bare = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXShaderParticle, &bare), ResultOk);
    EXPECT_EQ(bare->Render(layer, 0, &light, view), ResultNotInitialized);
    void* face = nullptr;
    EXPECT_EQ(bare->QueryInterface(&CSCXShaderParticle::kParticleShaderIid, &face), ResultOk);
    EXPECT_EQ(face, static_cast<void*>(bare));
    // A successful QueryInterface adds a reference to the same object, hence two releases for one
    // creation.
    bare->Release();
    bare->Release();
}

}  // namespace
