/*
 * Checks how NoiseScaleMapping derives noiseScale from a noise type, a detail and the record's
 * noiseScaleFactor. Types with a base scale replace the held scale, so calls do not build on each
 * other; types without one work on the held scale, so the number of calls matters.
 */
#include "TOVRA_NoiseScale.h"
#include "tovra_fixture.h"

namespace {

class TovraNoiseScaleTest : public testing_support::TovraTest {};

TEST_F(TovraNoiseScaleTest, BaseScaleOfTheTypeAtTheDetailTimesTheFactor) {
    const struct {
        int32_t type;
        float detail, factor, expected;
    } cases[] = {
        {2, 2.5f, 1.0f, 0.135f},   {2, 8.5f, 2.0f, 0.025f},  {2, 12.5f, 3.0f, 0.015f}, {2, -4.0f, 1.0f, 0.25f},
        {2, 5.0f, 1.0f, 0.02f},    {2, 12.0f, 1.0f, 0.005f}, {14, 12.0f, 1.0f, 0.04f}, {14, 12.5f, 1.0f, 0.03f},
        {18, 13.0f, 1.0f, 0.012f}, {1, 7.0f, 2.0f, 0.9f},    {31, 0.0f, 1.0f, 0.02f},  {16, 100.0f, 1.0f, 0.0005f},
    };
    // One record serves all the cases, since each call overwrites the scale. Type 2 at detail 8.5
    // has base 0.0125, and the factor 2 makes it 0.025.
    TovraSettings& settings = NewSettings();
    for (const auto& c : cases) {
        settings.noiseScaleFactor = c.factor;
        vaporel::tovra::NoiseScaleMapping(settings, c.type, c.detail);
        EXPECT_FLOAT_EQ(settings.noiseScale, c.expected) << c.type << " at " << c.detail;
    }
}

// Types without a base scale multiply the scale they hold by the factor once more at every call.
TEST_F(TovraNoiseScaleTest, TypesWithoutBaseScaleMultiplyTheHeldScale) {
    TovraSettings& settings = NewSettings();
    for (const int32_t type : {27, 0, 32, -1}) {
        // The scale is set again for each type because the calls before left 1.2 in it: 0.3 x 2 x
        // 2.
        settings.noiseScale = 0.3f;
        settings.noiseScaleFactor = 2.0f;
        vaporel::tovra::NoiseScaleMapping(settings, type, 3.0f);
        vaporel::tovra::NoiseScaleMapping(settings, type, 3.0f);
        EXPECT_FLOAT_EQ(settings.noiseScale, 1.2f) << type;
    }
}

}  // namespace
