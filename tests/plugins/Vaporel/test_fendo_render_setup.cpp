/*
 * Checks how a record is made ready for rendering and released again. DeriveRenderValues turns the
 * user's settings into exponents, steps, tables and active flags; InitRender does the same, then
 * begins the environment channel and allocates one ShaderThreadData per thread when it is given a
 * render. FreeRender undoes both and is also called after an InitRender that failed. The answers
 * tell the failures apart: -100 for a missing record or an unusable channel, 0 for missing memory,
 * 1 for success.
 */
#include <limits>

#include "FENDO_Render.h"
#include "fendo_fixture.h"
#include "renderer_frame.h"
#include "shader_Matrix.h"

namespace {

using vaporel::fendo::FendoLayer;
using vaporel::fendo::FendoSettings;
using vaporel::fendo::ShaderThreadData;
namespace fendo = vaporel::fendo;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class FendoRenderSetupTest : public testing_support::FendoTest {
protected:
    // info_ holds the address of context_, so the two have to live equally long; as fixture
    // members they last for the whole test.
    halvex::v7::HostRenderContext context_{3, 0.5f};
    halvex::v7::HostRenderInfo info_{&context_};
};

TEST_F(FendoRenderSetupTest, DerivedValuesOfEachLayer) {
    FendoSettings& s = NewSettings();
    // The exponent is 2 / size: 2 / 0.005 = 400 and 2 / 0.85 = 2.3529. Size 0 is not caught
    // beforehand and gives infinity.
    const struct {
        float size, exponent;
    } lobes[] = {{0.005f, 400.0f}, {0.05f, 40.0f}, {0.85f, 2.3529413f}, {0.0f, kInfinity}};
    // The step spreads the samples over a span of 2, as 2 / (samples - 1): 4 samples give 2 / 3
    // and 10 give 2 / 9. One sample divides by zero and gives infinity, and none gives 2 / -1 =
    // -2.
    const struct {
        int32_t samples;
        float step;
    } steps[] = {{4, 0.6666667f}, {10, 0.22222222f}, {1, kInfinity}, {0, -2.0f}};
    for (FendoLayer* l : {&s.layer1, &s.layer2}) {
        for (int k = 0; k < 4; ++k) {
            l->specular2Size = lobes[k].size;
            l->reflectionSamples = l->environmentSamples = steps[k].samples;
            l->environmentOn = 1;
            // With roughness 1 the two Oren-Nayar terms are 1 - 0.5 / 1.33 = 0.62406 and 0.45 /
            // 1.09 = 0.41284.
            l->diffuseRoughness = 1.0f;
            fendo::DeriveRenderValues(s);
            EXPECT_FLOAT_EQ(l->specular2Exponent, lobes[k].exponent) << lobes[k].size;
            EXPECT_FLOAT_EQ(l->reflectionSampleStep, steps[k].step) << steps[k].samples;
            EXPECT_FLOAT_EQ(l->environmentSampleStep, steps[k].step) << steps[k].samples;
            EXPECT_FLOAT_EQ(l->orenNayarA, 0.62406015f);
            EXPECT_FLOAT_EQ(l->orenNayarB, 0.41284403f);
        }
        // The last row left 0 samples. The table depends on the step, so the count returns to 10
        // before its entries are checked; they then match those of a new record.
        l->environmentSamples = 10;
        fendo::DeriveRenderValues(s);
        EXPECT_FLOAT_EQ(l->environmentJitterTable[0], -0.10866674f);
        EXPECT_FLOAT_EQ(l->environmentJitterTable[1], 0.05240145f);
        EXPECT_FLOAT_EQ(l->diffuseWeightedColour.x, l->diffuseColour.x);
        EXPECT_EQ(l->environmentActive, 1);

        // A switched-off section is inactive whatever its colours.
        l->diffuseOn = l->specular1On = l->reflectionOn = l->environmentOn = l->edgeColourOn = 0;
        // A strong edge amount is set while the switch is off, so the flag can only stay 0 because
        // of the switch. Turning on the switch alone then makes it 1.
        l->edgeFacingAmount = 3.0f;
        fendo::DeriveRenderValues(s);
        EXPECT_EQ(l->diffuseActive + l->specular1Active + l->specular1EdgeRamp + l->reflectionActive +
                      l->environmentActive + l->edgeColourActive,
                  0);
        l->edgeColourOn = 1;
        fendo::DeriveRenderValues(s);
        EXPECT_EQ(l->edgeColourActive, 1);
    }

    // The bump: the noise colour's amount alone keeps it on.
    FendoLayer& l = s.layer1;
    // The bump needs a noise type and a scale other than 0, and in addition a strength or a colour
    // amount. The last two rows each take away one of the required values while strength and
    // amount are both present.
    const struct {
        int32_t type;
        float scale, strength, amount;
        int32_t active;
    } bumps[] = {{1, 5.0f, 200.0f, 0.0f, 1}, {1, 5.0f, 0.0f, 0.1f, 1}, {1, 5.0f, 0.0f, 0.0f, 0},
                 {0, 5.0f, 200.0f, 0.1f, 0}, {1, 0.0f, 200.0f, 0.1f, 0}};
    for (const auto& b : bumps) {
        l.bumpNoiseType = b.type;
        l.bumpScale = b.scale;
        l.bumpStrength = b.strength;
        l.bumpAmount = b.amount;
        fendo::DeriveRenderValues(s);
        EXPECT_EQ(l.bumpActive, b.active) << b.type << b.scale << b.strength << b.amount;
    }
    l.bumpPostHigh = 0.0f;
    // The loop over the layers left layer 1's reflection switched off, and the distance flag must
    // not depend on it.
    l.reflectionDistanceOn = 1;
    fendo::DeriveRenderValues(s);
    EXPECT_EQ(l.bumpPostOn, 0);
    EXPECT_EQ(l.bumpRemapOn, 1);
    EXPECT_EQ(l.reflectionDistanceActive, 1) << "also with the reflection off";

    // With blending both layers are on, whichever is edited. Without it only the edited layer is
    // on: 0 means layer 1, and another value, such as 7, means layer 2.
    const struct {
        int32_t blend, edited, layer1On, layer2On;
    } layers[] = {{1, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 1}, {0, 7, 0, 1}};
    for (const auto& c : layers) {
        s.layerBlend = c.blend;
        s.editedLayer = c.edited;
        fendo::DeriveRenderValues(s);
        EXPECT_EQ(s.layer1On, c.layer1On) << c.blend << c.edited;
        EXPECT_EQ(s.layer2On, c.layer2On) << c.blend << c.edited;
    }
}

TEST_F(FendoRenderSetupTest, PreparationWithoutRenderOrRecord) {
    ShaderInstanceData empty{};
    EXPECT_EQ(fendo::InitRender(&empty, nullptr), -100);
    EXPECT_EQ(fendo::InitRender(&empty, &info_), -100);
    ShaderInstanceData& block = NewInstance();
    FendoSettings& s = SettingsOf(block);
    s.layer1.diffuseBrightness = 2.0f;
    s.bumpStepScale2 = 2.0f;
    ASSERT_EQ(fendo::InitRender(&block, nullptr), 1) << "no render: the derived values and the steps only";
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_FLOAT_EQ(s.layer1.diffuseWeightedColour.x, 2.0f);
    // The base step here is 0.45, times each layer's scale: 0.45 * 1 for layer 1 and 0.45 * 2 =
    // 0.9 for layer 2.
    EXPECT_FLOAT_EQ(s.bumpStep1, 0.45f);
    EXPECT_FLOAT_EQ(s.bumpStep2, 0.9f);

    halvex::v7::ChannelObject* channel = s.layer1.environmentChannel;
    s.layer1.environmentChannel = nullptr;
    // Both environment switches are still off here, yet a render without the channel object is
    // refused.
    EXPECT_EQ(fendo::InitRender(&block, &info_), -100);
    s.layer1.environmentChannel = channel;

    // Without memory for the records the channel begun is ended again.
    s.layer2.environmentOn = 1;
    channel->settings->Store(1000, halvex::Vector3Value{1, 0, 0});
    // The channel is begun before the thread records are allocated, so this failure happens while
    // it is already sampling.
    host().FailNthAllocation(1);
    EXPECT_EQ(fendo::InitRender(&block, &info_), 0);
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_FALSE(channel->sampling);
    fendo::FreeRender(&block);
    EXPECT_EQ(block.threadData, nullptr);
}

// Either layer's switch begins the channel; one with nothing to sample turns both layers'
// environment off after the derived values, and one that cannot be read fails.
TEST_F(FendoRenderSetupTest, EnvironmentChannelOfEitherLayer) {
    const struct {
        int32_t on1, on2;
        bool colour, unreadable;
        int32_t answer;
        bool sampling;
        int32_t active;
    } cases[] = {{0, 1, true, false, 1, true, 1},
                 {1, 0, false, false, 1, false, 0},
                 {0, 1, false, true, -100, false, 1},
                 {0, 0, false, true, 1, false, 0}};
    for (const auto& c : cases) {
        ShaderInstanceData& block = NewInstance();
        FendoSettings& s = SettingsOf(block);
        s.layer1.environmentOn = s.layer2.environmentOn = 1;
        // Both flags start at 1 from this call. InitRender has to derive them again from the
        // changed switches, otherwise the first row would add up to 2 instead of 1.
        fendo::DeriveRenderValues(s);
        s.layer1.environmentOn = c.on1;
        s.layer2.environmentOn = c.on2;
        halvex::v7::ChannelObject& channel = *s.layer1.environmentChannel;
        if (c.colour) channel.settings->Store(1000, halvex::Vector3Value{1, 0, 0});
        if (c.unreadable) channel.settings->Store(1002, std::u16string(u"/nonexistent/environment.jpg"));
        EXPECT_EQ(fendo::InitRender(&block, &info_), c.answer) << c.on1 << c.on2;
        EXPECT_EQ(channel.sampling, c.sampling) << c.on1 << c.on2;
        // After a failure the flags are not checked, so the 1 in the third row goes unused.
        if (c.answer == 1) {
            EXPECT_EQ(s.layer1.environmentActive + s.layer2.environmentActive, c.active * (c.on1 + c.on2));
        }
        fendo::FreeRender(&block);
        EXPECT_FALSE(channel.sampling);
        EXPECT_EQ(block.threadData, nullptr);
    }
}

// Inside a render every thread record takes the output size, the camera's inverse and viewing
// direction and the layers' bump filters; FreeRender releases the per-light buffers.
TEST_F(FendoRenderSetupTest, ThreadRecordsOfARender) {
    halvex::render::RenderScene scene;
    scene.camera.position = {0.0, 0.0, -3.0};
    halvex::render::RenderOptions options;
    options.width = 64;
    options.height = 48;
    halvex::render::Frame frame(scene, options, 3);
    // The scope needs a name: an unnamed temporary would end at this line, before InitRender runs.
    const halvex::render::Frame::Scope scope(frame);

    ShaderInstanceData& block = NewInstance();
    FendoSettings& s = SettingsOf(block);
    // Different scales per layer make swapped filters visible: bumpFilter2 must be four times
    // bumpFilter1.
    s.layer1.bumpFilterScale = 0.5f;
    s.layer2.bumpFilterScale = 2.0f;
    ASSERT_EQ(fendo::InitRender(&block, frame.Info()), 1);
    ASSERT_EQ(block.threadCount, 3);
    const auto* records = static_cast<ShaderThreadData*>(block.threadData);
    const halvex::v7::HostRenderContext& context = *frame.Info()->context;
    const float filter = static_cast<float>(context.filterPixels) * context.filterScale;
    for (int32_t i = 0; i < 3; ++i) {
        const ShaderThreadData& r = records[i];
        EXPECT_EQ(r.threadCount, 3);
        EXPECT_EQ(r.renderWidth, 64.0f);
        EXPECT_EQ(r.renderHeight, 48.0f);
        EXPECT_EQ(r.viewDirection.z, 1.0f) << "the camera looks at the origin";
        EXPECT_EQ(r.inverseCamera.offset.z, -3.0f) << "the origin lies ahead of the camera, along its -z";
        EXPECT_FLOAT_EQ(r.bumpFilter1, 0.5f * filter);
        EXPECT_FLOAT_EQ(r.bumpFilter2, 2.0f * filter);
        EXPECT_EQ(r.jitterIndex + r.buffersAllocated + r.workingWord, 0);
        EXPECT_EQ(r.renderDepth, 0.0f);
    }
    auto* mutableRecords = static_cast<ShaderThreadData*>(block.threadData);
    // One vector of three floats, taken from the host's allocator because FreeRender gives it back
    // there. It sits in the last record's second slot while buffersAllocated is still 0, so the
    // release cannot rely on that word or stop at the first slot.
    mutableRecords[2].lightBuffers[1] = static_cast<vaporel::Vector*>(hvx7::MemAlloc(12));
    fendo::FreeRender(&block);
    EXPECT_EQ(block.threadData, nullptr);
}

}  // namespace
