#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "host.h"
#include "host_v7_objects.h"
#include "noise_fixture.h"
#include "parameter_container.h"
#include "shader_Bump.h"
#include "silpo_render_fixture.h"

namespace {

using namespace vaporel::silpo;
using testing_support::SilpoRenderTest;
using vaporel::Triple;
using vaporel::Vector;

// The host's plain noise (SILPO's noise type 1) answered by a script of the point.
class SilpoNoiseTest : public SilpoRenderTest {
protected:
    static inline std::function<float(float x, float y, float z)> script;
    static inline float askedTime = -1.0f;
    static float Scripted(float x, float y, float z, float time) {
        askedTime = time;
        return script(x, y, z);
    }
    void SetUp() override {
        SilpoRenderTest::SetUp();
        noise_.emplace(&Scripted);
    }
    void TearDown() override {
        noise_.reset();
        SilpoRenderTest::TearDown();
    }
    std::optional<testing_support::HostSlotOverride<halvex::v7::shading::Noise>> noise_;

    // A prepared instance with noise type 1, no clip and no tint unless the change sets them.
    template <typename Change>
    ShaderInstanceData& Prepared(Change change) {
        ShaderInstanceData& block = NewInstance();
        SilpoSettings& s = SettingsOf(block);
        s.noiseType = 1;
        s.noiseScale = 1.0f;
        s.noiseLow = s.noiseHigh = 0.0f;
        change(s);
        EXPECT_EQ(Prepare(block), 1);
        return block;
    }
    float Perturb(ShaderInstanceData& block) {
        PrepareSample(&block, &sample_, 0);
        PerturbNormal(&block, &sample_);
        return Thread(block).noiseValue;
    }
};

TEST_F(SilpoRenderTest, PreparationDerivesTheRenderValues) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    s.diffuseBrightness = 0.5f;
    s.specular2Enabled = 1;
    s.specular2EdgeStrength = s.specular2Strength;
    s.transparencyEnabled = 1;
    s.reflectionEnabled = 1;
    s.reflectionSamples = 5;
    s.ambientEnabled = 1;
    s.anisotropyEnabled = 1;
    s.specular3Widened = 1;
    s.noiseType = 2;
    s.noiseDetail = 8.5f;
    s.bumpSampleStepScale = 2.0f;
    EXPECT_EQ(InitRender(&block, nullptr), 1) << "no render: the derived values only";
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_FLOAT_EQ(s.diffuseColorScaled.y, 0.5f);
    EXPECT_EQ(s.specular2Active, 1);
    EXPECT_EQ(s.specular2EdgeDiffers, 0);
    EXPECT_EQ(s.specular1Active, 0) << "switched off";
    EXPECT_EQ(s.transparencyParam1Effective, 0.5f);
    EXPECT_FLOAT_EQ(s.reflectionSampleStep, 0.5f);
    EXPECT_EQ(s.reflectionActive, 1);
    EXPECT_EQ(s.ambientActive, 1);
    EXPECT_EQ(s.anisotropyActive, 1);
    EXPECT_EQ(s.anisotropyWobbleActive, 1);
    EXPECT_EQ(s.bumpActive, 1);
    EXPECT_EQ(s.noiseSmoothOn, 1);
    EXPECT_EQ(s.bumpNoiseSmoothOn, 1);
    EXPECT_FLOAT_EQ(s.bumpSampleStep, 0.025f) << "type 2 at 8.5 times 2";
    EXPECT_EQ(s.reflectionDistanceActive, 0);

    // Switched-off groups keep their derived values and clear their flags; the same seed fills the
    // same tables at every preparation.
    const SilpoSettings before = testing_support::Snapshot(s);
    s.diffuseEnabled = 0;
    s.transparencyEnabled = 0;
    ASSERT_EQ(InitRender(&block, nullptr), 1);
    EXPECT_EQ(s.diffuseActive, 0);
    EXPECT_EQ(s.diffuse2Active, 0);
    EXPECT_EQ(std::memcmp(&s.diffuseColorScaled, &before.diffuseColorScaled, sizeof(Vector)), 0);
    EXPECT_EQ(s.transparencyParam1Effective, 1.0f);
    EXPECT_EQ(std::memcmp(s.reflectionJitterTable, before.reflectionJitterTable, sizeof s.reflectionJitterTable), 0);

    // The distance flag is set by the line blur with the anisotropy, by the blur, or by its switch.
    const struct {
        int32_t lineBlur, anisotropy;
        float blur;
        int32_t distance, expected;
    } cases[] = {{1, 1, 0.0f, 0, 1}, {1, 0, 0.0f, 0, 0}, {0, 0, 0.5f, 0, 1}, {0, 0, 0.0f, 1, 1}};
    for (const auto& c : cases) {
        s.reflectionLineBlur = c.lineBlur;
        s.anisotropyEnabled = c.anisotropy;
        s.reflectionBlur = c.blur;
        s.reflectionDistanceEnabled = c.distance;
        s.reflectionDistanceActive = 0;
        ASSERT_EQ(InitRender(&block, nullptr), 1);
        EXPECT_EQ(s.reflectionDistanceActive, c.expected) << c.lineBlur << c.anisotropy << c.blur << c.distance;
    }
}

// The render start is the shared protocol (TOVRA's tests take it through every channel answer);
// SILPO's own rules: a channel with nothing to sample leaves the environment off for the render,
// and a block without record cannot render, with or without a render.
TEST_F(SilpoRenderTest, RenderPreparationAnswers) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    s.environmentEnabled = 1;
    EXPECT_EQ(Prepare(block), 1);
    EXPECT_NE(block.threadData, nullptr);
    EXPECT_EQ(s.environmentActive, 0);
    EXPECT_FALSE(s.environmentChannel->sampling);

    ShaderInstanceData empty{};
    EXPECT_EQ(InitRender(&empty, nullptr), -100) << "no record, with or without a render";
    EXPECT_EQ(InitRender(&empty, &info_), -100);
}

TEST_F(SilpoRenderTest, ThreadRecordsStartFromTheRender) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    s.noisePixelScale = 0.5f;
    context_ = {3, 0.25f};
    ASSERT_EQ(Prepare(block), 1);
    const SilpoThreadData& record = Thread(block);
    EXPECT_FLOAT_EQ(record.noisePixelFactor, 3 * 0.5f * 0.25f);
    EXPECT_EQ(record.jitterIndex, 0);
    EXPECT_EQ(record.traceDepthLimit, 0) << "no render description outside a render";
    EXPECT_EQ(record.noiseTransparencyOn, 1);
    FreeRender(&block);
    s.noiseColorStrength = 0.0f;
    ASSERT_EQ(Prepare(block), 1);
    EXPECT_EQ(Thread(block).noiseTransparencyOn, 0);
}

TEST_F(SilpoRenderTest, PrepareSampleFacesTheGeometricNormalToTheViewer) {
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Prepare(block), 1);
    const struct {
        Vector geometric, facing;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}},  // away from the viewer: turned
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},   // across the view, dot product 0: kept
    };
    for (const auto& c : cases) {
        sample_.geometricNormal = c.geometric;
        PrepareSample(&block, &sample_, 1);
        EXPECT_EQ(Thread(block).facingNormal.x, c.facing.x);
        EXPECT_EQ(Thread(block).facingNormal.z, c.facing.z);
        EXPECT_EQ(Thread(block).view.z, -1.0f);
    }
    Thread(block).noiseValue = 0.5f;
    PrepareSample(&block, &sample_, 2);
    EXPECT_EQ(Thread(block).noiseValue, 0.5f) << "mode 2 leaves the record";
}

TEST_F(SilpoNoiseTest, TheNoiseValueWithoutBump) {
    script = [](float, float, float) { return 0.2f; };
    const struct {
        const char* what;
        int32_t enabled;
        float strength, low, high, value;
    } cases[] = {
        {"the noise off", 0, 0.1f, 0.0f, 0.0f, 1.0f},    {"the noise off, then clipped", 0, 0.1f, 0.3f, 0.5f, 1.0f},
        {"no tint strength", 1, 0.0f, 0.0f, 0.0f, 1.0f}, {"the noise", 1, 0.1f, 0.0f, 0.0f, 0.2f},
        {"inverted", 1, -0.5f, 0.0f, 0.0f, 0.8f},        {"inverted and clipped", 1, -0.5f, 0.7f, 0.9f, 0.5f},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = Prepared([&](SilpoSettings& s) {
            s.noiseEnabled = c.enabled;
            s.noiseColorStrength = c.strength;
            s.noiseLow = c.low;
            s.noiseHigh = c.high;
            s.bumpStrength = 0.0f;
        });
        EXPECT_FLOAT_EQ(Perturb(block), c.value) << c.what;
        EXPECT_EQ(sample_.normal.z, -1.0f) << c.what;
    }
}

// Tangent mode: the differences along the tangents at the step weigh 0.005 of the strength; a
// strength of 200 moves the normal by them one to one.
TEST_F(SilpoNoiseTest, TheBumpAlongTheTangents) {
    script = [](float x, float y, float) { return 0.5f + x + 2.0f * y; };
    ShaderInstanceData& block = Prepared([](SilpoSettings& s) {
        s.bumpStrength = 200.0f;
        s.bumpSampleStepScale = 0.1f / 0.45f;     // type 1: a step of 0.1
        s.bumpNoiseLow = s.bumpNoiseHigh = 0.0f;  // no clip
    });
    EXPECT_FLOAT_EQ(SettingsOf(block).bumpSampleStep, 0.1f);
    const float value = Perturb(block);
    // q1 - q2 = -0.2 along x, q3 - q4 = -0.4 along y.
    const Triple expected = vaporel::Normalized(Triple(-0.2, -0.4, -1.0));
    EXPECT_NEAR(sample_.normal.x, expected.x, 1e-6);
    EXPECT_NEAR(sample_.normal.y, expected.y, 1e-6);
    EXPECT_NEAR(sample_.normal.z, expected.z, 1e-6);
    EXPECT_NEAR(value, 0.4f, 1e-6) << "the first sample, at p - step along u";
    EXPECT_EQ(Thread(block).normal.z, sample_.normal.z) << "the thread takes the bumped normal";
}

// The bump clip maps each sample; the tint takes the clipped first sample along the tangents and
// the unclipped one along the axes.
TEST_F(SilpoNoiseTest, TheBumpClip) {
    const struct { float sample, clipped; } clips[] = {{0.3f, 0.0f}, {0.5f, 0.5f}, {0.7f, 1.0f}};
    for (const auto& c : clips) {
        script = [&](float, float, float) { return c.sample; };
        for (const int32_t mode : {0, 1}) {
            ShaderInstanceData& block = Prepared([&](SilpoSettings& s) {
                s.bumpMode = mode;
                s.bumpStrength = 1.0f;
                s.bumpNoiseLow = 0.4f;
                s.bumpNoiseHigh = 0.6f;
            });
            EXPECT_FLOAT_EQ(Perturb(block), mode == 0 ? c.clipped : c.sample) << c.sample << " mode " << mode;
        }
    }
}

// Along the axes equal samples have no gradient: the normal blends toward (0, 0, 0) by the
// strength, to -N at 500 and to nothing at 1.
TEST_F(SilpoNoiseTest, TheBumpAlongTheAxesWithoutGradient) {
    script = [](float, float, float) { return 0.5f; };
    for (const auto& [strength, z] : {std::pair{500.0f, 1.0f}, std::pair{1.0f, 0.0f}}) {
        ShaderInstanceData& block = Prepared([&](SilpoSettings& s) {
            s.bumpMode = 1;
            s.bumpStrength = strength;
        });
        sample_.normal = {0.0f, 0.0f, -1.0f};
        Perturb(block);
        EXPECT_FLOAT_EQ(sample_.normal.z, z) << strength;
        EXPECT_EQ(sample_.normal.x, 0.0f) << strength;
    }
}

// With texture space the noise points are the reference point and its offsets mapped into it; the
// filter is their spread times the scale times 200. A working copy's noise keeps still.
TEST_F(SilpoNoiseTest, NoisePointsFilterAndTime) {
    std::vector<Vector> asked;
    script = [&](float x, float y, float z) {
        asked.push_back({x, y, z});
        return 0.5f;
    };
    halvex::v7::HostTextureSpace space{};
    space.objectToWorld = vaporel::Matrix3x4Identity();
    space.worldToObject = vaporel::Matrix3x4Identity();
    space.worldToObject.offset = {1.0f, 0.0f, 0.0f};
    sample_.objectTransforms = &space;
    sample_.referencePosition = {0.5f, 0.0f, 0.0f};
    sample_.footprintOffsets = {0.1f, -0.1f, 0.05f};
    ShaderInstanceData& block = Prepared([](SilpoSettings& s) {
        s.bumpStrength = 0.0f;
        s.noiseScale = 2.0f;
    });
    Perturb(block);
    const SilpoThreadData& thread = Thread(block);
    EXPECT_FLOAT_EQ(thread.noisePoints[0].x, 1.5f);
    EXPECT_FLOAT_EQ(thread.noisePoints[1].y, 0.1f);
    EXPECT_FLOAT_EQ(thread.noisePoints[2].z, -0.1f);
    // Each axis spreads from -0.1 to 0.1: half extents 0.1, summed 0.3, times 2 x 200.
    EXPECT_NEAR(thread.noiseFilter, 120.0f, 1e-4);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FLOAT_EQ(asked[0].x, 3.0f) << "the point times the scale";
}

TEST_F(SilpoNoiseTest, AWorkingCopysNoiseKeepsStill) {
    script = [](float, float, float) { return 0.5f; };
    std::vector<float> times;
    for (const int32_t working : {0, 1}) {
        ShaderInstanceData& block = Prepared([&](SilpoSettings& s) {
            s.bumpStrength = 0.0f;
            s.noiseSpeed = 0.5f;
            s.previewActive = working;
        });
        sample_.time = 0.8f;
        Perturb(block);
        times.push_back(askedTime);
    }
    EXPECT_FLOAT_EQ(times[0], 0.4f);
    EXPECT_EQ(times[1], 0.0f);
}

// Transparency alone: the amount without the section; the gradients' opacity filtering the tint
// and the colour gradient from 0.5 on and stopping the light at 1.
TEST_F(SilpoNoiseTest, TheTransparencyQuery) {
    script = [](float, float, float) { return 0.25f; };
    const struct {
        const char* what;
        int32_t transparency, gradients;
        float amount;
        double facing;  // the cosine of view and normal
        Vector expected;
    } cases[] = {
        {"transparency off", 0, 1, 1.0f, 1.0, {0.0f, 0.0f, 0.0f}},
        {"transparency off, half the amount", 0, 1, 0.5f, 1.0, {0.5f, 0.5f, 0.5f}},
        {"no gradients", 1, 0, 1.0f, 0.3, {1.0f, 1.0f, 1.0f}},
        {"head-on", 1, 1, 1.0f, 1.0, {1.0f, 1.0f, 1.0f}},
        {"at the silhouette", 1, 1, 1.0f, 0.0, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = Prepared([&](SilpoSettings& s) {
            s.transparencyEnabled = c.transparency;
            s.angleGradientsEnabled = c.gradients;
            s.transparencyAmount = c.amount;
        });
        view_.direction[0] = std::sqrt(1.0 - c.facing * c.facing);
        view_.direction[2] = c.facing;
        EvaluateTransparency(&block, &sample_);
        EXPECT_NEAR(sample_.transparency.x, c.expected.x, 1e-6) << c.what;
        EXPECT_NEAR(sample_.transparency.z, c.expected.z, 1e-6) << c.what;
    }

    // Half the opacity filters by the tint times the colour gradient: the noise 0.25 with strength
    // 0.1 gives m = 0.925 on white, and at the silhouette the colour gradient is white.
    ShaderInstanceData& block = Prepared([](SilpoSettings& s) {
        s.transparencyEnabled = 1;
        s.transparencyAmount = 0.5f;
        s.angleTransparencyGradient.knots[0].color = {1.0f, 1.0f, 1.0f};
        s.angleTransparencyGradient.knots[1].color = {1.0f, 1.0f, 1.0f};
    });
    view_.direction[0] = 1.0;
    view_.direction[2] = 0.0;
    EvaluateTransparency(&block, &sample_);
    EXPECT_NEAR(sample_.transparency.y, 0.925, 1e-6);

    const Vector before = sample_.transparency;
    sample_.viewRay = nullptr;
    sample_.color = {};
    EvaluateTransparency(&block, &sample_);
    EXPECT_EQ(sample_.color.y, 1.0f) << "green marks a sample without ray";
    EXPECT_EQ(sample_.transparency.y, before.y) << "and nothing else";
}

TEST(SilpoBumpKernel, FootprintOfFourPoints) {
    const Vector points[4] = {{0, 0, 0}, {1, 0, 0}, {0, -2, 0}, {0, 0, 0.5f}};
    EXPECT_DOUBLE_EQ(vaporel::FootprintExtent(points), 0.5 + 1.0 + 0.25);
}

}  // namespace
