/*
 * Checks the random generator's values exactly against independent references: a 64-bit version of
 * its step, a second generator that replays the same draws, and a single-threaded run. Private
 * generators must repeat from equal seeds on whatever thread they run, while the shared one is
 * drawn from by several threads at once. The Gaussian spare, the second value kept from a drawn
 * pair, belongs to the state that seeding resets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "shader_Random.h"

namespace {

using vaporel::RandomGenerator;

// The step, computed independently in 64-bit arithmetic.
int32_t NextSeed(int64_t seed) { return static_cast<int32_t>((seed * 69069 + 69069) & 0x7fffffff); }

TEST(RandomGenerator, DefaultSeedFirstUniform) {
    RandomGenerator generator;
    EXPECT_EQ(generator.Uniform(), NextSeed(100) / 2147483648.0);
    // Pins the reference step itself to a fixed number: (100 + 1) * 69069 = 6975969, still below
    // 2^31, so the mask changes nothing here.
    EXPECT_EQ(NextSeed(100), 6975969);
}

TEST(RandomGenerator, StepWrapsIn32Bits) {
    // 0x7fffffff is the edge case: (seed + 1) * 69069 is then a multiple of 2^31, the masked step
    // is 0 and Uniform gives exactly 0.0.
    for (const int32_t seed : {0, 1, 665, 0x7fffffff, 123456789}) {
        RandomGenerator generator;
        generator.Seed(seed);
        const double uniform = generator.Uniform();
        EXPECT_EQ(uniform, NextSeed(seed) / 2147483648.0) << seed;
        EXPECT_GE(uniform, 0.0);
        EXPECT_LT(uniform, 1.0);
        EXPECT_EQ(generator.Signed(), 2.0 * (NextSeed(NextSeed(seed)) / 2147483648.0) - 1.0) << seed;
    }
}

TEST(RandomGenerator, GaussianPairAndSpare) {
    RandomGenerator generator, twin;
    double x, y, s;
    do {
        x = twin.Signed();
        y = twin.Signed();
        s = x * x + y * y;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    // The order matters: the first call returns the y value in double precision, the second the
    // kept x value, which is narrowed to float before the scaling by 0.18.
    EXPECT_EQ(generator.Gaussian(), y * f * 0.18);
    EXPECT_EQ(generator.Gaussian(), static_cast<float>(x * f) * 0.18);
    EXPECT_EQ(generator.Uniform(), twin.Uniform()) << "the spare draws nothing";
}

TEST(RandomGenerator, SeedDropsPendingSpare) {
    RandomGenerator generator, fresh;
    const double first = generator.Gaussian();
    generator.Seed(RandomGenerator::kDefaultSeed);
    EXPECT_EQ(generator.Gaussian(), first) << "a new pair, not the spare";
    EXPECT_EQ(fresh.Gaussian(), first);
}

std::vector<double> Draws(RandomGenerator& generator, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(i % 3 == 0 ? generator.Uniform() : i % 3 == 1 ? generator.Signed() : generator.Gaussian());
    }
    return values;
}

TEST(RandomGenerator, EqualSeedsGiveEqualSequencesOnEveryThread) {
    constexpr int kThreads = 6, kDraws = 5000;
    // Sized before the threads start, so each thread assigns its own element and the outer vector
    // never reallocates under them.
    std::vector<std::vector<double>> sequences(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&sequences, t] {
            RandomGenerator generator;
            generator.Seed(341);
            sequences[t] = Draws(generator, kDraws);
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(sequences[t], sequences[0]);
}

// Draws from the shared generator are atomic: whatever the interleaving, the threads together draw
// exactly the values a single thread would have drawn, Gaussian spares included.
TEST(SharedRandomGenerator, ConcurrentDrawsFormTheSingleThreadSequence) {
    constexpr int kThreads = 8, kDrawsEach = 4000;
    for (const bool gaussian : {false, true}) {
        auto& shared = vaporel::SharedRandomGenerator();
        shared.Seed(665);
        std::vector<std::vector<double>> drawn(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kDrawsEach; ++i) drawn[t].push_back(gaussian ? shared.Gaussian() : shared.Uniform());
            });
        }
        for (auto& thread : threads) thread.join();
        std::vector<double> all;
        for (const auto& values : drawn) all.insert(all.end(), values.begin(), values.end());

        RandomGenerator single;
        single.Seed(665);
        std::vector<double> expected;
        for (int i = 0; i < kThreads * kDrawsEach; ++i) expected.push_back(gaussian ? single.Gaussian() : single.Uniform());
        // Which thread gets which value is left to chance, so both lists are sorted before
        // comparing; a step lost to a race would show as a duplicated or missing value.
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(all, expected) << (gaussian ? "Gaussian" : "Uniform");
    }
    // The shared generator outlives this test, so the default seed is put back for whoever draws
    // next.
    vaporel::SharedRandomGenerator().Seed(RandomGenerator::kDefaultSeed);
}

}  // namespace
