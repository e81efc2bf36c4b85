/*
 * Checks the building blocks of the noise: the permutation, kernel, gradient and impulse tables,
 * the floor, and the gradient, cell and sparse convolution noise computed from them. Expected
 * values come from a second computation inside the tests, such as a fresh generator with seed 665,
 * the kernel's formula or the convolution written as plain loops. Lattice coordinates are reduced
 * to table entries by & 255, so cell -1 uses entry 255. The tables are global: one test overwrites
 * impulses, and another depends on being the first to use the tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "noise_fixture.h"
#include "shader_NoiseLattice.h"
#include "shader_Random.h"

namespace {

using namespace vaporel;
using testing_support::NoiseTest;

class NoiseLattice : public NoiseTest {};

// The gradient table as a fresh generator seeded 665 gives it.
std::vector<float> ExpectedGradients() {
    // A generator of its own leaves the shared one untouched. The table takes one signed draw per
    // entry in index order, so an extra draw or another order would shift the values that follow.
    RandomGenerator generator;
    generator.Seed(665);
    std::vector<float> table(kNoiseTableSize);
    for (float& value : table) value = static_cast<float>(generator.Signed());
    return table;
}

TEST_F(NoiseLattice, PermutationAndKernelGoldens) {
    EXPECT_EQ(NoisePermutation[0], 225);
    EXPECT_EQ(NoisePermutation[1], 155);
    EXPECT_EQ(NoisePermutation[254], 204);
    EXPECT_EQ(NoisePermutation[255], 52);
    // Single values can't prove a permutation; the sorted table must equal 0, 1, 2 and so on, so
    // each entry occurs exactly once.
    std::vector<int> sorted(NoisePermutation, NoisePermutation + kNoiseTableSize);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(kNoiseTableSize);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);

    const auto& kernel = NoiseKernelTable();
    // The index is 100 times the squared distance, so entry 100 stands for distance 1 and entry
    // 400 for distance 2, and lookups need no square root. The kernel is 0 at both distances.
    EXPECT_EQ(kernel[0], 1.0f);
    EXPECT_NEAR(kernel[100], 0.0f, 1e-6);
    EXPECT_NEAR(kernel[400], 0.0f, 1e-6);
    // Catmull-Rom at r = sqrt(n / 100): 1.5r^3 - 2.5r^2 + 1 below 1, -0.5r^3 + 2.5r^2 - 4r + 2 up to 2.
    for (const int n : {1, 25, 50, 81, 99, 101, 144, 225, 300, 399}) {
        const double r = std::sqrt(n / 100.0);
        const double expected =
            r < 1.0 ? 1.5 * r * r * r - 2.5 * r * r + 1.0 : -0.5 * r * r * r + 2.5 * r * r - 4.0 * r + 2.0;
        EXPECT_NEAR(kernel[n], expected, 2e-6) << n;
    }
    // Entry 225 is r = 1.5: -1.6875 + 5.625 - 6 + 2 = -0.0625, the negative lobe of the kernel.
    EXPECT_NEAR(kernel[225], -0.0625, 1e-6);
}

TEST_F(NoiseLattice, LatticeFloorIsTheFloorAndDefinedOutsideTheRange) {
    EXPECT_EQ(LatticeFloor(-0.25), -1);
    EXPECT_EQ(LatticeFloor(2.0), 2);
    EXPECT_EQ(LatticeFloor(-3.0), -3);
    // The input exceeds the largest int32_t, but its floor still fits, so the range must be judged
    // on the floored value.
    EXPECT_EQ(LatticeFloor(2147483647.5), 2147483647);
    EXPECT_EQ(LatticeFloor(-2147483648.0), INT32_MIN);
    // From here on the floor does not fit, and a plain cast would be undefined in C++. INT32_MIN
    // is the agreed answer, also for NaN, and it is at the same time the true floor of the case
    // above.
    EXPECT_EQ(LatticeFloor(3.0e9), INT32_MIN);
    EXPECT_EQ(LatticeFloor(-1.0e30), INT32_MIN);
    EXPECT_EQ(LatticeFloor(NAN), INT32_MIN);
}

TEST_F(NoiseLattice, GradientNoiseIsZeroAtIntegersAndContinuous) {
    // The range goes past 256 in both directions, so the wrap of the table index is covered too.
    for (int i = -300; i <= 300; i += 7) {
        EXPECT_EQ(GradientNoise1D(static_cast<float>(i)), 0.0) << i;
        // The neighbouring float below lies in the previous cell with a fraction close to 1, the
        // one above in the next cell with a fraction close to 0; both sides must meet at 0.
        const float below = std::nextafter(static_cast<float>(i), -1000.0f);
        const float above = std::nextafter(static_cast<float>(i), 1000.0f);
        EXPECT_NEAR(GradientNoise1D(below), 0.0, 1e-4) << i;
        EXPECT_NEAR(GradientNoise1D(above), 0.0, 1e-4) << i;
    }
    // Within cells: small steps make small changes (the slope is bounded by about 3).
    for (float x = -5.0f; x < 5.0f; x += 0.01f) {
        // A slope of 3 over a step of 0.001 gives 0.003; the rest of the limit is room for float
        // rounding.
        EXPECT_LE(std::fabs(GradientNoise1D(x + 0.001f) - GradientNoise1D(x)), 0.004) << x;
    }
}

// x = -0.25 lies in cell -1 with fraction 0.75: gradients of entries P[255] = 52 and P[0] = 225.
TEST_F(NoiseLattice, NegativeCoordinatesUseTheFloorCell) {
    const std::vector<float> gradients = ExpectedGradients();
    const double t = 0.75, s = t * t * (3.0 - 2.0 * t);
    const double g0 = gradients[52], g1 = gradients[225];
    // Each lattice point contributes its gradient times the signed distance to it, 0.75 for the
    // left and -0.25 for the right, and s = 0.5625 * 1.5 = 0.84375 blends from left to right.
    EXPECT_DOUBLE_EQ(GradientNoise1D(-0.25f), t * g0 + s * ((t - 1.0) * g1 - t * g0));
    // The table a first call filled is the generator's sequence.
    EXPECT_EQ(std::vector<float>(NoiseGradientTable, NoiseGradientTable + kNoiseTableSize), gradients);
}

TEST_F(NoiseLattice, FilteredGradientNoiseAtItsFootprintEdges) {
    const float x = 3.37f;
    const double n = GradientNoise1D(x);
    // At an integer the noise is 0 and all factors below would seem to fit, so the sample has to
    // be nonzero.
    ASSERT_NE(n, 0.0);
    struct Case {
        float footprint, pixelScale;
        double factor;
    };
    // The factor is 0.5 / (footprint * scale) for products above 0.5, otherwise 1: 2 x 2 gives 0.5
    // / 4 = 0.125. This noise is signed and fades towards 0.
    for (const Case& c :
         {Case{0.0f, 1.0f, 1.0}, Case{1.0f, 0.0f, 1.0}, Case{-1.0f, -1.0f, 1.0}, Case{0.25f, 1.0f, 1.0},
          Case{0.5f, 1.0f, 1.0}, Case{1.0f, 0.5f, 1.0}, Case{1.0f, 1.0f, 0.5}, Case{2.0f, 2.0f, 0.125}}) {
        EXPECT_DOUBLE_EQ(GradientNoise1DFiltered(x, c.footprint, c.pixelScale), c.factor * n)
            << c.footprint << " x " << c.pixelScale;
    }
}

TEST_F(NoiseLattice, CellNoiseIsConstantPerCellAndNeverNegative) {
    // Cell (0, 0, 0, 0): a = P[0], b = P[a], c = P[b], h = P[c].
    const int h = NoisePermutation[NoisePermutation[NoisePermutation[NoisePermutation[0]]]];
    EXPECT_EQ(CellNoise4D(0.0f, 0.0f, 0.0f, 0.0f), std::fabs(NoiseCellTable[h]));
    EXPECT_EQ(CellNoise4D(0.99f, 0.5f, 0.01f, 0.75f), CellNoise4D(0.0f, 0.0f, 0.0f, 0.0f));
    // Cell -1 on x: h = P[255 + c] with the same inner chain.
    const int negative = NoisePermutation[(255 + NoisePermutation[NoisePermutation[NoisePermutation[0]]]) & 255];
    EXPECT_EQ(CellNoise4D(-0.25f, 0.0f, 0.0f, 0.0f), std::fabs(NoiseCellTable[negative]));

    std::vector<double> distinct;
    for (int i = 0; i < 400; ++i) {
        const float x = -20.0f + i * 0.173f, y = 7.0f - i * 0.091f, z = i * 0.037f, t = -i * 0.013f;
        const double value = CellNoise4D(x, y, z, t);
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
        // Pulls x slightly towards the lower edge of its cell. The cell stays the same, so the
        // value must be exactly equal.
        const float inside = 0.999f * (x - std::floor(x)) + std::floor(x);
        EXPECT_EQ(CellNoise4D(inside, y, z, t), value);
        distinct.push_back(value);
    }
    // std::unique drops only neighbouring duplicates, so equal values have to be brought together
    // first.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 50);
}

// The sparse convolution noise written out as its four nested loops, for comparison.
double ReferenceSparseConvolution(float x, float y, float z, float t) {
    // The mask also wraps negative indices: -1 becomes 255.
    const auto P = [](long i) { return static_cast<long>(NoisePermutation[i & 255]); };
    const auto& K = NoiseKernelTable();
    const long ix = std::lround(std::floor(x)), iy = std::lround(std::floor(y)), iz = std::lround(std::floor(z)),
               it = std::lround(std::floor(t));
    const double fx = x - std::floor(x), fy = y - std::floor(y), fz = z - std::floor(z), ft = t - std::floor(t);
    double acc = 0.0;
    // Five cells on each of four axes are 625 cells. An impulse placed 0 to 1 past its cell's
    // corner can come closer than 2 only from cells -2 to 2, so more cells would add nothing.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dz = -2; dz <= 2; ++dz)
                for (int dt = -2; dt <= 2; ++dt) {
                    // The hash nests t innermost, then z, y and x. Another order would pick other
                    // impulses for the same cell.
                    const long h = P(ix + dx + P(iy + dy + P(iz + dz + P(it + dt))));
                    for (int m = 0; m < 3; ++m) {
                        // A cell owns three consecutive table entries; the mask lets them run over
                        // the table's end to its start.
                        const NoiseImpulse& R = NoiseImpulseTable[(h + m) & 255];
                        const auto square = [](double v) { return v * v; };
                        const double D =
                            square(fx - (dx + double{R.uniform[0]})) + square(fy - (dy + double{R.uniform[1]})) +
                            square(fz - (dz + double{R.uniform[2]})) + square(ft - (dt + double{R.uniform[3]}));
                        // The kernel reaches to distance 2, so the squared distance must be below
                        // 4. Rounding can then give at most index 400, which the table still
                        // holds.
                        if (D < 4.0) acc += double{K[static_cast<int>(std::floor(100.0 * D + 0.5))]} * R.amplitude;
                    }
                }
    // The float constant has to stay: a true division by 3 differs by about 3e-8 of the value, far
    // more than the tolerance of 1e-12.
    return acc * 0.33333334f;
}

TEST_F(NoiseLattice, SparseConvolutionMatchesItsDefinition) {
    double low = 0.0, high = 0.0;
    for (int i = 0; i < 40; ++i) {
        const float x = -3.3f + i * 0.71f, y = 2.2f - i * 0.37f, z = i * 0.19f - 1.0f, t = 0.5f * i;
        const double value = SparseConvolutionNoise(x, y, z, t);
        EXPECT_NEAR(value, ReferenceSparseConvolution(x, y, z, t), 1e-12) << i;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Values clearly on both sides of 0 show that the match is not one of two constant zeros.
    EXPECT_LT(low, -0.05);
    EXPECT_GT(high, 0.05);
    EXPECT_GE(low, -1.5);
    EXPECT_LE(high, 1.5);
}

// The four-coordinate form weights each impulse by its signed field, the three-coordinate form by
// its fourth uniform field.
TEST_F(NoiseLattice, SparseConvolutionWeights) {
    // Even entries hold the four-coordinate form, odd entries the three-coordinate form.
    const auto sample = [] {
        std::vector<double> values;
        for (int i = 0; i < 20; ++i) {
            const float x = -7.1f + i * 0.531f, y = 3.9f - i * 0.377f, t = i * 0.25f;
            values.push_back(SparseConvolutionNoise(x, y, 1.5f, t));
            values.push_back(SparseConvolutionNoise3D(x, y, t));
        }
        return values;
    };
    for (NoiseImpulse& impulse : NoiseImpulseTable) impulse.amplitude = 0.0f;
    std::vector<double> values = sample();
    for (std::size_t i = 0; i < values.size(); i += 2) {
        EXPECT_EQ(values[i], 0.0);
        EXPECT_NE(values[i + 1], 0.0);
    }
    // Refilling restores the amplitudes before the other field is cleared, so each half of the
    // test changes one field only.
    FillNoiseImpulseTable(665);
    for (NoiseImpulse& impulse : NoiseImpulseTable) impulse.uniform[3] = 0.0f;
    values = sample();
    // The four-coordinate form also reads this field, as the impulse's position on t, so its
    // values are not checked here.
    for (std::size_t i = 0; i < values.size(); i += 2) EXPECT_EQ(values[i + 1], 0.0);
}

// Render threads that all start with the first-use tables at once (each test runs in a process of
// its own) see them completely filled: every thread gets what one thread gets afterwards.
TEST_F(NoiseLattice, FirstUseTablesAreFilledOnceForAllThreads) {
    constexpr int kThreads = 8, kPoints = 300;
    const auto point = [](int k) { return k * 0.0137f - 2.0f; };
    std::atomic<int> ready{0};
    // One vector per thread, created up front: each thread appends only to its own, so no lock is
    // needed.
    std::vector<std::vector<double>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread reports and then waits for the others, so that their first noise calls,
            // which fill the tables, happen at nearly the same time.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (int k = 0; k < kPoints; ++k) {
                seen[t].push_back(GradientNoise1D(point(k)));
                seen[t].push_back(SparseConvolutionNoise(point(k), 0.5f, -point(k), 0.25f));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // These values must be computed after the join. Done earlier, they would fill the tables on
    // one thread and leave nothing to compete for.
    std::vector<double> expected;
    for (int k = 0; k < kPoints; ++k) {
        expected.push_back(GradientNoise1D(point(k)));
        expected.push_back(SparseConvolutionNoise(point(k), 0.5f, -point(k), 0.25f));
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], expected) << t;
}

}  // namespace
