/*
 * Pins down the state of a newly created MERKA settings record and the entry the shader leaves
 * with the host when it registers. The first test reads the stored defaults together with the
 * fields already derived from them at creation, without running a render preparation. The second
 * test registers the shader and compares the recorded id, name, flags and callbacks with the
 * functions they should lead to.
 */
#include <cstring>
#include <utility>
#include <vector>

#include "MERKA_Main.h"
#include "MERKA_Parameters.h"
#include "MERKA_Stored.h"
#include "merka_fixture.h"
#include "shader_SizeCurve.h"

namespace {

using vaporel::Vector;
using vaporel::merka::MerkaSettings;
namespace merka = vaporel::merka;

// Adds nothing to the shared fixture; the separate type gives these tests their own suite name.
class MerkaSettingsTest : public testing_support::MerkaTest {};

// Compares with the tolerance of a few float steps, and adds the name because the caller's loop
// would otherwise not show which colour failed.
void ExpectVector(const Vector& actual, const Vector& expected, const char* name) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << name;
}

// SpecularSizeCurve changes its argument in place, so the by-value parameter serves as a scratch
// copy and the result can be used inside an expression.
float SizeCurveOf(float size) {
    vaporel::SpecularSizeCurve(size);
    return size;
}

TEST_F(MerkaSettingsTest, FreshRecordHoldsItsDefaultsAndDerivedValues) {
    const MerkaSettings& s = NewSettings();
    EXPECT_EQ(s.version, 123174);
    EXPECT_EQ(s.dialogPage, 49010);
    EXPECT_EQ(s.previewShape, 0);
    EXPECT_EQ(s.noiseScale, 0.01f);
    EXPECT_EQ(s.reflectionMode, 49111);
    EXPECT_NE(s.environmentChannel, nullptr);
    // The order here must match the list of ones and zeros below. The switches that start on are
    // the gradient, diffuse, the first two specular layers and the bump.
    const int32_t switches[] = {s.gradientEnabled,    s.diffuseEnabled,     s.specular1Enabled, s.specular2Enabled,
                                s.specular3Enabled,   s.transparencyEnabled, s.reflectionEnabled, s.environmentEnabled,
                                s.bumpEnabled,        s.facingColorEnabled, s.modulationEnabled};
    // The extra parentheses around the expected vector are needed because the macro would
    // otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ(std::vector<int32_t>(std::begin(switches), std::end(switches)),
              (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0}));

    const vaporel::Gradient& g = s.gradient;
    EXPECT_EQ(g.knotCount, 2);
    EXPECT_EQ(g.mode, 0);
    EXPECT_EQ(g.activeKnot, 0);
    // Knot 1 comes first in the draw order although knot 0 is selected; the tests that change the
    // knot count start from this order.
    EXPECT_EQ(g.drawOrder[0], 1);
    EXPECT_EQ(g.drawOrder[1], 0);
    ExpectVector(g.knots[0].color, {0.5f, 0.2f, 0.067f}, "knot 0");
    ExpectVector(g.knots[1].color, {0.15f, 0.077f, 0.028f}, "knot 1");
    EXPECT_EQ(g.knots[0].position, 0.0f);
    EXPECT_EQ(g.knots[1].position, 1.0f);

    // The scaled colours are derived at creation, except that the diffuse one stays black until
    // PrecomputeMerkaSettings fills it in.
    const struct {
        const char* name;
        Vector actual, expected;
    } colours[] = {
        {"specular1ColorScaled", s.specular1ColorScaled, {1.0f, 1.0f, 1.0f}},
        {"specular3ColorScaled", s.specular3ColorScaled, {1.0f, 0.0f, 0.0f}},
        {"reflectionColorScaled", s.reflectionColorScaled, {0.1f, 0.1f, 0.1f}},
        {"reflectionEdgeColorScaled", s.reflectionEdgeColorScaled, {0.6f, 0.6f, 0.6f}},
        {"environmentColorScaled", s.environmentColorScaled, {1.0f, 1.0f, 1.0f}},
        {"environmentEdgeColorScaled", s.environmentEdgeColorScaled, {1.0f, 1.0f, 1.0f}},
        {"diffuseColorScaled", s.diffuseColorScaled, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : colours) ExpectVector(c.actual, c.expected, c.name);

    // The exponents match 2 / size with the sizes used below: 2 / 0.02 = 100, 2 / 0.75 = 2.667 and
    // 2 / 0.85 = 2.353.
    EXPECT_EQ(s.specular1Exponent, 100.0f);
    EXPECT_FLOAT_EQ(s.specular2Exponent, 2.6666667f);
    EXPECT_FLOAT_EQ(s.specular3Exponent, 2.3529412f) << "derived although the layer is switched off";
    // Stays 1 in a fresh record although specular3Enabled is 0; the render preparation is what
    // clears it.
    EXPECT_EQ(s.specular3Active, 1);
    EXPECT_EQ(s.specular1SizeCurve, SizeCurveOf(0.02f));
    EXPECT_EQ(s.specular2SizeCurve, SizeCurveOf(0.75f));
    EXPECT_EQ(s.specular3SizeCurve, SizeCurveOf(0.85f));
    // The usual Oren-Nayar terms for a roughness of 1: A = 1 - 0.5 / 1.33 = 0.62406 and B = 0.45 /
    // 1.09 = 0.41284.
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarA, 0.62406015f);
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarB, 0.41284403f);

    // One generator seeded with 341 for both tables, scaled by 2/9 and 2/3.
    EXPECT_FLOAT_EQ(s.jitterStepSize, 0.22222222f);
    EXPECT_FLOAT_EQ(s.reflectionJitterStepSize, 0.6666667f);
    EXPECT_FLOAT_EQ(s.jitterTable[0], -0.10866674f);
    EXPECT_FLOAT_EQ(s.reflectionJitterTable[0], -0.32600024f);
    EXPECT_FLOAT_EQ(s.reflectionJitterTable[1], 0.15720436f);
    // The step sizes differ by a factor of 3, so the entries do too, provided both tables start
    // from the same seed. A generator that ran on from one table into the other would break this
    // ratio.
    for (int k = 0; k < vaporel::kJitterTableSize; ++k) {
        EXPECT_FLOAT_EQ(s.reflectionJitterTable[k], 3.0f * s.jitterTable[k]) << k;
    }
}

TEST_F(MerkaSettingsTest, RegistersUnderItsIdAndName) {
    ASSERT_NE(merka::RegisterMerkaShader(), 0);
    // Asserted before the first entry is taken, since indexing an empty list would be undefined.
    ASSERT_EQ(Registered().size(), 1u);
    const halvex::RegisteredPlugin& taken = *Registered()[0];
    EXPECT_EQ(taken.handle.kind, 3);
    EXPECT_EQ(taken.handle.id, 1001274);
    EXPECT_EQ(taken.name, "Quillfen MERKA");
    EXPECT_EQ(taken.recordSize, static_cast<int32_t>(sizeof(vaporel::ShaderCallbackTable)));
    const vaporel::ShaderCallbackTable& slots = taken.shader;
    EXPECT_EQ(slots.GetShaderFlags(), 0x2312032);
    // The callbacks have different signatures, so their addresses are cast to one pointer type to
    // fit in a single array and be compared in a loop.
    const std::pair<const void*, const void*> filled[] = {
        {reinterpret_cast<const void*>(slots.AllocSettings), reinterpret_cast<const void*>(&merka::AllocSettings)},
        {reinterpret_cast<const void*>(slots.FreeSettings), reinterpret_cast<const void*>(&merka::FreeSettings)},
        {reinterpret_cast<const void*>(slots.CopySettings), reinterpret_cast<const void*>(&merka::CopySettings)},
        {reinterpret_cast<const void*>(slots.CompareSettings), reinterpret_cast<const void*>(&merka::CompareSettings)},
        {reinterpret_cast<const void*>(slots.ReadSettings), reinterpret_cast<const void*>(&merka::ReadSettings)},
        {reinterpret_cast<const void*>(slots.WriteSettings), reinterpret_cast<const void*>(&merka::WriteSettings)},
        {reinterpret_cast<const void*>(slots.HandleSettingsMessage),
         reinterpret_cast<const void*>(&merka::HandleSettingsMessage)},
    };
    for (const auto& [slot, callback] : filled) EXPECT_EQ(slot, callback);
    EXPECT_EQ(slots.EvaluateTransparency, nullptr) << "MERKA has no transparency";
}

}  // namespace
