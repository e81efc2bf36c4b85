/*
 * Checks the MERKA pattern and the sample fields computed from it. Most tests prepare an instance,
 * fill the fixture's sample and call Perturb, which runs PrepareSample and then PerturbNormal; the
 * results are read from the thread record and the sample's normal. Prepare has to come first,
 * because it creates that thread record. The remaining tests call MerkaPattern directly with
 * chosen parameters, so rings, streaks and distortion can be looked at one at a time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "_api_v7/hvx_shading.h"
#include "merka_render_fixture.h"
#include "shader_NoiseTables.h"
#include "shader_Triple.h"
#include "shader_Utilities.h"

namespace {

using namespace vaporel::merka;
using testing_support::MerkaRenderTest;
using vaporel::Vector;

// The library start's noise state, which the pattern's warp noise needs.
class MerkaPatternTest : public MerkaRenderTest {
protected:
    // The base fixture is set up first and torn down last, so the noise object is allocated and
    // freed while the base fixture is still in place.
    void SetUp() override {
        MerkaRenderTest::SetUp();
        vaporel::HostNoiseObject = hvx7::MemAlloc(halvex::v7::kNoiseObjectSize);
        hvx7::HostNoiseObjectSetup(vaporel::HostNoiseObject, 21, 2.1f, 0.5f);
    }
    void TearDown() override {
        hvx7::MemFreeAndClear(&vaporel::HostNoiseObject);
        MerkaRenderTest::TearDown();
    }

    // Slots 14 and 16.
    void Perturb(ShaderInstanceData& block) {
        PrepareSample(&block, &sample_, 0);
        PerturbNormal(&block, &sample_);
    }
    // The pattern at the thread's hit point with the sample's footprint, as slot 16 evaluates it.
    double PatternAtHit(ShaderInstanceData& block) {
        // Reads the hit point, footprint and filter scale from the thread record, so it must be
        // called after Perturb; before that the record does not yet describe the current sample.
        const ShaderThreadData& thread = Thread(block);
        const Vector& c = thread.footprintPoints[0];
        return MerkaPattern(c.x, c.y, c.z, PatternParamsOf(SettingsOf(block)), thread.footprint, 0.0, 0.0, 0.0,
                            thread.noiseFilterScale);
    }
};

// Fills the parameter struct by position, with the frequency first. Reordering the struct's fields
// would shift these values without a compile error.
MerkaPatternParams Rings(double frequency) {
    return {frequency, 0.0, 25.0, 0.0, 1.0, 0.0, 0.025, 0.0, 1.5, 1.0, 1.0};
}

TEST_F(MerkaPatternTest, WithoutTransformsTheHostsPointsAreThePatternPoints) {
    ShaderInstanceData& block = NewInstance();
    // Both settings are changed before Prepare, which derives the render fields from them.
    SettingsOf(block).bumpEnabled = 0;
    SettingsOf(block).noiseRangeHigh = 0.0f;  // no range: the value as the pattern gives it
    ASSERT_EQ(Prepare(block), 1);
    sample_.position = {0.3f, 0.2f, 0.1f};
    for (Vector& point : sample_.auxiliaryPoints) point = sample_.position;
    const Vector normal = sample_.normal;
    Perturb(block);
    const ShaderThreadData& thread = Thread(block);
    EXPECT_EQ(thread.footprint, 0.0f) << "four equal points";
    for (const Vector& point : thread.footprintPoints) EXPECT_EQ(point.x, 0.3f);
    EXPECT_EQ(thread.noiseValue, static_cast<float>(vaporel::Clamp01(PatternAtHit(block))));
    EXPECT_EQ(sample_.normal.z, normal.z) << "no bump: the normal stays";

    sample_.auxiliaryPoints[1] = {0.3f, 0.25f, 0.1f};  // half a spread of 0.05 along y
    Perturb(block);
    // The y values now run from 0.2 to 0.25, a half spread of 0.025, while x and z do not vary.
    // Times 80 this gives a footprint of 2.
    EXPECT_FLOAT_EQ(Thread(block).footprint, 80.0f * 0.025f);
}

// With the object's transforms, the reference point and the points moved by each offset on all three
// axes, mapped to the object.
TEST_F(MerkaPatternTest, WithTransformsTheReferenceStateIsMappedToTheObject) {
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Prepare(block), 1);
    halvex::v7::HostTextureSpace transforms{};
    // The first vector is the translation and the other three are the axes, here a scaling by 2.
    // The reference point {0.5, 0.25, 0} maps to {1 + 1, 2 + 0.5, 3 + 0} = {2, 2.5, 3}.
    transforms.worldToObject = {{1.0f, 2.0f, 3.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    sample_.objectTransforms = &transforms;
    sample_.referencePosition = {0.5f, 0.25f, 0.0f};
    sample_.footprintOffsets = {0.125f, 0.0f, -0.25f};
    // A decoy: if the plain position were still used while transforms are present, the expected
    // points below would be far off.
    sample_.position = {9.0f, 9.0f, 9.0f};
    Perturb(block);
    const Vector(&points)[4] = Thread(block).footprintPoints;
    // An offset is added to x, y and z alike before mapping, so 0.125 moves the mapped point by
    // 0.25 on all axes and -0.25 moves it by -0.5. The offset of 0 repeats the reference point.
    const Vector expected[4] = {{2.0f, 2.5f, 3.0f}, {2.25f, 2.75f, 3.25f}, {2.0f, 2.5f, 3.0f}, {1.5f, 2.0f, 2.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
        EXPECT_EQ(points[i].z, expected[i].z) << i;
    }
    // On each axis the mapped points span 0.75, for instance from 1.5 to 2.25 in x, so the half
    // spread is 0.375. The three axes are added up and multiplied by 80, which makes 90.
    EXPECT_FLOAT_EQ(Thread(block).footprint, 80.0f * 0.375f * 3.0f);
}

TEST_F(MerkaPatternTest, TheBumpTiltsTheNormalAndTheBackKeepsTheShadingNormalTurned) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    s.bumpStrength = 50.0f;
    s.noiseScale = 0.05f;
    s.noiseRangeHigh = s.bumpRangeHigh = 0.0f;  // no ranges: the values as the pattern gives them
    ASSERT_EQ(Prepare(block), 1);
    sample_.position = {0.31f, 0.17f, 0.05f};
    for (Vector& point : sample_.auxiliaryPoints) point = sample_.position;
    Perturb(block);
    const Vector& n = sample_.normal;
    // The tilted normal must come back with unit length, however strong the bump is.
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6);
    EXPECT_NE(n.x, 0.0f) << "tilted along u";
    EXPECT_EQ(Thread(block).shadingNormal.x, n.x);
    EXPECT_EQ(Thread(block).noiseValue, static_cast<float>(vaporel::Clamp01(PatternAtHit(block))));

    // Hit from behind without a bump: the sample's normal stays, the shading normal turns.
    s.bumpEnabled = 0;
    // Needed because the switch changed after Prepare: this computes the derived fields again
    // without making new thread records.
    PrecomputeMerkaSettings(s);
    sample_.normal = sample_.geometricNormal = {0.0f, 0.0f, 1.0f};
    Perturb(block);
    EXPECT_EQ(sample_.normal.z, 1.0f);
    EXPECT_EQ(Thread(block).shadingNormal.z, -1.0f);
}

TEST_F(MerkaPatternTest, TheValueIsInvertedByANegativeTintStrengthAndMappedByItsRanges) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    s.bumpEnabled = 0;
    s.noiseRangeHigh = 0.0f;
    ASSERT_EQ(Prepare(block), 1);
    sample_.position = {0.4f, 0.3f, 0.2f};
    for (Vector& point : sample_.auxiliaryPoints) point = sample_.position;
    Perturb(block);
    const float v = Thread(block).noiseValue;
    // The value must lie strictly between the ends, since 0 and 1 would pass through the smooth
    // mapping further down unchanged and prove nothing.
    ASSERT_GT(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    // Changed without a new PrecomputeMerkaSettings call, so the sign has to take effect from the
    // setting itself at the next sample.
    s.noiseTintStrength = -0.1f;
    Perturb(block);
    EXPECT_FLOAT_EQ(Thread(block).noiseValue, 1.0f - v);
    s.noiseTintStrength = 0.0f;
    Perturb(block);
    EXPECT_EQ(Thread(block).noiseValue, v) << "a strength of 0 does not invert";

    // The default value range maps the value smoothly.
    s.noiseTintStrength = 0.1f;
    s.noiseRangeHigh = 1.0f;
    PrecomputeMerkaSettings(s);
    Perturb(block);
    EXPECT_FLOAT_EQ(Thread(block).noiseValue, static_cast<float>(vaporel::Smoothstep(v, 0.0, 1.0)));

    // A bump range of one point makes every bump value a step at it.
    s.bumpEnabled = 1;
    s.bumpRangeLow = s.bumpRangeHigh = 0.5f;
    PrecomputeMerkaSettings(s);
    for (const float x : {0.1f, 0.4f, 0.45f, 0.7f, 1.3f}) {
        sample_.position = {x, 0.3f, 0.2f};
        for (Vector& point : sample_.auxiliaryPoints) point = sample_.position;
        Perturb(block);
        const float value = Thread(block).noiseValue;
        // The step yields 0 or 1, and the value range from 0 to 1 leaves both unchanged. Either
        // end is accepted because the test does not fix which side of 0.5 a point falls on.
        EXPECT_TRUE(value == 0.0f || value == 1.0f) << x << " " << value;
    }
}

// On the pattern's y axis the distance is 0, so the host-noise distortion has nothing to scale.
TEST_F(MerkaPatternTest, OnTheAxisTheDistortionHasNoEffect) {
    MerkaPatternParams calm = Rings(8.0);
    MerkaPatternParams distorted = calm;
    distorted.distortionAmount = 100.0;
    for (const double y : {-1.0, 0.0, 0.37, 2.5}) {
        EXPECT_EQ(MerkaPattern(0.0, y, 0.0, calm, 0.0, 0.0, 0.0, 0.0, 1.0),
                  MerkaPattern(0.0, y, 0.0, distorted, 0.0, 0.0, 0.0, 0.0, 1.0))
            << y;
    }
    // The counterpart off the axis: the same distortion amount must change the value here,
    // otherwise the equalities above would hold for a distortion that does nothing.
    EXPECT_NE(MerkaPattern(0.3, 0.2, 0.1, calm, 0.0, 0.0, 0.0, 0.0, 1.0),
              MerkaPattern(0.3, 0.2, 0.1, distorted, 0.0, 0.0, 0.0, 0.0, 1.0));
}

// A streak filter width of 1 or more leaves the plain ring pulse: no streaks and no darkening.
TEST_F(MerkaPatternTest, WideFootprintsDropTheStreaksAndFadeTheRings) {
    const MerkaPatternParams rings = Rings(8.0);
    for (const double x : {0.05, 0.11, 0.2, 0.33}) {
        // The ring distance is the frequency times the distance from the y axis, so y = 0.4 plays
        // no part. For x = 0.05 it is 8 * 0.1118 = 0.894.
        const double d = 8.0 * std::hypot(x, 0.1);
        // The distance is narrowed to float just as it enters the pulse, and the result is
        // compared exactly, so the pattern has to use the same precision.
        const double pulse = vaporel::PulseWave(0.1f, 0.55f, 0.7f, 0.95f, 1.0f, static_cast<float>(d));
        EXPECT_EQ(MerkaPattern(x, 0.4, 0.1, rings, 0.0, 1.0, 0.0, 0.0, 1.0), pulse) << x;
        EXPECT_NE(MerkaPattern(x, 0.4, 0.1, rings, 0.0, 0.0, 0.0, 0.0, 1.0), pulse) << "streaks show" << x;
        // The rings settle at 0.5, which is also the mean of a pulse that ramps up from 0.1 to
        // 0.55, holds until 0.7 and ramps down to 0.95: 0.225 + 0.15 + 0.125.
        EXPECT_EQ(MerkaPattern(x, 0.4, 0.1, rings, 0.1, 1.0, 0.0, 0.0, 1.0), 0.5) << "a footprint of 10 pixels";
    }
}

TEST_F(MerkaPatternTest, TheDefaultPatternStaysWithinZeroAndOne) {
    ShaderInstanceData& block = NewInstance();
    const MerkaPatternParams params = PatternParamsOf(SettingsOf(block));
    // The extremes start at the opposite ends, so the first values replace them. The last two
    // expectations then rule out a pattern that stays in range merely by being nearly constant.
    double low = 1.0, high = 0.0;
    for (int i = 0; i < 400; ++i) {
        const double x = -1.0 + 0.013 * i, y = std::sin(i * 0.7), z = std::cos(i * 1.3) * 0.8;
        const double value = MerkaPattern(x, y, z, params, 0.001 * (i % 7), 0.002, 0.001, 0.0, 1.0);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_GE(low, 0.0);
    EXPECT_LE(high, 1.0);
    EXPECT_LT(low, 0.3) << "dark rings";
    EXPECT_GT(high, 0.55) << "light rings or streaks";
}

}  // namespace
