/*
 * Checks what happens between the stored parameters and the first shaded sample.
 * PrecomputeMerkaSettings derives activity flags, scaled colours and jitter tables in the settings
 * record; Prepare does the same and, given a render context, also creates the thread records that
 * the sample slots work on. FreeRender has to follow a Prepare before the next one. The last test
 * confirms that the registered callback table points at these functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "MERKA_Main.h"
#include "host_v7_objects.h"
#include "merka_render_fixture.h"
#include "shader_Jitter.h"

namespace {

using namespace vaporel::merka;
using testing_support::MerkaRenderTest;

TEST_F(MerkaRenderTest, PreparationDerivesTheRenderFieldsFromTheParameters) {
    MerkaSettings& s = NewSettings();
    // A fresh record still holds a black diffuseColorScaled and an active third specular layer.
    // This call brings both in line with the parameters, giving 1.25 and 0.
    PrecomputeMerkaSettings(s);
    EXPECT_FLOAT_EQ(s.diffuseColorScaled.x, 1.25f);
    EXPECT_EQ(s.diffuseActive, 1);
    EXPECT_EQ(s.specular1Active, 1);
    EXPECT_EQ(s.specular3Active, 0) << "switched off";
    EXPECT_EQ(s.specular3StrengthsDiffer, 0);
    EXPECT_EQ(s.reflectionActive, 0);
    EXPECT_EQ(s.environmentActive, 0);
    EXPECT_EQ(s.bumpActive, 1);

    s.noiseParam1 = 0.0f;  // unlike TOVRA, the bump does not depend on it
    // The flags are worked out anew on every call, so they must go back to 0 as well as to 1:
    // diffuseActive goes from 1 to 0 here and returns to 1 with a single blue channel.
    s.diffuseColor = {0.0f, 0.0f, 0.0f};
    s.specular1StrengthA = s.specular1StrengthB = 0.0f;
    PrecomputeMerkaSettings(s);
    EXPECT_EQ(s.bumpActive, 1);
    EXPECT_EQ(s.diffuseActive, 0) << "a black colour with an intensity";
    EXPECT_EQ(s.specular1Active, 0) << "both strengths 0";
    s.diffuseColor = {0.0f, 0.0f, 0.25f};
    s.bumpStrength = 0.0f;
    PrecomputeMerkaSettings(s);
    EXPECT_EQ(s.diffuseActive, 1) << "one channel is enough";
    EXPECT_EQ(s.bumpActive, 0);
}

// Both jitter tables are refilled from the generator seeded with 341 at every render start.
TEST_F(MerkaRenderTest, JitterTablesFollowTheirStepCounts) {
    MerkaSettings& s = NewSettings();
    s.environmentEnabled = s.reflectionEnabled = 1;
    s.jitterSteps = 2;
    s.reflectionJitterSteps = 5;
    // Entry 3 lies beyond the two environment steps. Planting 9 there shows that the refill covers
    // the whole table and not just the entries in use.
    s.jitterTable[3] = s.reflectionJitterTable[3] = 9.0f;
    PrecomputeMerkaSettings(s);
    // The step size is 2 / (steps - 1): 2 / 1 = 2 for two steps and 2 / 4 = 0.5 for five.
    EXPECT_EQ(s.jitterStepSize, 2.0f);
    EXPECT_EQ(s.reflectionJitterStepSize, 0.5f);
    vaporel::JitterTable environment, reflection;
    vaporel::FillJitterTable(environment, 1.0f, 2.0f);
    vaporel::FillJitterTable(reflection, 1.0f, 0.5f);
    EXPECT_EQ(std::memcmp(s.jitterTable, environment, sizeof environment), 0);
    EXPECT_EQ(std::memcmp(s.reflectionJitterTable, reflection, sizeof reflection), 0);

    // One step makes the divisor 0, and the division 2 / 0 in floating point yields infinity.
    s.reflectionJitterSteps = 1;  // a floating-point quotient: never a trap
    PrecomputeMerkaSettings(s);
    EXPECT_EQ(s.reflectionJitterStepSize, std::numeric_limits<float>::infinity());
}

TEST_F(MerkaRenderTest, TheTraceModeCopyIsSetLast) {
    // The before column makes a write visible: in the first row 5 must be replaced by 0, while in
    // the last row 5 must remain. The fifth row shows that the trace mode counts even with the
    // reflection off.
    const struct {
        int32_t reflectionEnabled, modulationEnabled, reflectionSpare, traceMode;
        float jitterParam;
        int32_t before, copy;
    } cases[] = {
        {1, 0, 0, 0, 0.0f, 5, 0},  // the reflection's own trace mode
        {1, 1, 1, 0, 0.0f, 0, 1},  // modulation with the spare word
        {1, 1, 0, 0, 0.0f, 0, 0},
        {1, 0, 0, 0, 0.5f, 0, 1},  // a jitter parameter
        {0, 0, 0, 1, 0.0f, 0, 1},  // the trace mode, with the reflection off
        {0, 0, 0, 0, 0.0f, 5, 5},  // reflection off: the earlier value stays
    };
    for (const auto& c : cases) {
        MerkaSettings& s = NewSettings();
        s.reflectionEnabled = c.reflectionEnabled;
        s.modulationEnabled = c.modulationEnabled;
        s.reflectionSpare = c.reflectionSpare;
        s.reflectionTraceMode = c.traceMode;
        s.reflectionJitterParam = c.jitterParam;
        s.reflectionTraceModeCopy = c.before;
        PrecomputeMerkaSettings(s);
        EXPECT_EQ(s.reflectionTraceModeCopy, c.copy) << c.reflectionEnabled << c.modulationEnabled << c.jitterParam;
    }
}

TEST_F(MerkaRenderTest, PreparationMakesOneRecordPerThreadWithTheFilterScale) {
    ShaderInstanceData& block = NewInstance();
    SettingsOf(block).renderScale = 2.0f;
    // The expected scale is 3 * (0.5 * 1.33333 * 2), about 4. The inner product is rounded to
    // float before the multiplication by 3, and the test repeats that rounding because it compares
    // exactly.
    context_ = {3, 0.5f};
    ASSERT_EQ(Prepare(block), 1);
    ASSERT_EQ(block.threadCount, 1);
    const auto factors = static_cast<float>(0.5 * 1.33333 * 2.0);
    EXPECT_EQ(Thread(block).noiseFilterScale, static_cast<float>(3.0 * factors));
    EXPECT_EQ(Thread(block).jitterCursor, 0);

    // A sample of a thread index without a record is left alone.
    halvex::v7::SetRenderThreadIndex(1);
    const halvex::v7::HostSample before = sample_;
    Shade(block);
    EXPECT_EQ(std::memcmp(&sample_, &before, sizeof before), 0);
}

TEST_F(MerkaRenderTest, WithoutARenderContextOnlyTheFieldsAreDerived) {
    ShaderInstanceData& block = NewInstance();
    // A flag is 0 or 1 once derived, so 7 can only disappear if the preparation really computed
    // the field.
    SettingsOf(block).diffuseActive = 7;
    info_.context = nullptr;
    EXPECT_EQ(Prepare(block), 1);
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_EQ(SettingsOf(block).diffuseActive, 1);
    const halvex::v7::HostSample before = sample_;
    Shade(block);
    EXPECT_EQ(std::memcmp(&sample_, &before, sizeof before), 0) << "no records: the slots do nothing";
}

// A channel with nothing to sample renders without the environment, although the settings would
// show it.
TEST_F(MerkaRenderTest, AnEmptyChannelSwitchesTheEnvironmentOff) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    s.environmentEnabled = 1;
    ASSERT_EQ(Prepare(block), 1);
    EXPECT_EQ(s.environmentActive, 0);
    EXPECT_FALSE(s.environmentChannel->sampling);

    // Gives the channel something to sample. The earlier preparation is released before the next
    // Prepare, and the final FreeRender must end the channel's sampling again.
    s.environmentChannel->settings->Store(1000, halvex::Vector3Value{1, 0, 0});
    FreeRender(&block);
    ASSERT_EQ(Prepare(block), 1);
    EXPECT_EQ(s.environmentActive, 1);
    EXPECT_TRUE(s.environmentChannel->sampling);
    FreeRender(&block);
    EXPECT_FALSE(s.environmentChannel->sampling);
}

TEST_F(MerkaRenderTest, SamplePreparationTurnsTheGeometricNormalToTheViewer) {
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Prepare(block), 1);
    sample_.normal = {0.0f, 0.6f, 0.8f};
    sample_.geometricNormal = {0.0f, 0.0f, 1.0f};  // away from the viewer
    PrepareSample(&block, &sample_, 1);
    const ShaderThreadData& thread = Thread(block);
    // The geometric normal points along +z and the viewer lies along -z, so it is turned round.
    // The shading normal keeps its y of 0.6 at this stage; PerturbNormal is the step that turns
    // it.
    EXPECT_EQ(thread.facingNormal.z, -1.0f);
    EXPECT_EQ(thread.shadingNormal.y, 0.6f);
    EXPECT_EQ(thread.toViewer.z, -1.0f);
    EXPECT_EQ(thread.noiseValue, 0.0f);
}

TEST_F(MerkaRenderTest, RegistrationCarriesTheRenderSlots) {
    ASSERT_NE(RegisterMerkaShader(), 0);
    const vaporel::ShaderCallbackTable& slots = Registered()[0]->shader;
    EXPECT_EQ(slots.InitRender, &InitRender);
    EXPECT_EQ(slots.FreeRender, &FreeRender);
    EXPECT_EQ(slots.GetEditorColor, &GetEditorColor);
    EXPECT_EQ(slots.PrepareSample, &PrepareSample);
    EXPECT_EQ(slots.PerturbNormal, &PerturbNormal);
    EXPECT_EQ(slots.EvaluateSurface, &EvaluateSurface);

    ShaderInstanceData& block = NewInstance();
    SettingsOf(block).diffuseColor = {0.25f, 0.5f, 0.75f};
    halvex::v7::EditorColor colour{};
    // Overwrites the zeros of the initializer with set bits, so the zero words checked below must
    // have been written by GetEditorColor itself.
    std::memset(&colour, 0xff, sizeof colour);
    GetEditorColor(&block, &colour);
    EXPECT_EQ(colour.color.y, 0.5f);
    for (const int32_t word : colour.zeroWords) EXPECT_EQ(word, 0);
}

}  // namespace
