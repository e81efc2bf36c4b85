/*
 * Runs one set of expectations over the two functions that turn a noise type number, a point, a
 * detail, a time, a fold and a filter into a value. The Dispatch tests call them with the noise
 * functions the fixture provides and look at fallback values, the random type, cell borders, value
 * ranges and threads. The DispatchScripted tests replace the host's noise or fractal by a lambda
 * and read back the recorded calls, so exact results and arguments can be worked out by hand. Type
 * 29 advances a shared generator on each call, which is why comparisons between two evaluations
 * leave it out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "noise_fixture.h"
#include "shader_Noise.h"
#include "shader_Random.h"

namespace {

using namespace vaporel;
using testing_support::NoiseTest;
using testing_support::Point4;
using testing_support::ScriptedNoiseTest;

using Dispatcher = double (*)(int32_t, float, float, float, float, float, int32_t, float, float);
// The arguments are type, x, y, z, detail, time, fold, footprint and pixel scale, in that order.
// Both functions must keep this one signature, or the loops over this table no longer compile.
constexpr Dispatcher kDispatchers[] = {&EvaluateNoise, &EvaluateNoiseVariant};

// The two numbers mostly act through their product: with a product above 0.5 the noise fades, and
// a footprint or scale of 0 or less switches the fading off.
struct Filter {
    float footprint, pixelScale;
};
constexpr Filter kNoFilter{0.0f, 0.0f};

class Dispatch : public NoiseTest {};

TEST_F(Dispatch, TypesOutsideTheRangeAndTypeTwentySevenAreOneHalf) {
    for (const Dispatcher evaluate : kDispatchers) {
        // 0 and 32 are the direct neighbours of the valid range 1 to 31, while 27 lies inside it
        // and still has no noise of its own. The two integer extremes would expose a range check
        // that overflows.
        for (const int32_t type : {0, 27, 32, -1, 1000, INT_MIN, INT_MAX}) {
            // Folding would turn 0.5 into 0, so getting 0.5 with fold 1 as well shows that the
            // fallback value skips the fold.
            for (const int32_t fold : {0, 1}) {
                for (const Filter filter : {kNoFilter, Filter{1.0f, 1.0f}, Filter{0.01f, 3.0f}}) {
                    EXPECT_EQ(evaluate(type, 0.3f, -1.7f, 2.2f, 4.0f, 0.5f, fold, filter.footprint, filter.pixelScale),
                              0.5)
                        << type << " fold " << fold;
                }
            }
        }
    }
}

TEST_F(Dispatch, TypesOfTheHostNoiseObjectAreOneHalfWithoutIt) {
    // The pointer is a global that other code reads, so it is kept here and put back below. The
    // checks in between are EXPECT, not ASSERT, so a failure can't leave the test before the
    // pointer is restored.
    void* object = HostNoiseObject;
    HostNoiseObject = nullptr;
    for (const Dispatcher evaluate : kDispatchers) {
        for (const int32_t type : {5, 9, 10, 12, 23}) {
            EXPECT_EQ(evaluate(type, 0.3f, -1.7f, 2.2f, 4.0f, 0.5f, 1, 0.1f, 1.0f), 0.5) << type;
        }
    }
    HostNoiseObject = object;
    // The same types and point with the object back in place: a value other than 0.5 proves that
    // the missing object caused the result above, not the chosen point.
    for (const int32_t type : {5, 9, 10, 12, 23}) {
        EXPECT_NE(EvaluateNoise(type, 0.3f, -1.7f, 2.2f, 4.0f, 0.5f, 1, 0.0f, 0.0f), 0.5) << type;
    }
}

TEST_F(Dispatch, TypeTwentyNineDrawsFromTheSharedGenerator) {
    SharedRandomGenerator().Seed(665);
    // The twin has the same seed, so it predicts the shared generator's sequence. The comparisons
    // hold only if each evaluation takes exactly one draw; a second draw would put the two out of
    // step from the next line on.
    RandomGenerator twin;
    twin.Seed(665);
    EXPECT_EQ(EvaluateNoise(29, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 1, 1.0f, 1.0f), twin.Uniform());
    EXPECT_EQ(EvaluateNoise(29, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 1, 1.0f, 1.0f), twin.Uniform()) << "the next value";
    // The variant continues the same sequence, and zero for every other argument makes no
    // difference: type 29 reads none of them.
    EXPECT_EQ(EvaluateNoiseVariant(29, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f), twin.Uniform());
}

TEST_F(Dispatch, CellTypesAreConstantInsideTheirGridCells) {
    // Both points of a pair must fall into the same cell on all three axes. The third pair sits
    // just past a border: 0.99995 * 1.0001 is about 1.00005, which puts it in cell 1 together with
    // 1.9, whereas a grid of spacing 1 would put it in cell 0.
    struct Pair {
        float a[3], b[3];
    };
    // The grid's spacing is 1 / 1.0001: 3.1 and 3.9 share cell 3, -2.2 and -2.9 share cell -3.
    for (const Pair& p :
         {Pair{{3.1f, -2.2f, 0.4f}, {3.9f, -2.9f, 0.01f}}, Pair{{0.0f, 0.0f, 0.0f}, {0.9998f, 0.5f, 0.9f}},
          Pair{{0.99995f, 7.0f, 7.5f}, {1.9f, 7.99f, 7.0f}}}) {
        for (const int32_t type : {30, 31}) {
            EXPECT_EQ(EvaluateNoise(type, p.a[0], p.a[1], p.a[2], 3.0f, 0.5f, 1, 0.0f, 0.0f),
                      EvaluateNoise(type, p.b[0], p.b[1], p.b[2], 3.0f, 0.5f, 1, 0.0f, 0.0f))
                << type << " at " << p.a[0];
        }
    }
}

// The variant differs only in the planar types, which do not sample z (type 23 displaces with it).
TEST_F(Dispatch, VariantDiffersOnlyInThePlanarTypes) {
    const std::vector<int32_t> planar = {5, 19, 20, 21, 22, 24, 25};
    for (int32_t type = 1; type <= 31; ++type) {
        // Each call of type 29 draws a new random value, so two evaluations can't be compared.
        if (type == 29) continue;
        const bool isPlanar = std::find(planar.begin(), planar.end(), type) != planar.end();
        for (int i = 0; i < 8; ++i) {
            const float x = -2.3f + 0.71f * i, y = 1.1f - 0.43f * i, z = 0.37f * i, time = 0.2f * i;
            const double variant = EvaluateNoiseVariant(type, x, y, z, 3.5f, time, i % 2, 0.02f, 1.0f);
            // Type 23 gets neither check: it isn't in the planar list, yet its two versions may
            // differ because z displaces it.
            if (!isPlanar && type != 23) {
                EXPECT_EQ(variant, EvaluateNoise(type, x, y, z, 3.5f, time, i % 2, 0.02f, 1.0f)) << type;
            } else if (isPlanar) {
                // Moving z by 5.5 must leave the result exactly equal, which shows that the
                // variant does not read z for these types.
                EXPECT_EQ(variant, EvaluateNoiseVariant(type, x, y, z + 5.5f, 3.5f, time, i % 2, 0.02f, 1.0f)) << type;
            }
        }
    }
}

// Each type over a sample of points, at two details, with and without fold and filtering: finite,
// within the type's range, and not constant (type 27 aside).
TEST_F(Dispatch, EveryTypeStaysInItsRange) {
    struct Range {
        double low, high;
    };
    // The limits hold for folded and unfolded values alike. A distance may exceed 1, so folding it
    // can give more than 1 too: 1.75 becomes 2.5.
    const auto range = [](int32_t type) {
        switch (type) {
            case 19:
                return Range{-0.25, 1.25};  // sparse convolution, roughly [-1, 1] mapped
            case 20:
            case 21:
            case 22:
            case 23:
                return Range{0.0, 2.5};  // distances, then folded
            case 18:
                return Range{0.0, 1.05};  // spots plus the fine fractal's 0.05
            default:
                return Range{0.0, 1.0};
        }
    };
    for (const Dispatcher evaluate : kDispatchers) {
        for (int32_t type = 1; type <= 31; ++type) {
            for (const float detail : {2.5f, 8.0f}) {
                // Starting with the limits swapped makes the first sample set both of them.
                double low = INFINITY, high = -INFINITY;
                for (int i = 0; i < 60; ++i) {
                    const float x = -9.3f + 0.317f * i, y = 4.1f - 0.143f * i, z = 0.237f * i, time = 0.05f * i;
                    // Every third sample is filtered, with a footprint that grows from 0 to 1.14,
                    // so the range is checked before, during and after the start of the fade.
                    const Filter filter = i % 3 == 0 ? Filter{0.02f * i, 1.0f} : kNoFilter;
                    const double v = evaluate(type, x, y, z, detail, time, i % 2, filter.footprint, filter.pixelScale);
                    // This has to come before the minimum and maximum: std::min(low, v) keeps low
                    // when v is NaN, so a NaN would otherwise pass the range checks unseen.
                    ASSERT_TRUE(std::isfinite(v)) << type;
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
                EXPECT_GE(low, range(type).low) << "type " << type << " detail " << detail;
                EXPECT_LE(high, range(type).high) << "type " << type << " detail " << detail;
                // Type 27 is 0.5 everywhere, so its spread is 0.
                if (type != 27) {
                    EXPECT_GT(high - low, 0.001) << "type " << type << " detail " << detail;
                }
            }
        }
    }
}

// Render threads get exactly what one thread gets.
TEST_F(Dispatch, EveryThreadGetsTheSameValues) {
    // Gives 30 types times 12 points, 360 values in a fixed order, so whole vectors can be
    // compared. Type 29 would make the result depend on which thread draws first.
    const auto sweep = [](Dispatcher evaluate) {
        std::vector<double> values;
        for (int32_t type = 1; type <= 31; ++type) {
            if (type == 29) continue;
            for (int i = 0; i < 12; ++i) {
                values.push_back(evaluate(type, 0.61f * i - 3.0f, 1.3f - 0.29f * i, 0.17f * i, 1.0f + 0.7f * i,
                                          0.1f * i, i % 2, i % 4 ? 0.0f : 0.05f * i, 1.0f));
            }
        }
        return values;
    };
    for (const Dispatcher evaluate : kDispatchers) {
        const std::vector<double> expected = sweep(evaluate);
        // The threads only count here, and the expectation is checked once after the join. The
        // counter is atomic because several threads may raise it at the same time.
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // The lambda borrows the expected values, the counter and the dispatcher by reference,
            // so the threads must be joined before this loop pass ends.
            threads.emplace_back([&] {
                if (sweep(evaluate) != expected) ++mismatches;
                // Lets the threads draw from the shared generator at the same time; the value
                // depends on their order and is dropped.
                EvaluateNoise(29, 0, 0, 0, 0, 0, 0, 0, 0);
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(mismatches, 0);
    }
}

class DispatchScripted : public ScriptedNoiseTest {};

// The distance from 0.5 is scaled by 0.5 / (footprint * scale) once that product exceeds 0.5. For
// 1 x 1 this gives 0.5 + 0.4 * 0.5 = 0.7, for 1 x 4 it gives 0.5 + 0.4 * 0.125 = 0.55. Two
// negative numbers have a positive product but still count as no filter. The tolerance covers
// 0.9f, which is not exactly 0.9.
TEST_F(DispatchScripted, FadeTowardsTheMeanAtTheFootprintEdges) {
    noise = [](const Point4&) { return 0.9f; };
    struct Case {
        Filter filter;
        double expected;
    };
    for (const Case& c :
         {Case{{0.0f, 1.0f}, 0.9}, Case{{1.0f, 0.0f}, 0.9}, Case{{-1.0f, -1.0f}, 0.9}, Case{{0.25f, 1.0f}, 0.9},
          Case{{0.5f, 1.0f}, 0.9}, Case{{1.0f, 1.0f}, 0.7}, Case{{2.0f, 1.0f}, 0.6}, Case{{1.0f, 4.0f}, 0.55}}) {
        EXPECT_NEAR(EvaluateNoise(1, 0.1f, 0.2f, 0.3f, 3.0f, 0.0f, 0, c.filter.footprint, c.filter.pixelScale),
                    c.expected, 1e-7)
            << c.filter.footprint << " x " << c.filter.pixelScale;
    }
}

// The fold is |2v - 1|, so 0.75 becomes 0.5. The chosen inputs are exact in binary, which allows
// EXPECT_EQ.
TEST_F(DispatchScripted, FoldMapsOneHalfToZeroAndTheEndsToOne) {
    struct Case {
        float host;
        double folded;
    };
    for (const Case& c : {Case{0.5f, 0.0}, Case{0.0f, 1.0}, Case{1.0f, 1.0}, Case{0.75f, 0.5}}) {
        noise = [&c](const Point4&) { return c.host; };
        EXPECT_EQ(EvaluateNoise(1, 0.1f, 0.2f, 0.3f, 3.0f, 0.0f, 1, 0.0f, 0.0f), c.folded) << c.host;
        EXPECT_EQ(EvaluateNoise(1, 0.1f, 0.2f, 0.3f, 3.0f, 0.0f, 0, 0.0f, 0.0f), c.host) << c.host;
    }
}

// The detail a fractal type hands to the host: limited to what the footprint can show.
TEST_F(DispatchScripted, OctaveLimit) {
    // The detail is capped at 20 and has no lower limit, so -3 passes through. The footprint's
    // limit does not depend on the product alone: 0.5 x 1 cuts 7 down to 1, while 1 x 0.5 allows
    // 4. A detail already below the limit, such as 0.5, stays as it is.
    struct Case {
        float detail;
        Filter filter;
        float octaves;
    };
    for (const Case& c :
         {Case{7.0f, kNoFilter, 7.0f}, Case{20.0f, kNoFilter, 20.0f}, Case{25.0f, kNoFilter, 20.0f},
          Case{25.0f, {0.0f, 1.0f}, 20.0f}, Case{-3.0f, kNoFilter, -3.0f}, Case{7.0f, {0.5f, 1.0f}, 1.0f},
          Case{7.0f, {1.0f, 0.5f}, 4.0f}, Case{0.5f, {0.5f, 1.0f}, 0.5f}, Case{7.0f, {0.1f, 1.0f}, 5.0f}}) {
        // Clearing first makes entry 0 the call of this case.
        fractalCalls.clear();
        EvaluateNoise(2, 0.1f, 0.2f, 0.3f, c.detail, 0.0f, 0, c.filter.footprint, c.filter.pixelScale);
        ASSERT_EQ(fractalCalls.size(), 1u);
        // In a recorded fractal call the fourth coordinate carries the octave count.
        EXPECT_FLOAT_EQ(fractalCalls[0].t, c.octaves)
            << c.detail << " at " << c.filter.footprint << " x " << c.filter.pixelScale;
    }
}

TEST_F(DispatchScripted, FractalTypesPassTheFoldAsMode) {
    std::vector<int32_t> modes;
    fractal = [&modes](const Point4&, int32_t mode) {
        modes.push_back(mode);
        return 0.0f;
    };
    // A fold of 7 must arrive as 7, so it is handed on as a number and not reduced to 0 or 1.
    EvaluateNoise(2, 0.1f, 0.2f, 0.3f, 3.0f, 0.0f, 7, 0.0f, 0.0f);
    EXPECT_EQ(modes, std::vector<int32_t>{7});
    modes.clear();
    EvaluateNoise(3, 0.1f, 0.2f, 0.3f, 3.0f, 0.0f, 1, 0.0f, 0.0f);
    // Type 3 calls the fractal twice, the coarse one first, and only the second call gets the
    // fold.
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1})) << "the coarse fractal keeps mode 0";
}

// Type 3 with a band of width 0 is a step at b = 0.5 before the fold.
TEST_F(DispatchScripted, FractalBandOfWidthZeroIsAStep) {
    const float x = 0.25f;
    for (const float fine : {0.0f, 0.5f, -0.001f, -1.0f}) {
        // The coarse call is recognised by its x, scaled by exactly 0.4f; its answer of -1.5 makes
        // the band's width 0. The other call gets the fine value under test.
        fractal = [&](const Point4& p, int32_t) { return p.x == 0.4f * x ? -1.5f : fine; };
        // For a fine value of 0, 1.5 * 0.33333334f lies just above 0.5, so the step gives 1; for
        // -0.001 it is about 0.4997 and the step gives 0.
        const double expected = (fine + 1.5) * 0.33333334f >= 0.5 ? 1.0 : 0.0;
        EXPECT_EQ(EvaluateNoise(3, x, 0.2f, 0.3f, 3.0f, 0.0f, 0, 0.0f, 0.0f), expected) << fine;
    }
}

TEST_F(DispatchScripted, CellCornerTypeSamplesTheFlooredScaledPoint) {
    // The factor 10 on y tells the axes apart, so swapped coordinates would change the result.
    noise = [](const Point4& p) { return p.x + 10.0f * p.y; };
    EXPECT_EQ(EvaluateNoise(31, 0.99995f, -0.2f, 2.5f, 0.0f, 0.75f, 0, 0.0f, 0.0f), 1.0 - 10.0);
    // x is 0.99995 * 1.0001, floored to 1; y and z floor to -1 and 2. The time stays 0.75, neither
    // scaled nor floored.
    EXPECT_EQ(noiseCalls.back(), (Point4{1.0f, -1.0f, 2.0f, 0.75f}));
}

}  // namespace
