/*
 * Tests the shading of a surface hit: turned and bumped normals, noise tint, opacity, refraction,
 * reflection and the environment lookup. Each test changes parameters, calls Prepare, then either
 * PrepareSample followed by PerturbNormal, or Shade. The results are read from the thread record,
 * the sample and the transmission ray. That ray carries state between shadings: its mediumIndex
 * tells whether the next hit comes from outside, at 1, or from inside the material, and Shade
 * changes it on the way through. Tests that shade more than once therefore depend on it or set it
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shader_Tracing.h"
#include "tovra_render_fixture.h"

namespace {

using namespace vaporel::tovra;
using testing_support::TovraRenderTest;
using vaporel::Vector;

TEST_F(TovraRenderTest, NormalsAreTurnedToTheViewer) {
    ShaderInstanceData& block = NewInstance();
    SettingsOf(block).noiseTintStrength = 0.0f;
    ASSERT_EQ(Prepare(block), 1);
    sample_.normal = sample_.geometricNormal = {0.0f, 0.0f, 1.0f};  // hit from behind
    // PrepareSample comes before PerturbNormal, here and below. Both turned normals end up in the
    // thread record, on the side of toViewer at z = -1.
    PrepareSample(&block, &sample_, 0);
    PerturbNormal(&block, &sample_);
    const ShaderThreadData& thread = Thread(block);
    EXPECT_EQ(thread.facingNormal.z, -1.0f);
    EXPECT_EQ(thread.shadingNormal.z, -1.0f);
    EXPECT_EQ(sample_.normal.z, 1.0f) << "the sample's own normal is not turned";
    // With a tint strength of 0 the noise value is the neutral 1.
    EXPECT_EQ(thread.noiseValue, 1.0f);
    EXPECT_EQ(thread.toViewer.z, -1.0f);
}

TEST_F(TovraRenderTest, NoiseTintsAndBumps) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    s.bumpEnabled = 1;
    s.bumpStrength = 0.0f;  // the tint alone
    s.noiseTintStrength = 0.5f;
    sample_.position = {0.37f, 0.71f, 0.13f};
    ASSERT_EQ(Prepare(block), 1);
    PrepareSample(&block, &sample_, 0);
    PerturbNormal(&block, &sample_);
    const float tint = Thread(block).noiseValue;
    EXPECT_GT(tint, 0.0f);
    EXPECT_LT(tint, 1.0f);
    // Changed without a new preparation: PerturbNormal has to take the strength from the settings
    // at each call. A tint of 0.7 would become 0.3.
    s.noiseTintStrength = -0.5f;
    PerturbNormal(&block, &sample_);
    EXPECT_FLOAT_EQ(Thread(block).noiseValue, 1.0f - tint) << "a negative strength inverts the tint";

    // Along the axes a constant noise has no gradient: the normal blends toward (0, 0, 0).
    s.noiseType = 99;
    // At full strength the blend reaches its target, so the normal is exactly zero and can be
    // compared without a tolerance.
    s.bumpStrength = 1.0f;
    s.bumpMode = 1;
    FreeRender(&block);
    ASSERT_EQ(Prepare(block), 1);
    PrepareSample(&block, &sample_, 0);
    PerturbNormal(&block, &sample_);
    EXPECT_EQ(sample_.normal.x, 0.0f);
    EXPECT_EQ(sample_.normal.y, 0.0f);
    EXPECT_EQ(sample_.normal.z, 0.0f);
}

// Shades the same sample from inside and then from outside. Only the hit from outside gets edge
// opacity and reflection, so it has to come out less transparent.
TEST_F(TovraRenderTest, ASampleSeenFromInsideGetsNeitherLightNorFacingOpacity) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    ASSERT_EQ(Prepare(block), 1);
    sample_.reflection = {0.125f, 0.125f, 0.125f};
    // A medium index equal to the material's own is what marks the ray as being inside.
    transmission_.mediumIndex = s.refractionIndex;  // inside the material
    Shade(block);
    // Opacity: no tint, the second layer's 0.1 and the surface's own opacity; no edge, no reflection.
    const float expected = 1.0f - (s.transparencyParam2 + s.surfaceOpacity);
    EXPECT_FLOAT_EQ(sample_.transparency.x, expected);
    EXPECT_EQ(sample_.color.x, 0.0f);
    EXPECT_EQ(sample_.reflection.x, 0.125f) << "nothing traced: the host's value stays";
    EXPECT_EQ(transmission_.mediumIndex, 1.0f) << "leaving the material";

    transmission_.mediumIndex = 1.0f;  // from outside: edge opacity and reflection make it less clear
    Shade(block);
    EXPECT_LT(sample_.transparency.x, expected);
    EXPECT_FLOAT_EQ(transmission_.mediumIndex, s.refractionIndex);
}

// With an index of 1 the inside and the outside would look the same to the next hit. Entering
// therefore leaves 1.0009 on the ray, and a second hit that finds it sets the index back to 1. The
// direction stays exactly 0.6 both times.
TEST_F(TovraRenderTest, AnIndexOfOneLetsRaysPassUnbent) {
    ShaderInstanceData& block = NewInstance();
    SettingsOf(block).refractionIndex = 1.0f;
    ASSERT_EQ(Prepare(block), 1);
    transmission_.direction[0] = 0.6;
    transmission_.direction[2] = 0.8;
    Shade(block);
    EXPECT_EQ(transmission_.mediumIndex, 1.0009f);
    EXPECT_EQ(transmission_.direction[0], 0.6);
    Shade(block);
    EXPECT_EQ(transmission_.mediumIndex, 1.0f) << "the next hit leaves the material";
    EXPECT_EQ(transmission_.direction[0], 0.6);
}

TEST_F(TovraRenderTest, RaysLeavingTheMaterialBendOrReflectTotally) {
    const double kDegree = std::acos(-1.0) / 180.0;
    const struct Case {
        double angle;
        int32_t transparencyMode;
        double bentSine;  // of the direction after, along x; 2 for the reflection ray's
        bool reflectionRay = true;
    } cases[] = {{20.0, 0, 1.5 * std::sin(20.0 * kDegree)},
                 {60.0, 0, std::sin(60.0 * kDegree)},  // total internal reflection: unchanged
                 {60.0, 1, 2.0},
                 {60.0, 1, std::sin(60.0 * kDegree), false}};  // no reflection ray to take: unchanged
    for (const Case& c : cases) {
        ShaderInstanceData& block = NewInstance();
        TovraSettings& s = SettingsOf(block);
        s.transparencyMode = c.transparencyMode;
        ASSERT_EQ(Prepare(block), 1);
        // Inside glass, travelling out through a surface whose normal points along +z.
        sample_.normal = sample_.geometricNormal = sample_.orientation = {0.0f, 0.0f, 1.0f};
        std::fill(std::begin(sample_.auxiliaryNormals), std::end(sample_.auxiliaryNormals), sample_.normal);
        // View and transmission ray both travel the same way inside the material, and their
        // auxiliary directions follow, so that no part of the input contradicts the angle under
        // test.
        for (vaporel::v7::HostRay* ray : {&view_, &transmission_}) {
            ray->direction[0] = std::sin(c.angle * kDegree);
            ray->direction[1] = 0.0;
            ray->direction[2] = std::cos(c.angle * kDegree);
            ray->mediumIndex = s.refractionIndex;
            for (Vector& auxiliary : ray->auxiliaryDirections) {
                auxiliary = {static_cast<float>(ray->direction[0]), 0.0f, static_cast<float>(ray->direction[2])};
            }
        }
        // No component of a unit vector can be 2, so finding it in the transmission ray proves
        // that the direction was copied from the reflection ray.
        reflection_.direction[0] = 2.0;  // recognisable
        sample_.reflectionRay = c.reflectionRay ? &reflection_ : nullptr;
        Shade(block);
        if (c.bentSine == 2.0) {
            EXPECT_EQ(transmission_.direction[0], 2.0) << c.angle;
        } else {
            const double x = transmission_.direction[0], z = transmission_.direction[2];
            // Divided by the length, so that the check holds whatever length the bent direction
            // has.
            EXPECT_NEAR(x / std::hypot(x, z), c.bentSine, 1e-6) << c.angle;
        }
        // The ray counts as outside afterwards in all four cases, even when it was totally
        // reflected.
        EXPECT_EQ(transmission_.mediumIndex, 1.0f) << c.angle;
    }
    Vector direction{0.0f, 0.0f, 1.0f};
    // With a ratio of 1 a ray straight through the surface succeeds and keeps its direction.
    EXPECT_TRUE(vaporel::RefractDirection(direction, {0.0f, 0.0f, -1.0f}, 1.0));
    EXPECT_FLOAT_EQ(direction.z, 1.0f);
}

TEST_F(TovraRenderTest, ReflectionsAtAndBeyondTheTraceLimit) {
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Prepare(block), 1);  // trace depth limit 0: the sample at depth 0 traces nothing
    sample_.reflection = {0.125f, 0.125f, 0.125f};
    Shade(block);
    EXPECT_EQ(sample_.reflection.y, 0.125f) << "untraced channels keep the host's value";

    // Far beyond the limit, the reflection is no longer left to the host but replaced by the
    // untraced colour.
    sample_.traceDepth = 10000;
    transmission_.mediumIndex = 1.0f;  // the first shading sent the ray into the material
    Shade(block);
    const TovraSettings& s = SettingsOf(block);
    const double f = 0.0;  // facing the viewer
    // Blend weight from the plain to the edge reflection colour. It is 0 until f passes 1 -
    // reflectionParam1 and reaches 1 at f = 1. With a parameter of 0.5 and f = 0 it is -0.5 / 0.5
    // = -1, clamped to 0, which leaves the plain colour.
    const double m = std::clamp((f - (1.0 - s.reflectionParam1)) / s.reflectionParam1, 0.0, 1.0);
    EXPECT_FLOAT_EQ(sample_.reflection.x,
                    static_cast<float>(s.reflectionColorScaled.x +
                                       (s.reflectionEdgeColorScaled.x - s.reflectionColorScaled.x) * m));
}

TEST_F(TovraRenderTest, SampleFlagsStopTracesAndRefraction) {
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Prepare(block), 1);
    // With this flag the ray neither bends nor enters the material: the medium index stays 1,
    // where an ordinary hit from outside would set it to the refraction index. The reflection
    // still gets its untraced colour.
    sample_.sampleFlags = halvex::v7::kSampleNoTrace;
    transmission_.direction[0] = 0.6;
    transmission_.direction[2] = 0.8;
    Shade(block);
    EXPECT_EQ(transmission_.mediumIndex, 1.0f);
    EXPECT_EQ(transmission_.direction[0], 0.6);
    EXPECT_GT(sample_.reflection.x, 0.0f) << "the untraced reflection colour";
}

}  // namespace

namespace {

// A sample without reflection ray gets nothing from the environment, looked up once or blurred.
TEST_F(TovraRenderTest, AnEnvironmentWithoutReflectionRayAddsNothing) {
    sample_.reflectionRay = nullptr;
    // Shades with a new block for each call and returns the colour. The sample's colour is cleared
    // first, so that nothing from an earlier call is returned.
    const auto shade = [&](int32_t environment, int32_t traceMode) {
        ShaderInstanceData& block = NewInstance();
        TovraSettings& s = SettingsOf(block);
        s.environmentEnabled = environment;
        s.modulationEnabled = 1;
        s.environmentTraceMode = traceMode;
        s.environmentChannel->settings->Store(1000, halvex::Vector3Value{0.5f, 0.5f, 0.5f});
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which a lambda
        // returning a colour cannot do.
        EXPECT_EQ(Prepare(block), 1);
        sample_.color = {};
        Shade(block);
        return sample_.color;
    };
    // The reference is a shading with the environment switched off; both trace modes have to match
    // it exactly.
    const Vector without = shade(0, 0);
    for (int32_t traceMode : {0, 1}) {
        const Vector with = shade(1, traceMode);
        EXPECT_EQ(with.x, without.x) << traceMode;
        EXPECT_EQ(with.y, without.y) << traceMode;
        EXPECT_EQ(with.z, without.z) << traceMode;
    }
}

TEST_F(TovraRenderTest, BlurredEnvironmentWithFewJitterSteps) {
    // Covers the edges of the step size 2 / (steps - 1): one step makes it infinite, yet the
    // colour has to stay finite and above 0. No steps means no lookup and a colour of 0.
    for (int32_t steps : {0, 1, 2, 10}) {
        ShaderInstanceData& block = NewInstance();
        TovraSettings& s = SettingsOf(block);
        s.environmentEnabled = s.modulationEnabled = 1;
        s.environmentTraceMode = 1;
        s.jitterSteps = steps;
        s.environmentChannel->settings->Store(1000, halvex::Vector3Value{0.5f, 0.5f, 0.5f});
        ASSERT_EQ(Prepare(block), 1);
        sample_.color = {};
        // The previous round's shading sent the shared ray into the material, and a hit from
        // inside would get no light.
        transmission_.mediumIndex = 1.0f;
        Shade(block);
        EXPECT_TRUE(std::isfinite(sample_.color.x)) << steps;
        EXPECT_EQ(sample_.color.x > 0.0f, steps != 0) << steps << ": no lookup without steps";
        // The cursor moves on by one per step, but only from two steps up: 10 steps leave it at
        // 10, a single step leaves it at 0.
        EXPECT_EQ(Thread(block).jitterCursor, steps >= 2 ? steps : 0) << steps;
    }
}

}  // namespace
