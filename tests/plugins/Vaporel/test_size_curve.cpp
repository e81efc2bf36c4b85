#include "shader_SizeCurve.h"
#include "support/host7_fixture.h"

namespace {

class SizeCurveTest : public testing_support::Host7Test {};

// Below 0.05 the power curve (0.7 x 0.11 at half the range); above, the host's spline through the
// small or the large table, at knots where it takes the table's value.
TEST_F(SizeCurveTest, MapsSizesThroughItsThreeRanges) {
    const struct {
        float size, expected;
    } cases[] = {
        {0.0f, 0.0f},      {-1.0f, 0.0f}, {0.005f, 0.0336372f}, {0.025f, 0.077f}, {0.05f, 0.1125f},
        {0.095f, 0.1675f}, {0.1f, 0.17f}, {1.0f, 0.45f},        {2.0f, 0.61f},    {50.0f, 0.61f},
    };
    for (const auto& c : cases) {
        float value = c.size;
        vaporel::SpecularSizeCurve(value);
        EXPECT_NEAR(value, c.expected, 1e-6) << c.size;
    }
    // Between two knots of the large table the spline stays between their values.
    float third = 0.85f;
    vaporel::SpecularSizeCurve(third);
    EXPECT_GE(third, 0.42f);
    EXPECT_LE(third, 0.44f);
}

}  // namespace
