/*
 * Checks the numeric side of the gradient: the colour at a place t for modes 0 to 4 and for
 * unknown modes, the cubic helpers, and the repair of a gradient's count, draw order and
 * selection. Colour checks go mainly through At, which evaluates a knot list, and ExpectColor,
 * which compares the channels within a tolerance. Knots are listed by rising position, and a
 * knot's midpoint shapes the segment that starts at it. The cases share no changing state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shader_Gradient.h"

namespace {

using vaporel::EvaluateGradient;
using vaporel::Gradient;
using vaporel::GradientKnot;
using vaporel::Vector;

constexpr Vector kRed{1.0f, 0.0f, 0.0f}, kGreen{0.0f, 1.0f, 0.0f}, kBlue{0.0f, 0.0f, 1.0f};

Vector At(const std::vector<GradientKnot>& knots, float t, int32_t mode) {
    // Starts at 9, outside the colours ExpectColor is given here, so a channel left unwritten
    // fails the comparison.
    Vector out{9.0f, 9.0f, 9.0f};
    EvaluateGradient(out, t, knots.data(), static_cast<int32_t>(knots.size()), mode);
    return out;
}

void ExpectColor(const Vector& actual, const Vector& expected, const char* what, float tolerance = 5e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Red at 0 with its midpoint at a quarter, blue at 1: each mode's blend at t = 0.25 and 0.5.
TEST(Gradient, TwoKnotsBlendByMode) {
    // The midpoint at 0.25 makes u = 0.5 at t = 0.25, and u = 0.5 + 0.5 * 0.25 / 0.75 = 2/3 at t =
    // 0.5. Mode 3 then has blue = u = 0.6667, and mode 2 has blue = 3u² - 2u³ = 20/27 = 0.7407.
    // Mode 1 does not pass through one half at the midpoint.
    const std::vector<GradientKnot> knots = {{kRed, 0.0f, 0.25f}, {kBlue, 1.0f, 0.5f}};
    const struct {
        int32_t mode;
        float quarterRed, quarterBlue, halfRed, halfBlue;
    } cases[] = {
        {0, 0.5f, 0.5f, 0.2962963f, 0.7037037f}, {1, 0.6328125f, 0.3671875f, 0.359375f, 0.640625f},
        {2, 0.5f, 0.5f, 0.2592593f, 0.7407407f}, {3, 0.5f, 0.5f, 0.3333333f, 0.6666667f},
        {4, 1.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ExpectColor(At(knots, 0.25f, c.mode), {c.quarterRed, 0.0f, c.quarterBlue}, "t = 0.25");
        ExpectColor(At(knots, 0.5f, c.mode), {c.halfRed, 0.0f, c.halfBlue}, "t = 0.5");
    }
}

TEST(Gradient, SplineUsesTheOuterNeighbourAndOvershoots) {
    const std::vector<GradientKnot> knots = {{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 1.0f, 0.5f}};
    // Here u = 0.5, where the spline weighs its four values by -1, 9, 9 and -1 sixteenths. Green
    // has 0, 0, 1, 0 and gives 9/16 = 0.5625; blue has 0, 0, 0, 1 and gives -1/16, which is
    // clamped to 0.
    ExpectColor(At(knots, 0.25f, 0), {0.5f, 0.5625f, 0.0f}, "above the linear 0.5");
}

TEST(Gradient, EndsAndDegenerateCounts) {
    const std::vector<GradientKnot> two = {{kRed, 0.2f, 0.5f}, {kBlue, 0.8f, 0.5f}};
    for (const int32_t mode : {0, 1, 2, 3, 4, 5, -1}) {
        SCOPED_TRACE(mode);
        ExpectColor(At(two, 0.0f, mode), kRed, "before the first knot");
        ExpectColor(At(two, 0.8f, mode), kBlue, "at the last knot");
        ExpectColor(At(two, 1.0f, mode), kBlue, "after the last knot");
        ExpectColor(At({{kGreen, 0.4f, 0.5f}}, 0.9f, mode), kGreen, "one knot");
        ExpectColor(At({}, 0.5f, mode), {}, "no knots");
        Vector out{9.0f, 9.0f, 9.0f};
        ExpectColor(EvaluateGradient(out, 0.5f, two.data(), -3, mode), {}, "a negative count");
    }
    // The ends win over the mode: above, the same unknown modes still gave red and blue outside
    // 0.2 to 0.8.
    ExpectColor(At(two, 0.5f, 5), {}, "an unknown mode is black inside");
    ExpectColor(At(two, 0.5f, -1), {}, "an unknown mode is black inside");
}

TEST(Gradient, KnotsAtOnePositionStartTheLaterSegment) {
    const std::vector<GradientKnot> knots = {{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 0.5f, 0.5f},
                                             {kRed, 1.0f, 0.5f}};
    ExpectColor(At(knots, 0.5f, 3), kBlue, "the segment from the later knot, at fraction 0");
    const std::vector<GradientKnot> stacked = {{kGreen, 0.5f, 0.5f}, {kBlue, 0.5f, 0.5f}};
    Vector out{};
    ExpectColor(vaporel::InterpolateGradientSegment(out, 0.0f, 0, stacked.data(), 2, 3), kGreen, "fraction 0");
    ExpectColor(At({{kGreen, 0.2f, 0.5f}, {kBlue, 0.2f, 0.5f}, {kRed, 0.2f, 0.5f}}, 0.1f, 3), kGreen,
                "before three stacked knots");
}

TEST(Gradient, MidpointsShapeTheBlend) {
    const struct {
        float midpoint, t, red;
    } cases[] = {
        {0.0f, 0.0f, 0.5f},   // just after the knot the blend stands at one half
        {0.0f, 0.5f, 0.25f},  // u = 0.5 + 0.5 f
        {1.0f, 0.5f, 0.75f},  // u = 0.5 f over the whole segment
        {1.0f, 0.999f, 0.5005f},
    };
    for (const auto& c : cases) {
        const std::vector<GradientKnot> knots = {{kRed, 0.0f, c.midpoint}, {kBlue, 1.0f, 0.5f}};
        EXPECT_NEAR(At(knots, c.t, 3).x, c.red, 1e-6) << c.midpoint << " " << c.t;
    }
    const std::vector<GradientKnot> early = {{kRed, 0.0f, 0.1f}, {kBlue, 1.0f, 0.5f}};
    ExpectColor(At(early, 0.3f, 4), kRed, "the step ignores the midpoint");
}

TEST(Gradient, OnlyTheSplineAndBezierClamp) {
    // At t = 0.5 the unlimited blend is (2.5, -1.5, 0.5); modes 0 and 1 bring it to (1, 0, 0.5).
    const std::vector<GradientKnot> bright = {{{2.0f, -1.0f, 0.5f}, 0.0f, 0.5f}, {{3.0f, -2.0f, 0.5f}, 1.0f, 0.5f}};
    for (const int32_t mode : {2, 3}) {
        const Vector c = At(bright, 0.5f, mode);
        EXPECT_GT(c.x, 1.0f) << mode;
        EXPECT_LT(c.y, 0.0f) << mode;
    }
    for (const int32_t mode : {0, 1}) ExpectColor(At(bright, 0.5f, mode), {1.0f, 0.0f, 0.5f}, "clamped");
}

TEST(Gradient, CubicFunctions) {
    // The weights at 0.5 are 0.125, 0.375, 0.375 and 0.125, so two inner values of 1 give 0.75.
    EXPECT_FLOAT_EQ(vaporel::CubicBezier(0.5f, 0.0f, 1.0f, 1.0f, 0.0f), 0.75f);
    EXPECT_FLOAT_EQ(vaporel::CatmullRom(0.0f, 5.0f, 1.0f, 2.0f, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(vaporel::CatmullRom(1.0f, 5.0f, 1.0f, 2.0f, 7.0f), 2.0f);
    EXPECT_FLOAT_EQ(vaporel::CatmullRom(0.5f, 0.0f, 1.0f, 2.0f, 3.0f), 1.5f);
}

// A gradient whose count or order came from outside keeps its invariants.
TEST(Gradient, KeepGradientValidRepairsCountOrderAndSelection) {
    // An active value below 50 names a knot, 50 + k the midpoint of knot k, and -1 no selection.
    // In the fourth case 9, the second 0 and -4 are dropped, and the unlisted 2, 3 and 4 follow in
    // rising order.
    const struct {
        int32_t count;
        std::vector<int32_t> order;
        int32_t active;
        int32_t expectedCount;
        std::vector<int32_t> expectedOrder;
        int32_t expectedActive;
    } cases[] = {
        {3, {2, 0, 1}, 1, 3, {2, 0, 1}, 1},            // valid: unchanged
        {3, {2, 0, 1}, 51, 3, {2, 0, 1}, 51},          // the midpoint handle of knot 1
        {3, {2, 0, 1}, 52, 3, {2, 0, 1}, -1},          // no segment after the last knot
        {5, {1, 0, 9, 0, -4}, 4, 5, {1, 0, 2, 3, 4}, 4},  // out of range and repeated values dropped
        {2, {4, 1, 0}, 3, 2, {1, 0}, -1},              // a falling count
        {70, {}, 0, 50, {}, 0},                        // above the knots
        {-2, {}, 0, 0, {}, -1},
    };
    for (const auto& c : cases) {
        Gradient gradient{};
        for (int32_t k = 0; k < vaporel::kMaxGradientKnots; ++k) gradient.drawOrder[k] = k;
        std::copy(c.order.begin(), c.order.end(), gradient.drawOrder);
        gradient.knotCount = c.count;
        gradient.activeKnot = c.active;
        vaporel::KeepGradientValid(gradient);
        EXPECT_EQ(gradient.knotCount, c.expectedCount) << c.count;
        EXPECT_EQ(gradient.activeKnot, c.expectedActive) << c.count;
        EXPECT_EQ(std::vector<int32_t>(gradient.drawOrder, gradient.drawOrder + c.expectedOrder.size()),
                  c.expectedOrder)
            << c.count;
        std::vector<bool> listed(gradient.knotCount, false);
        // at() throws for an index outside the count, so a bad entry fails the case; a repeated
        // one leaves a gap and lowers the number listed.
        for (int32_t k = 0; k < gradient.knotCount; ++k) listed.at(gradient.drawOrder[k]) = true;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), true), gradient.knotCount) << "a permutation";
    }
}

}  // namespace
