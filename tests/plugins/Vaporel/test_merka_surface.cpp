/*
 * Checks the colour terms that surface evaluation writes into the host's per-component buffers and
 * into the sample. Prepared sets up an instance with chosen settings and attaches the buffers;
 * Evaluate then runs the sample preparation and the surface with a fixed pattern value, so
 * expected colours can be worked out by hand. The buffers belong to the fixture and last for a
 * whole test, so a later evaluation starts from what the earlier one left unless the test resets
 * it.
 */
#include <gtest/gtest.h>

#include "host_v7_objects.h"
#include "merka_render_fixture.h"

namespace {

using namespace vaporel::merka;
using halvex::Vector3Value;
using testing_support::MerkaRenderTest;
using vaporel::Vector;

// The host's per-component buffers, one light in each light list.
struct PassBufferStorage {
    // The starting values are inputs as well as markers. The lights are multiplied in place, the
    // specular value can remain as the host's, and the 0.7 and the nines show whether a term was
    // written at all.
    Vector3Value diffuseLight{2.0f, 2.0f, 2.0f}, specularLight{0.5f, 0.5f, 0.5f};
    Vector3Value* diffuseLights[1] = {&diffuseLight};
    Vector3Value* specularLights[1] = {&specularLight};
    Vector3Value ambient{}, diffuse{}, facing{}, transparency{0.7f, 0.7f, 0.7f}, reflection{9, 9, 9}, environment{};
    Vector3Value specular{0.25f, 0.25f, 0.25f};
    float specularSize = 0.0f, tint = 0.0f;
    // Holds pointers to the members above, so this object has to stay where it is: a copy would
    // still point into the original.
    halvex::v7::HostPassBuffers buffers{diffuseLights, 1,         specularLights, 1,          &ambient,
                                        &diffuse,      &facing,   &transparency,  &reflection, &environment,
                                        &specular,     &specularSize, &tint};
};

void ExpectColor(const Vector3Value& actual, const Vector& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

class MerkaSurfaceTest : public MerkaRenderTest {
protected:
    // A prepared instance whose settings the change sets first.
    template <typename Change>
    ShaderInstanceData& Prepared(Change change) {
        // The change has to come before Prepare, which works from the settings: a diffuse strength
        // of 0, for example, leaves diffuseActive at 0. A failed preparation is only recorded,
        // since a fatal assertion cannot be used in a function that returns a value.
        ShaderInstanceData& block = NewInstance();
        change(SettingsOf(block));
        EXPECT_EQ(Prepare(block), 1);
        sample_.passBuffers = &passes_.buffers;
        return block;
    }
    // Slots 14 and 17 with the pattern value t.
    void Evaluate(ShaderInstanceData& block, float t) {
        PrepareSample(&block, &sample_, 0);
        // Set between the two calls, so the surface sees t whatever the sample preparation left
        // there.
        Thread(block).noiseValue = t;
        EvaluateSurface(&block, &sample_);
    }

    PassBufferStorage passes_;
};

// The gradient at the pattern value colours the diffuse layer, under the tint; white without it.
TEST_F(MerkaSurfaceTest, TheGradientColoursTheDiffuseLayer) {
    // With an intensity of 0.5 the first case gives 0.5 x 0.9 = 0.45 as scale, so red is 0.5 x
    // 0.45 = 0.225. At pattern value 1 the tint is 1 and red is 0.15 x 0.5 = 0.075.
    ShaderInstanceData& block = Prepared([](MerkaSettings& s) { s.diffuseIntensity = 0.5f; });
    const struct {
        float t;
        Vector gradient;
        float tint;
    } cases[] = {
        {0.0f, {0.5f, 0.2f, 0.067f}, 0.9f},  // the first knot; tint 1 + (0 - 1) x 0.1
        {1.0f, {0.15f, 0.077f, 0.028f}, 1.0f},
    };
    for (const auto& c : cases) {
        Evaluate(block, c.t);
        const float scale = 0.5f * c.tint;
        ExpectColor(passes_.diffuse, {c.gradient.x * scale, c.gradient.y * scale, c.gradient.z * scale},
                    "diffuse colour");
        EXPECT_FLOAT_EQ(passes_.tint, c.tint);
    }
    // Halfway, the tint is 1 + (0.5 - 1) x 0.1 = 0.95. The exact blend is left open; red only has
    // to lie between the two end colours, 0.07125 and 0.2375.
    Evaluate(block, 0.5f);
    const Vector3Value middle = passes_.diffuse;
    EXPECT_GT(middle.x, 0.15f * 0.5f * 0.95f);
    EXPECT_LT(middle.x, 0.5f * 0.5f * 0.95f);

    SettingsOf(block).gradientEnabled = 0;
    // Reset because the evaluations above have already scaled this buffer. 3 x 0.5 = 1.5 then
    // shows the clamp to 1.
    passes_.diffuseLight = {3.0f, 3.0f, 3.0f};
    Evaluate(block, 1.0f);
    ExpectColor(passes_.diffuse, {0.5f, 0.5f, 0.5f}, "white in place of the gradient");
    ExpectColor(passes_.diffuseLight, {1.0f, 1.0f, 1.0f}, "the light buffer times the colour, clamped");
}

TEST_F(MerkaSurfaceTest, WithoutADiffuseLayerTheOtherTermsStillRun) {
    ShaderInstanceData& block = Prepared([](MerkaSettings& s) {
        s.diffuseStrength = 0.0f;
        s.facingColorEnabled = 1;
    });
    EXPECT_EQ(SettingsOf(block).diffuseActive, 0);
    Evaluate(block, 1.0f);
    ExpectColor(passes_.diffuse, {0.0f, 0.0f, 0.0f}, "diffuse colour");
    ExpectColor(passes_.diffuseLight, {0.0f, 0.0f, 0.0f}, "diffuse light");
    EXPECT_EQ(passes_.specularSize, 0.85f);
    ExpectColor(passes_.specular, {0.25f, 0.25f, 0.25f}, "no specular sum: the host's value");
    // The light of 0.5 times the specular value of 0.25 that the host supplied.
    ExpectColor(passes_.specularLight, {0.125f, 0.125f, 0.125f}, "times the specular colour");
    ExpectColor(passes_.facing, {0.5f, 0.5f, 0.5f}, "the facing strength, seen head-on");
    ExpectColor(passes_.transparency, {0.0f, 0.0f, 0.0f}, "no transparency");
    ExpectColor(sample_.color, {0.5f, 0.5f, 0.5f}, "the facing colour lit by the ambient colour");
}

TEST_F(MerkaSurfaceTest, TheTintFollowsThePatternValue) {
    ShaderInstanceData& block = Prepared([](MerkaSettings& s) {
        // At full strength the pattern value alone decides: 1 leaves the tint at 1, and 0 gives
        // 0.2, the first component of the tint colour. The intensity of 0.5 does not scale that
        // result.
        s.noiseTintStrength = 1.0f;
        s.noiseTintColor = {0.2f, 0.4f, 0.6f};
        s.noiseTintIntensity = 0.5f;
    });
    Evaluate(block, 1.0f);
    EXPECT_EQ(passes_.tint, 1.0f);
    Evaluate(block, 0.0f);
    EXPECT_FLOAT_EQ(passes_.tint, 0.2f) << "the tint colour itself";
    // Changed after preparation and still effective, so the surface reads this switch at each
    // evaluation.
    SettingsOf(block).bumpEnabled = 0;
    Evaluate(block, 0.0f);
    EXPECT_EQ(passes_.tint, 1.0f) << "no tint without the bump";
}

// Seen from behind the shading normal the facing ratio is 1: every edge value applies in full.
TEST_F(MerkaSurfaceTest, ASampleSeenFromBehindTakesTheEdgeValues) {
    ShaderInstanceData& block = Prepared([](MerkaSettings& s) {
        s.facingColorEnabled = s.reflectionEnabled = 1;
        // Keeps the tint at 1 for the pattern value 0.5, so the expected numbers are the facing
        // and edge values alone.
        s.noiseTintStrength = 0.0f;
    });
    Evaluate(block, 0.5f);
    ExpectColor(passes_.facing, {0.5f, 0.5f, 0.5f}, "facing, head-on");
    ExpectColor(sample_.reflection, {0.1f, 0.1f, 0.1f}, "reflection, head-on");
    // Turns the normal round while the viewing direction stays, which takes facing from 0.5 to 1
    // and reflection from 0.1 to 0.6.
    sample_.normal = {0.0f, 0.0f, 1.0f};
    Evaluate(block, 0.5f);
    ExpectColor(passes_.facing, {1.0f, 1.0f, 1.0f}, "facing, edge");
    ExpectColor(sample_.reflection, {0.6f, 0.6f, 0.6f}, "reflection, edge");
    ExpectColor(passes_.reflection, {0.6f, 0.6f, 0.6f}, "reflection buffer");

    // The sample's own reflection must then be left alone, while the buffer, still 0.6 from the
    // evaluation before, has to be cleared to 0.
    sample_.reflectionWanted = 0;
    sample_.reflection = {0.125f, 0.125f, 0.125f};
    Evaluate(block, 0.5f);
    ExpectColor(sample_.reflection, {0.125f, 0.125f, 0.125f}, "as the host set it");
    ExpectColor(passes_.reflection, {0.0f, 0.0f, 0.0f}, "nothing reflected");
}

// The environment: one lookup of the reflection ray, or the blurred fan's mean; a fan of no steps
// adds nothing.
TEST_F(MerkaSurfaceTest, TheEnvironmentTermAndItsJitterCursor) {
    ShaderInstanceData& block = Prepared([](MerkaSettings& s) {
        s.environmentEnabled = 1;
        s.noiseTintStrength = 0.0f;
        // Stored before preparation. The three components differ, so the lookup can be told from
        // the grey colour it is multiplied with: 0.75 x (1, 0.5, 0) = (0.75, 0.375, 0).
        s.environmentChannel->settings->Store(1000, Vector3Value{1, 0.5f, 0});
    });
    ASSERT_EQ(SettingsOf(block).environmentActive, 1);
    Evaluate(block, 0.5f);
    ExpectColor(passes_.environment, {0.75f, 0.75f, 0.75f}, "the colour seen head-on");
    ExpectColor(passes_.ambient, {0.75f, 0.375f, 0.0f}, "lookup times colour");
    const Vector3Value single = sample_.color;

    MerkaSettings& s = SettingsOf(block);
    // Switches from the single lookup to the fan. The channel returns one colour here, so the mean
    // over any number of steps above 0 equals the single lookup.
    s.environmentTraceMode = s.modulationEnabled = 1;
    const struct {
        int32_t steps;
        Vector ambient;
        int32_t cursor;
    } cases[] = {{0, {0.0f, 0.0f, 0.0f}, 0}, {1, {0.75f, 0.375f, 0.0f}, 0}, {100, {0.75f, 0.375f, 0.0f}, 100}};
    for (const auto& c : cases) {
        s.jitterSteps = c.steps;
        Thread(block).jitterCursor = 0;
        Evaluate(block, 0.5f);
        ExpectColor(passes_.ambient, c.ambient, "blurred");
        EXPECT_EQ(Thread(block).jitterCursor, c.cursor) << c.steps;
    }
    // The cursor is not reset this time: 100 + 100 = 200, less 128 is 72.
    Evaluate(block, 0.5f);
    EXPECT_EQ(Thread(block).jitterCursor, 72) << "round the table's 128 entries";
    s.jitterSteps = 1;
    Evaluate(block, 0.5f);
    ExpectColor(sample_.color, {single.x, single.y, single.z}, "one step: the single lookup");
}

}  // namespace
