/*
 * Tests what happens around shading: deriving render fields from the parameters, InitRender with
 * its thread records and channel sampling, FreeRender, and the two entry points that work without
 * a full shading. PrecomputeTovraSettings fills the derived fields; InitRender does so too and,
 * given a render context, begins the environment channel and makes one record per render thread.
 * FreeRender undoes both, and has to run before a block is prepared again with changed settings.
 * The answers told apart are 1 for success, 0 for missing memory and -100 for a missing record or
 * channel or an unreadable picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host.h"
#include "host_v7_objects.h"
#include "tovra_render_fixture.h"

namespace {

using namespace vaporel::tovra;
using testing_support::TovraRenderTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(TovraRenderTest, PreparationDerivesTheRenderFieldsFromTheParameters) {
    TovraSettings& s = NewSettings();
    PrecomputeTovraSettings(s);
    // The Oren-Nayar terms for a squared roughness of 1: A = 1 - 0.5 x 1 / (1 + 0.33), about
    // 0.624, and B = 0.45 x 1 / (1 + 0.09), about 0.413.
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarA, static_cast<float>(1.0 - 0.5 / 1.33));
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarB, static_cast<float>(0.45 / 1.09));
    EXPECT_FLOAT_EQ(s.specular1Exponent, 400.0f);
    EXPECT_FLOAT_EQ(s.surfaceOpacityEffective, s.surfaceOpacity);
    EXPECT_FLOAT_EQ(s.reflectionColorScaled.x, 0.2f);
    EXPECT_EQ(s.diffuseActive, 1);
    EXPECT_EQ(s.bumpActive, 0);
    EXPECT_EQ(s.environmentActive, 0);

    s.diffuseIntensity = kNaN;  // a not-a-number counts as 0
    // With transparency switched off the effective opacity is 1, whatever surfaceOpacity holds.
    s.transparencyEnabled = 0;
    // Two equal strengths of 0 cover two derived flags at once: the layer is inactive, and its
    // strengths do not differ.
    s.specular2StrengthA = s.specular2StrengthB = 0.0f;
    PrecomputeTovraSettings(s);
    EXPECT_EQ(s.diffuseActive, 0);
    EXPECT_EQ(s.surfaceOpacityEffective, 1.0f);
    EXPECT_EQ(s.specular2Active, 0);
    EXPECT_EQ(s.specular2StrengthsDiffer, 0);

    // The jitter step is a floating-point quotient; one step makes it infinite.
    s.environmentEnabled = 1;
    const struct {
        int32_t steps;
        float stepSize;
    } cases[] = {{0, -2.0f}, {1, std::numeric_limits<float>::infinity()}, {2, 2.0f}, {10, 2.0f / 9.0f}};
    // The step size is 2 / (steps - 1): 0 steps give -2, 2 give 2 and 10 give 2/9. None of these
    // counts may switch the environment off.
    for (const auto& c : cases) {
        s.jitterSteps = c.steps;
        PrecomputeTovraSettings(s);
        EXPECT_EQ(s.jitterStepSize, c.stepSize) << c.steps;
        EXPECT_EQ(s.environmentActive, 1);
    }
}

// The environment channel's settings: what BeginSampling answers for each.
enum class ChannelContent { kNothing, kColour, kUnreadableImage };

// Separates three outcomes. A colour starts sampling; an empty channel is no failure but turns the
// environment off for the render; an unreadable picture makes the preparation fail and leaves no
// thread records.
TEST_F(TovraRenderTest, RenderPreparationBeginsAndEndsOnlyWhatItMayEnd) {
    const struct Case {
        const char* what;
        ChannelContent content;
        int32_t answer;
        bool sampling;  // between InitRender and FreeRender
        int32_t environmentActive;
    } cases[] = {
        {"a channel with a colour", ChannelContent::kColour, 1, true, 1},
        {"a channel with nothing to sample", ChannelContent::kNothing, 1, false, 0},
        {"a channel whose picture cannot be read", ChannelContent::kUnreadableImage, -100, false, 1},
    };
    for (const Case& c : cases) {
        ShaderInstanceData& block = NewInstance();
        TovraSettings& s = SettingsOf(block);
        s.environmentEnabled = 1;
        halvex::v7::ChannelObject& channel = *s.environmentChannel;
        // The channel's content has to be stored before Prepare, which is when the channel is
        // asked to begin. With kNothing neither store runs.
        if (c.content == ChannelContent::kColour) channel.settings->Store(1000, halvex::Vector3Value{1, 0, 0});
        if (c.content == ChannelContent::kUnreadableImage) {
            channel.settings->Store(1002, std::u16string(u"/nonexistent/environment.jpg"));
        }
        EXPECT_EQ(Prepare(block), c.answer) << c.what;
        EXPECT_EQ(channel.sampling, c.sampling) << c.what;
        EXPECT_EQ(block.threadData != nullptr, c.answer == 1) << c.what;
        // After a failed preparation the derived flag is not checked, so the last case's value for
        // it has no effect.
        if (c.answer == 1) {
            EXPECT_EQ(s.environmentActive, c.environmentActive) << c.what;
        }
        // FreeRender is called after the failed preparation too: it has to cope with a block that
        // has no thread records and a channel that never began.
        FreeRender(&block);
        EXPECT_FALSE(channel.sampling) << c.what;
        EXPECT_EQ(block.threadData, nullptr);
    }
}

TEST_F(TovraRenderTest, RenderPreparationWithoutContextOrMemory) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    s.diffuseIntensity = 2.0f;
    // Without a context the call succeeds but makes no thread records, so only derived values such
    // as the scaled colour, here intensity 2 times the colour, can be checked.
    EXPECT_EQ(InitRender(&block, nullptr), 1) << "no render: the derived fields only";
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_FLOAT_EQ(s.diffuseColorScaled.x, 2.0f * s.diffuseColor.x);

    ShaderInstanceData empty{};
    EXPECT_EQ(InitRender(&empty, &info_), -100);
    // The pointer is kept and put back, because the last part of the test needs the channel again.
    halvex::v7::ChannelObject* channel = s.environmentChannel;
    s.environmentChannel = nullptr;
    EXPECT_EQ(InitRender(&block, &info_), -100);
    s.environmentChannel = channel;

    // The records cannot be had after the channel began: the channel ends again.
    s.environmentEnabled = 1;
    channel->settings->Store(1000, halvex::Vector3Value{1, 0, 0});
    // Set right before Prepare, after the store, so that the failure falls into the preparation.
    // The answer is 0, unlike the -100 above.
    halvex::Host::Instance().FailNthAllocation(1);
    EXPECT_EQ(Prepare(block), 0);
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_FALSE(channel->sampling);
    EXPECT_EQ(block.samplingBegun, 0);
}

// The single record starts with traceBaseDepth at -1 and takes its noise settings from the
// parameters: bump and tint are on, and the filter scale is renderScale.
TEST_F(TovraRenderTest, PreparationFillsOnlyTheRecordsItMade) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    s.bumpEnabled = 1;
    ASSERT_EQ(Prepare(block), 1);
    ASSERT_EQ(block.threadCount, 1);
    const ShaderThreadData& record = Thread(block);
    EXPECT_EQ(record.traceBaseDepth, -1);
    EXPECT_EQ(record.renderBump, 1);
    EXPECT_EQ(record.renderNoiseTint, 1);
    EXPECT_FLOAT_EQ(record.noiseFilterScale, s.renderScale);
}

TEST_F(TovraRenderTest, SamplesOfOtherThreadsOrWithoutViewRayAreLeftAlone) {
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Prepare(block), 1);
    halvex::v7::HostSample untouched = sample_;
    // Both samples get the same colour, so the byte comparison notices even a write that only
    // clears or paints it.
    untouched.color = sample_.color = {0.25f, 0.5f, 0.75f};
    halvex::v7::SetRenderThreadIndex(1);  // only record 0 exists
    Shade(block);
    EvaluateTransparency(&block, &sample_);
    EXPECT_EQ(std::memcmp(&sample_, &untouched, sizeof sample_), 0);

    // Back to the thread that has a record; otherwise the index would still be the reason for
    // leaving the sample alone, and the missing view ray would not be tested.
    halvex::v7::SetRenderThreadIndex(0);
    sample_.viewRay = nullptr;
    // The comparison covers the pointers as well, so the reference copy needs the same null.
    untouched.viewRay = nullptr;
    Shade(block);
    EXPECT_EQ(std::memcmp(&sample_, &untouched, sizeof sample_), 0);
    // Here the two entry points differ: Shade returned without a trace, while EvaluateTransparency
    // marks the sample with a colour.
    EvaluateTransparency(&block, &sample_);
    EXPECT_EQ(sample_.color.x, 0.0f);
    EXPECT_EQ(sample_.color.y, 1.0f) << "a sample without view ray is painted green";
    EXPECT_EQ(sample_.color.z, 0.0f);
}

TEST_F(TovraRenderTest, TransparencyWithoutShading) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    s.transparencyEnabled = 0;
    ASSERT_EQ(Prepare(block), 1);
    EvaluateTransparency(&block, &sample_);
    EXPECT_FLOAT_EQ(sample_.transparency.y, 0.5f);

    // Facing the viewer, no noise: diffuse a = (1 - 0.5) x 0.6 faded by the opacity 0.5 x 2 to a x 1.
    s.transparencyEnabled = 1;
    s.surfaceOpacity = 0.5f;
    s.diffuseColor = {0.5f, 0.5f, 0.5f};
    s.diffuse2Strength = 0.0f;
    // The settings changed after the first preparation, and the derived fields are only renewed by
    // preparing again, so the render is freed and begun anew.
    FreeRender(&block);
    ASSERT_EQ(Prepare(block), 1);
    EvaluateTransparency(&block, &sample_);
    // The diffuse part is 0.5 x 0.6 = 0.3; the edge adds 0.05 of its opacity, and
    // transparencyAmount scales the sum. Transparency is what remains to 1.
    const double opacity = (0.5 * 0.6 + 0.05 * s.edgeOpacity) * s.transparencyAmount;
    EXPECT_NEAR(sample_.transparency.x, 1.0 - opacity, 1e-6);

    halvex::v7::EditorColor editor{};
    GetEditorColor(&block, &editor);
    EXPECT_EQ(editor.color.x, 0.5f);
    EXPECT_EQ(editor.zeroWords[5], 0);
}

}  // namespace

namespace {

// Counts the calls and also serves as the answer: the first question gets 1, the second 2. The
// test sets it to 0 before preparing.
int32_t g_countQuestions = 0;
// A host whose thread count grows each time it is asked.
int32_t GrowingThreadCount(const halvex::v7::HostRenderContext*) { return ++g_countQuestions; }

// Asking once for the allocation and again for the filling could give 1 and then 2, and the second
// record would be written past the end. One question has to serve both steps.
TEST_F(TovraRenderTest, PreparationAsksTheThreadCountOnceAndFillsThatMany) {
    auto& shading = *halvex::v7::Edition7().Block()->Table(halvex::v7::Family::kShading);
    const auto original = shading.Get<halvex::v7::shading::ThreadCount>();
    shading.Set<halvex::v7::shading::ThreadCount>(&GrowingThreadCount);
    g_countQuestions = 0;
    ShaderInstanceData& block = NewInstance();
    const int32_t answer = Prepare(block);
    // The original entry goes back before the first ASSERT, since a failing ASSERT leaves the test
    // at once and later tests would keep the growing count.
    shading.Set<halvex::v7::shading::ThreadCount>(original);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(g_countQuestions, 1);
    EXPECT_EQ(block.threadCount, 1);
}

}  // namespace
