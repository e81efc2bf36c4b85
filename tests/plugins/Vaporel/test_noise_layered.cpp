/*
 * Checks the noise types that combine several layers of host noise, each layer sampled at its own
 * offset along x. The whole part of the detail counts full layers and the fraction weighs one
 * extra layer, which is still sampled at weight 0. The Layered tests script the host's answers,
 * compare with hand-built formulas and read the offsets from the recorded calls. The LayeredHost
 * tests use the fixture's own noise for limits: no detail, a huge footprint and a huge detail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise_fixture.h"
#include "shader_Noise.h"

namespace {

using namespace vaporel;
using testing_support::NoiseTest;
using testing_support::Point4;
using testing_support::ScriptedNoiseTest;

// y, z and time stay fixed, so a test varies only x and what concerns the layers.
double Evaluate(int32_t type, float x, float detail, int32_t fold = 0, float footprint = 0.0f,
                float pixelScale = 0.0f) {
    return EvaluateNoise(type, x, 0.25f, -0.5f, detail, 0.0f, fold, footprint, pixelScale);
}

// k is the reciprocal of e1 - e0, handed in so that the test can use the same rounded constant as
// the expected formula, such as 0.33333334f for a width of 3.
double Smooth(double v, double e0, double e1, double k) {
    if (v < e0) return 0.0;
    if (v >= e1) return 1.0;
    const double u = (v - e0) * k;
    return u * u * (3.0 - 2.0 * u);
}

// The x offsets from `x` of the recorded calls.
std::vector<float> OffsetsAlongX(const std::vector<Point4>& calls, float x) {
    std::vector<float> offsets;
    for (const Point4& p : calls) offsets.push_back(p.x - x);
    return offsets;
}

class Layered : public ScriptedNoiseTest {};

TEST_F(Layered, WarpedAverageWeighsTheExtraLayerByTheFraction) {
    noise = [](const Point4&) { return 0.875f; };
    // With no full layer, the result moves from 0.5 by the fraction: 0.5 + 0.375 * 0.25 = 0.59375.
    EXPECT_EQ(Evaluate(4, 1.0f, 0.25f), 0.5 + (0.875 - 0.5) * 0.25) << "a quarter of the way from 0.5";
    EXPECT_EQ(Evaluate(4, 1.0f, 0.0f), 0.5);
    EXPECT_EQ(Evaluate(4, 1.0f, -2.0f, 1), 0.0) << "0.5, folded";

    noise = [](const Point4& p) { return p.x / 64.0f; };
    noiseCalls.clear();
    // Layers at x = 1, 6 and 11 give 18 / 64 / 3 = 0.09375. The fourth, at 16, is sampled but does
    // not count.
    EXPECT_DOUBLE_EQ(Evaluate(4, 1.0f, 3.0f), (1.0 + 6.0 + 11.0) / 64.0 / 3.0);
    EXPECT_EQ(OffsetsAlongX(noiseCalls, 1.0f), (std::vector<float>{0, 5, 10, 15})) << "the extra layer weighs 0";
}

TEST_F(Layered, ThresholdProductMultipliesFullLayersAndPartOfTheNext) {
    const float x = 0.5f;
    // Layers at offsets 0, 20 and 40 are bright (threshold 1); the fourth, at 60, is dark (0).
    signedNoise = [x](const Point4& p) { return p.x - x == 60.0f ? 1.0f : 0.0f; };
    const double value = Evaluate(8, x, 2.5f);
    EXPECT_EQ(OffsetsAlongX(signedCalls, x), (std::vector<float>{0, 20, 40, 60}));
    const double product = 1.0 + (0.0 - 1.0) * 0.5;             // half of the dark fourth layer
    const double fine = Smooth(0.0, -1.5f, 1.5f, 0.33333334f);  // the fine fractal answers 0
    // The fine part is 0.5 and the product 0.5, so the smooth step gets 0.5 * (0.25 + 0.375) =
    // 0.3125.
    EXPECT_DOUBLE_EQ(value, Smooth(fine * (0.25 + 0.75 * product), 0.0, 0.8f, 1.25));
}

TEST_F(Layered, BiasedAverageOfOneAndTwoLayers) {
    // 1.4427 is 1 / ln 2, so the exponent is -log2(0.8), about 0.32, and the bias raises a layer
    // of 0.5 to 0.8.
    const double exponent = -std::log(double{0.8f}) * 1.442695040888964;
    const float x = 2.0f;
    signedNoise = [x](const Point4& p) { return p.x == x ? -0.5f : 0.9f; };
    EXPECT_DOUBLE_EQ(Evaluate(11, x, 1.0f), std::pow(0.5, exponent)) << "the single layer at full weight";
    signedCalls.clear();
    // The sum is still divided by the detail, so the one layer that counts gives 0.8 / 2 = 0.4.
    EXPECT_DOUBLE_EQ(Evaluate(11, x, 2.0f), std::pow(0.5, exponent) / 2.0) << "the second layer weighs 0";
    EXPECT_EQ(OffsetsAlongX(signedCalls, x), (std::vector<float>{0, 3}));
    EXPECT_EQ(Evaluate(11, x, 0.0f), 0.5);
}

TEST_F(Layered, InvertedMaximumAndRunningMixAtLowDetail) {
    EXPECT_EQ(Evaluate(14, 0.3f, 0.0f), 1.0) << "only the extra layer, at weight 0";
    EXPECT_EQ(Evaluate(14, 0.3f, 2.0f), 0.0) << "bright layers (signed noise 0)";
    EXPECT_EQ(Evaluate(16, 0.3f, 0.0f), 0.5);
    EXPECT_EQ(Evaluate(16, 0.3f, -1.0f, 1), 0.0) << "0.5, folded";
}

TEST_F(Layered, ScaledMaximumAtHalfDetailUsesOffsetTwoAtHalfWeight) {
    const float x = 1.5f;
    signedNoise = [](const Point4&) { return -0.65f; };
    // 0.65 * 1.5384616 is limited to 1, and the half weight makes it 0.5. The contrast factor
    // below is then 0.25 * 1.3333334, about 0.333, and the result about 0.167.
    const double layer = std::min(double{0.65f} * double{1.5384616f}, 1.0) * 0.5;
    EXPECT_DOUBLE_EQ(Evaluate(17, x, 0.5f), layer * std::clamp((layer - 0.25) * double{1.3333334f}, 0.0, 1.0));
    EXPECT_EQ(OffsetsAlongX(signedCalls, x), std::vector<float>{2});
    signedCalls.clear();
    Evaluate(17, x, 3.0f);
    EXPECT_EQ(OffsetsAlongX(signedCalls, x), (std::vector<float>{2, 3, 4, 5}));
}

TEST_F(Layered, BrightSpotsNeedALayerAboveTheThreshold) {
    const float x = 0.0f;
    signedNoise = [](const Point4&) { return 0.2f; };  // every layer at 0.8, below 0.875
    // No layer passes the threshold, so only the fine fractal's share remains: 0.5 * 0.05 = 0.025.
    EXPECT_DOUBLE_EQ(Evaluate(18, x, 3.0f), 0.5 * 0.05);
    EXPECT_EQ(OffsetsAlongX(signedCalls, x), (std::vector<float>{21, 42, 63, 84}));
    signedNoise = [](const Point4& p) { return p.x == 42.0f ? -0.01f : 0.2f; };  // layer 2 at 0.99
    // A layer is 1 minus the absolute signed noise, here 0.99. The spot adds (0.99 - 0.95) * 20,
    // about 0.8, to the 0.025 above.
    const double spot = 1.0 - double{0.01f};
    EXPECT_DOUBLE_EQ(Evaluate(18, x, 3.0f),
                     0.5 * 0.05 + std::clamp((spot - double{0.95f}) * double{19.999996f}, 0.0, 1.0));
}

class LayeredHost : public NoiseTest {};

TEST_F(LayeredHost, BiasedMaximumWithoutDetailIsZero) {
    for (const float x : {0.1f, 3.7f, -8.2f}) {
        EXPECT_EQ(Evaluate(9, x, 0.0f), 0.0);
        // The fold turns 0 into 1.
        EXPECT_EQ(Evaluate(9, x, 0.0f, 1), 1.0);
    }
}

// With a very large footprint the faded types tend to their expected value.
TEST_F(LayeredHost, LargeFootprintsFadeToTheExpectedValue) {
    struct Case {
        int32_t type;
        float detail;
        double expected;
    };
    const double e17 = double{0.35f};
    // Each type 14 layer is replaced by its expected value, half that of the layer before: 1 -
    // (0.5 + 0.25 + 0.5 * 0.125) = 0.1875. What is left of the real noise at this footprint lies
    // within the tolerance of 1e-6.
    for (const Case& c : {Case{9, 1.0f, 0.5}, Case{14, 1.0f, 0.5}, Case{14, 2.5f, 1.0 - (0.5 + 0.25 + 0.5 * 0.125)},
                          Case{17, 1.0f, e17 * std::clamp((e17 - 0.25) * double{1.3333334f}, 0.0, 1.0)},
                          Case{18, 1.0f, double{0.15f}}}) {
        for (const float x : {0.1f, 3.7f}) {
            EXPECT_NEAR(Evaluate(c.type, x, c.detail, 0, 1.0e6f, 1.0f), c.expected, 1e-6) << c.type;
        }
    }
}

// A detail no dialog offers still ends: the layers stop at a fixed count.
TEST_F(LayeredHost, HugeDetailsEnd) {
    for (const int32_t type : {4, 8, 9, 11, 14, 16, 17, 18}) {
        for (const float detail : {1.0e30f, INFINITY}) {
            // The footprint is positive but tiny, so a limit derived from it would hardly shorten
            // the loop. Returning at all is the main check; the value just must not be infinite.
            const double v = EvaluateNoise(type, 0.3f, 0.2f, 0.1f, detail, 0.0f, 0, 1.0e-30f, 1.0f);
            EXPECT_FALSE(std::isinf(v)) << type;
        }
    }
}

}  // namespace
