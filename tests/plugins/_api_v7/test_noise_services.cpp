/*
 * Checks the host's noise and fractal functions for range, mean, smoothness and repeatability.
 * SetUp prepares one 88-byte noise object that the object-based fractals read, and TearDown frees
 * it while the host is still there. AllServices calls each function at one point, so that the
 * thread test can compare them all at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_shading.h"
#include "support/host7_fixture.h"

namespace {

using testing_support::Host7Test;

class NoiseServices : public Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        object_ = hvx7::MemAlloc(88);
        // Sets the object up for at most 21 octaves. This must come before the fractal calls,
        // because an object that was not set up gives 0.
        hvx7::HostNoiseObjectSetup(object_, 21, 2.1f, 0.5f);
    }
    void TearDown() override {
        hvx7::MemFreeAndClear(&object_);
        Host7Test::TearDown();
    }

    // Every service once at the point.
    std::vector<float> AllServices(float x, float y, float z, float t) const {
        // The octave counts include 4.5 to take in a fractional last octave, and HostFractal
        // appears with both values of its last argument. The function only reads object_, so
        // threads may share it.
        return {hvx7::HostBasicNoise(x, y, z),
                hvx7::HostSignedNoise(x, y, z, t),
                hvx7::HostPointNoise(x, y, z),
                hvx7::HostNoise(x, y, z, t),
                hvx7::HostFractal3D(x, y, z, 3.0f, 0),
                hvx7::HostFractal(x, y, z, t, 4.5f, 0),
                hvx7::HostFractal(x, y, z, t, 4.5f, 1),
                hvx7::HostFractalGain(x, y, z, t, 6.0f, 0.5f),
                hvx7::HostObjectFractal2D(object_, x, y, t, 4.0f),
                hvx7::HostObjectFractal(object_, x, y, z, t, 4.0f),
                hvx7::HostObjectFractalEx(object_, x, y, z, 4.0f, 0.25f, 1.0f)};
    }

    void* object_ = nullptr;
};

TEST_F(NoiseServices, RangesAndMeans) {
    double noiseSum = 0.0, signedSum = 0.0;
    std::set<float> atIntegers;
    constexpr int kPoints = 20000;
    for (int i = 0; i < kPoints; ++i) {
        // The axes move at different rates, so the points do not fall on a grid line. x runs from
        // -50 to about 296 and y from 20 to about -162, which covers both signs.
        const float x = -50.0f + i * 0.0173f, y = 20.0f - i * 0.0091f, z = i * 0.0057f, t = i * 0.0011f;
        const float n = hvx7::HostNoise(x, y, z, t), s = hvx7::HostSignedNoise(x, y, z, t);
        noiseSum += n;
        signedSum += s;
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
        EXPECT_GE(s, -1.0f);
        EXPECT_LE(s, 1.0f);
        for (const float unit : {hvx7::HostBasicNoise(x, y, z), hvx7::HostPointNoise(x, y, z),
                                 hvx7::HostFractalGain(x, y, z, t, 5.5f, 0.5f)}) {
            EXPECT_GE(unit, 0.0f);
            EXPECT_LE(unit, 1.0f);
        }
        // A last argument of 1 sums magnitudes, so the result cannot be negative. With 0 the sum
        // is signed and must stay within 2 either way, even at 20 octaves.
        EXPECT_GE(hvx7::HostFractal(x, y, z, t, 3.0f, 1), 0.0f) << "magnitudes";
        EXPECT_LE(std::fabs(hvx7::HostFractal(x, y, z, t, 20.0f, 0)), 2.0f);
        // Takes 200 integer points, (0, 0, 3), (1, -2, 3) and so on. Classic gradient noise is
        // zero at all of them, so more than 150 different values rule that kind out.
        if (i % 100 == 0) atIntegers.insert(hvx7::HostNoise(i / 100, -i / 50, 3, 0));
    }
    // The signed noise spans twice the width of the unsigned one, so its mean is allowed twice the
    // deviation.
    EXPECT_NEAR(noiseSum / kPoints, 0.5, 0.03);
    EXPECT_NEAR(signedSum / kPoints, 0.0, 0.06);
    EXPECT_GT(atIntegers.size(), 150u) << "integer points carry varied values";
}

TEST_F(NoiseServices, SmallStepsMakeSmallChanges) {
    for (int i = 0; i < 2000; ++i) {
        // x runs from -3 to almost 3 and so crosses several integer boundaries, where a faulty
        // blend between cells would jump. The fractal gets ten times the tolerance because its
        // finer octaves are steeper.
        const float x = -3.0f + i * 0.003f;
        EXPECT_NEAR(hvx7::HostNoise(x, 0.7f, 1.3f, 0.2f), hvx7::HostNoise(x + 1e-4f, 0.7f, 1.3f, 0.2f), 1e-3) << x;
        EXPECT_NEAR(hvx7::HostObjectFractal(object_, x, 0.7f, 1.3f, 0.2f, 3.0f),
                    hvx7::HostObjectFractal(object_, x + 1e-4f, 0.7f, 1.3f, 0.2f, 3.0f), 1e-2)
            << x;
    }
}

TEST_F(NoiseServices, TheObjectShapesItsFractals) {
    void* blank = hvx7::MemAlloc(88);
    EXPECT_EQ(hvx7::HostObjectFractal(blank, 0.3f, 0.4f, 0.5f, 0.0f, 4.0f), 0.0f) << "an unprepared object";
    // The count is now 2, so asking for 5 octaves gives the same as asking for 2.
    hvx7::HostNoiseObjectSetup(blank, 2, 2.1f, 0.5f);
    EXPECT_EQ(hvx7::HostObjectFractal(blank, 0.3f, 0.4f, 0.5f, 0.0f, 5.0f),
              hvx7::HostObjectFractal(blank, 0.3f, 0.4f, 0.5f, 0.0f, 2.0f))
        << "octaves beyond the object's count add nothing";
    // The count acts as a limit only. Objects set up for 2 and for 21 octaves agree when 2 are
    // asked for and their other parameters are equal.
    EXPECT_EQ(hvx7::HostObjectFractal(blank, 0.3f, 0.4f, 0.5f, 0.0f, 2.0f),
              hvx7::HostObjectFractal(object_, 0.3f, 0.4f, 0.5f, 0.0f, 2.0f));
    // The same block may be set up again, and the new parameters replace the old ones.
    hvx7::HostNoiseObjectSetup(blank, 21, 3.25f, 1.0f);
    EXPECT_NE(hvx7::HostObjectFractal(blank, 0.3f, 0.4f, 0.5f, 0.0f, 4.0f),
              hvx7::HostObjectFractal(object_, 0.3f, 0.4f, 0.5f, 0.0f, 4.0f));
    EXPECT_EQ(hvx7::HostObjectFractal(object_, 0.3f, 0.4f, 0.5f, 0.0f, 0.0f), 0.0f);
    hvx7::MemFree(blank);
}

// Equal arguments give equal answers, on any number of threads at once.
TEST_F(NoiseServices, EveryThreadGetsTheSameValues) {
    // One sweep gathers 300 points times 11 services, 3300 values in a fixed order, so two sweeps
    // can be compared as whole vectors.
    const auto sweep = [this] {
        std::vector<float> values;
        for (int i = 0; i < 300; ++i) {
            const std::vector<float> all = AllServices(i * 0.137f - 20.0f, 3.0f - i * 0.05f, i * 0.021f, i * 0.003f);
            values.insert(values.end(), all.begin(), all.end());
        }
        return values;
    };
    // Computed on this thread before the others start, then only read by them. Each thread adds at
    // most one mismatch, whatever the number of differing values.
    const std::vector<float> expected = sweep();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            if (sweep() != expected) ++mismatches;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
