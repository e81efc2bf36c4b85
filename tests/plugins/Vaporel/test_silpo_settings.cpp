/*
 * Checks the settings record of the SILPO shader in memory: the values a fresh record starts with,
 * those derived from them, and the callbacks that allocate, free, copy and compare it. Records
 * come from the fixture through NewSettings, NewInstance and SettingsOf, and a test that needs a
 * failure arms it with host().FailNthAllocation just before the call. Copies are judged on whole
 * snapshots byte by byte, with the channel pointers nulled first because a copy gets its own
 * channel. The remaining tests cover the bump step, the noise type predicates and the registered
 * callback table.
 */
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "SILPO_Main.h"
#include "SILPO_Parameters.h"
#include "SILPO_Stored.h"
#include "parameter_container.h"
#include "shader_NoiseTypes.h"
#include "shader_SizeCurve.h"
#include "silpo_fixture.h"

namespace {

using vaporel::Gradient;
using vaporel::Vector;
using vaporel::silpo::SilpoSettings;
namespace silpo = vaporel::silpo;

class SilpoSettingsTest : public testing_support::SilpoTest {};

// The checks are non-fatal, so one run reports all three components under the given name.
// EXPECT_FLOAT_EQ tolerates a few units in the last place, which absorbs rounding in computed
// colours.
void ExpectVector(const Vector& actual, const Vector& expected, const char* name) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << name;
}

// SpecularSizeCurve changes its argument in place. Taking the size by value gives it a local
// variable to work on, so callers can pass a literal.
float SizeCurveOf(float size) {
    vaporel::SpecularSizeCurve(size);
    return size;
}

TEST_F(SilpoSettingsTest, FreshRecordHoldsItsDefaultsAndDerivedValues) {
    const SilpoSettings& s = NewSettings();
    EXPECT_EQ(s.version, 123175);
    EXPECT_EQ(s.selectedPage, 46010);
    EXPECT_EQ(s.reflectionPage, 46112);
    EXPECT_EQ(s.noisePage, 46167);
    EXPECT_EQ(s.environmentPage, 46130);
    // A plain default, not a computed step: for noise type 25 ComputeBumpStep gives 0.15 at detail
    // 3 and scale 1. The record holds 0.3 until something computes the step.
    EXPECT_EQ(s.bumpSampleStep, 0.3f);
    EXPECT_EQ(s.noiseType, 25);
    EXPECT_EQ(s.bumpStrength, 500.0f);
    EXPECT_NE(s.environmentChannel, nullptr);
    // Gathered in one array so that a failure prints the whole set. The ones in the expected list
    // stand at positions 0, 1 and 8: angle gradients, diffuse and noise.
    const int32_t switches[] = {s.angleGradientsEnabled, s.diffuseEnabled,     s.specular1Enabled,
                                s.specular2Enabled,      s.specular3Enabled,   s.transparencyEnabled,
                                s.reflectionEnabled,     s.environmentEnabled, s.noiseEnabled,
                                s.ambientEnabled,        s.anisotropyEnabled};
    EXPECT_EQ(std::vector<int32_t>(std::begin(switches), std::end(switches)),
              (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}));

    // Each exponent equals 2 divided by the size used for the same layer below: 2 / 0.005 = 400, 2
    // / 0.05 = 40 and 2 / 0.85 = 2.352941.
    EXPECT_FLOAT_EQ(s.specular1Exponent, 400.0f);
    EXPECT_FLOAT_EQ(s.specular2Exponent, 40.0f);
    EXPECT_FLOAT_EQ(s.specular3Exponent, 2.352941f);
    EXPECT_EQ(s.specular1SizeCurve, SizeCurveOf(0.005f));
    EXPECT_EQ(s.specular2SizeCurve, SizeCurveOf(0.05f));
    EXPECT_EQ(s.specular3SizeCurve, SizeCurveOf(0.85f));
    // The derived flags do not follow the layer switches: specular1Active, specular3Active and
    // reflectionActive are 1 here although the matching Enabled switches above are 0.
    const int32_t derivedFlags[] = {s.specular1Active,  s.specular3Active, s.specular2EdgeDiffers, s.diffuseActive,
                                    s.reflectionActive, s.bumpActive,      s.noiseSmoothOn};
    for (const int32_t flag : derivedFlags) EXPECT_EQ(flag, 1);
    // Both terms follow from a squared roughness of 1: A = 1 - 0.5 * 1 / (1 + 0.33) = 0.62406, and
    // B = 0.45 * 1 / (1 + 0.09) = 0.41284.
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarA, 0.62406015f);
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarB, 0.41284403f);
    EXPECT_EQ(s.diffuseRoughnessSquared, 1.0f);
    EXPECT_EQ(s.diffuseContrastHigh, 1.0f);

    const struct {
        const char* name;
        Vector actual, expected;
    } colours[] = {
        {"specular2ColorScaled", s.specular2ColorScaled, {1.0f, 0.5f, 0.5f}},
        {"reflectionColorScaled", s.reflectionColorScaled, {0.1f, 0.1f, 0.1f}},
        {"reflectionEdgeColorScaled", s.reflectionEdgeColorScaled, {0.6f, 0.6f, 0.6f}},
        {"environmentColorScaled", s.environmentColorScaled, {1.0f, 1.0f, 1.0f}},
        {"environmentEdgeColorScaled", s.environmentEdgeColorScaled, {1.0f, 1.0f, 1.0f}},
        {"transparencyColorScaled", s.transparencyColorScaled, {0.25f, 0.05f, 0.05f}},
        {"diffuseColorScaled", s.diffuseColorScaled, {0.0f, 0.0f, 0.0f}},
        {"ambientEdgeColor", s.ambientEdgeColor, {0.75f, 0.75f, 1.0f}},
    };
    for (const auto& c : colours) ExpectVector(c.actual, c.expected, c.name);

    // Every field of the second diffuse layer is zero.
    const auto* first = reinterpret_cast<const unsigned char*>(&s.diffuse2Color);
    // Adding 1 to the pointer before the cast moves past the whole field, so its own bytes belong
    // to the range. The check relies on the layer's fields lying together in the record, from
    // diffuse2Color to diffuse2RoughnessSquared; a field declared outside that span is not
    // covered.
    const auto* last = reinterpret_cast<const unsigned char*>(&s.diffuse2RoughnessSquared + 1);
    // Testing bytes is stricter than testing values: a negative zero would fail, and so would any
    // non-zero padding inside the span.
    EXPECT_TRUE(std::all_of(first, last, [](unsigned char byte) { return byte == 0; }));
}

TEST_F(SilpoSettingsTest, FreshGradientsRunOverTheViewingAngle) {
    const SilpoSettings& s = NewSettings();
    const Gradient& color = s.angleColorGradient;
    EXPECT_EQ(color.knotCount, 3);
    EXPECT_EQ(color.mode, 0);
    EXPECT_EQ(color.activeKnot, 0);
    // The draw order holds knot indices. A fresh gradient lists its last knot first, hence 2, 1, 0
    // for three knots and 1, 0 for two.
    EXPECT_EQ(std::vector<int32_t>(color.drawOrder, color.drawOrder + 3), (std::vector<int32_t>{2, 1, 0}));
    ExpectVector(color.knots[0].color, {1.0f, 1.0f, 1.0f}, "colour knot 0");
    ExpectVector(color.knots[1].color, {0.53f, 0.72f, 1.0f}, "colour knot 1");
    ExpectVector(color.knots[2].color, {0.0f, 0.0f, 0.2f}, "colour knot 2");
    EXPECT_EQ(color.knots[1].position, 0.3f);
    EXPECT_EQ(color.knots[2].position, 1.0f);

    const Gradient& transparency = s.angleTransparencyGradient;
    EXPECT_EQ(transparency.knotCount, 2);
    EXPECT_EQ(transparency.mode, 1);
    EXPECT_EQ(std::vector<int32_t>(transparency.drawOrder, transparency.drawOrder + 2), (std::vector<int32_t>{1, 0}));
    ExpectVector(transparency.knots[0].color, {1.0f, 1.0f, 1.0f}, "transparency knot 0");
    ExpectVector(transparency.knots[1].color, {0.0f, 0.0f, 0.0f}, "transparency knot 1");
    EXPECT_EQ(transparency.knots[1].position, 1.0f);
    for (const Gradient* g : {&color, &transparency}) {
        // This loop runs over the whole knot array, so slots beyond knotCount must hold a midpoint
        // of 0.5 as well. Their position and colour are zero, as the next loop checks.
        for (const vaporel::GradientKnot& knot : g->knots) EXPECT_EQ(knot.midpoint, 0.5f);
        for (int k = g->knotCount; k < vaporel::kMaxGradientKnots; ++k) {
            EXPECT_EQ(g->knots[k].position, 0.0f);
            ExpectVector(g->knots[k].color, {}, "unused knot");
        }
    }
}

// Both tables come from one generator seeded with 341: the reflection's at jitter 1 and step 2/3,
// the environment's at jitter 1 and step 2/9, a third of it entry by entry.
TEST_F(SilpoSettingsTest, FreshJitterTablesShareTheirSequence) {
    const SilpoSettings& s = NewSettings();
    EXPECT_FLOAT_EQ(s.reflectionSampleStep, 0.6666667f);
    EXPECT_FLOAT_EQ(s.environmentSampleStep, 0.22222222f);
    const float expected[] = {-0.32600024f, 0.15720436f, -0.05233236f, 0.12289473f};
    // Four fixed values pin the seed and the way numbers are drawn. The loop below only ties the
    // two tables to each other and would not notice if both changed alike.
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(s.reflectionJitterTable[k], expected[k]) << k;
    for (int k = 0; k < vaporel::kJitterTableSize; ++k) {
        // The ratio is that of the steps, (2/9) / (2/3) = 1/3. It holds entry by entry only if
        // both tables start at the same point of the sequence; filling one table after the other
        // without seeding again would break it. The tolerance covers the separate rounding of the
        // two products.
        EXPECT_NEAR(s.environmentJitterTable[k], s.reflectionJitterTable[k] / 3.0f, 1e-7) << k;
    }
}

TEST_F(SilpoSettingsTest, BumpStepFollowsTheNoiseTypeAndTheScale) {
    SilpoSettings& s = NewSettings();
    // The rows for type 14 place a boundary: detail 12 still gives 0.04, while 12.0001 gives 0.03.
    // For type 2 at detail 8.5, doubling the scale doubles the step from 0.0125 to 0.025, and a
    // scale of 0 gives a step of 0. A negative detail is accepted too.
    const struct {
        int32_t type;
        float detail, scale, expected;
    } cases[] = {
        {25, 3.0f, 1.0f, 0.15f},   {14, 12.0f, 1.0f, 0.04f}, {14, 12.0001f, 1.0f, 0.03f}, {18, 12.0f, 1.0f, 0.0125f},
        {18, 12.5f, 1.0f, 0.012f}, {2, 8.5f, 1.0f, 0.0125f}, {2, 8.5f, 2.0f, 0.025f},     {2, -1.0f, 1.0f, 0.25f},
        {2, 5.0f, 1.0f, 0.02f},    {1, 17.0f, 3.0f, 1.35f},  {7, 4.0f, 0.0f, 0.0f},
    };
    // One record serves all rows, so each result must come from type, detail and scale alone and
    // not from the step the previous row left behind.
    for (const auto& c : cases) {
        s.bumpSampleStepScale = c.scale;
        vaporel::ComputeBumpStep(s, c.type, c.detail);
        EXPECT_FLOAT_EQ(s.bumpSampleStep, c.expected) << c.type << " at " << c.detail;
    }
    // The constant noise and unknown types multiply the step they hold again at every call.
    for (const int32_t type : {27, 0, 32, -1}) {
        // The step has to be set again for each type, because for these types the result builds on
        // the step already held: 0.1 * 2 = 0.2.
        s.bumpSampleStep = 0.1f;
        s.bumpSampleStepScale = 2.0f;
        vaporel::ComputeBumpStep(s, type, 3.0f);
        EXPECT_FLOAT_EQ(s.bumpSampleStep, 0.2f) << type;
        // The second call continues from the first result, 0.2 * 2 = 0.4. Calling ComputeBumpStep
        // once more than needed therefore changes the record for these types.
        vaporel::ComputeBumpStep(s, type, 3.0f);
        EXPECT_FLOAT_EQ(s.bumpSampleStep, 0.4f) << type;
    }
}

TEST_F(SilpoSettingsTest, NoiseGadgetsFollowTheNoiseType) {
    for (int32_t type = 0; type <= 32; ++type) {
        // Type 1 and types 19 to 26 take no detail, which makes 9 of the 33 types tried.
        const bool constantDetail = type == 1 || (type >= 19 && type <= 26);
        EXPECT_EQ(vaporel::NoiseTypeTakesDetail(type), !constantDetail) << type;
        // The two predicates are independent: type 18 takes a detail but no option, while type 24
        // takes neither.
        EXPECT_EQ(vaporel::NoiseTypeTakesOption(type), type != 18 && type != 24) << type;
    }
}

TEST_F(SilpoSettingsTest, RegistersUnderItsIdAndName) {
    ASSERT_NE(silpo::RegisterSilpoShader(), 0);
    // Fatal, because the next line reads the first entry of the list.
    ASSERT_EQ(Registered().size(), 1u);
    const halvex::RegisteredPlugin& taken = *Registered()[0];
    EXPECT_EQ(taken.handle.kind, 3);
    EXPECT_EQ(taken.handle.id, 1001273);
    EXPECT_EQ(taken.name, "Quillfen SILPO");
    EXPECT_EQ(taken.recordSize, static_cast<int32_t>(sizeof(vaporel::ShaderCallbackTable)));
    const vaporel::ShaderCallbackTable& slots = taken.shader;
    EXPECT_EQ(slots.GetShaderFlags(), 0x2212037);
    // The callbacks have different signatures, so their addresses are cast to one pointer type to
    // fit a single table. The loop below compares addresses and calls none of them.
    const std::pair<const void*, const void*> filled[] = {
        {reinterpret_cast<const void*>(slots.AllocSettings), reinterpret_cast<const void*>(&silpo::AllocSettings)},
        {reinterpret_cast<const void*>(slots.FreeSettings), reinterpret_cast<const void*>(&silpo::FreeSettings)},
        {reinterpret_cast<const void*>(slots.CopySettings), reinterpret_cast<const void*>(&silpo::CopySettings)},
        {reinterpret_cast<const void*>(slots.CompareSettings), reinterpret_cast<const void*>(&silpo::CompareSettings)},
        {reinterpret_cast<const void*>(slots.ReadSettings), reinterpret_cast<const void*>(&silpo::ReadSettings)},
        {reinterpret_cast<const void*>(slots.WriteSettings), reinterpret_cast<const void*>(&silpo::WriteSettings)},
        {reinterpret_cast<const void*>(slots.HandleSettingsMessage),
         reinterpret_cast<const void*>(&silpo::HandleSettingsMessage)},
        {reinterpret_cast<const void*>(slots.GetEditorColor), reinterpret_cast<const void*>(&silpo::GetEditorColor)},
    };
    for (const auto& [slot, callback] : filled) EXPECT_EQ(slot, callback);

    // The editor colour is the diffuse colour; white for a block without record.
    ShaderInstanceData& block = NewInstance();
    SettingsOf(block).diffuseColor = {0.25f, 0.5f, 0.75f};
    ShaderInstanceData empty{};
    for (const auto& [instance, expected] :
         {std::pair{&block, Vector{0.25f, 0.5f, 0.75f}}, std::pair{&empty, Vector{1.0f, 1.0f, 1.0f}}}) {
        halvex::v7::EditorColor colour{};
        // Filling the result with 0xff bytes exposes anything GetEditorColor leaves unwritten: an
        // untouched float would be a NaN, which equals nothing, and an untouched word would read
        // -1 instead of 0.
        std::memset(&colour, 0xff, sizeof colour);
        silpo::GetEditorColor(instance, &colour);
        ExpectVector(colour.color, expected, "editor colour");
        for (const int32_t word : colour.zeroWords) EXPECT_EQ(word, 0);
    }
}

TEST_F(SilpoSettingsTest, AllocationFailures) {
    // The block starts with a non-null pointer that names no record, so the null check below shows
    // that AllocSettings itself clears it when it fails.
    ShaderInstanceData block{reinterpret_cast<void*>(1), nullptr, 0, 0};
    host().FailNthAllocation(1);
    EXPECT_EQ(silpo::AllocSettings(&block), 0);
    EXPECT_EQ(block.settings, nullptr) << "no record, and no channel asked for";

    // The count starts anew with each call of FailNthAllocation. Within AllocSettings the first
    // allocation is the record and the second its channel, so this time the record exists when the
    // failure comes.
    host().FailNthAllocation(2);
    EXPECT_EQ(silpo::AllocSettings(&block), 0) << "no channel";
    ASSERT_NE(block.settings, nullptr) << "the record stays for slot 2";
    // An answer of 0 can thus leave a record behind, which the caller still has to free.
    // FreeSettings copes with its missing channel and nulls the pointer, so the second call finds
    // no record and does nothing harmful.
    silpo::FreeSettings(&block);
    EXPECT_EQ(block.settings, nullptr);
    silpo::FreeSettings(&block);
    EXPECT_EQ(block.settings, nullptr);
}

// Each case changes one field of the source: a copy takes it or not, and the two records then
// compare unequal or not.
TEST_F(SilpoSettingsTest, CopyAndCompareTakeTheirFields) {
    using Change = void (*)(SilpoSettings&);
    const struct {
        const char* name;
        Change change;
        // No row is compared without being copied. Such a field would still differ after a copy,
        // and the last check of the loop would fail.
        bool copied, compared;
    } cases[] = {
        {"specular2Size", [](SilpoSettings& s) { s.specular2Size = 0.7f; }, true, true},
        {"diffuse2Amount", [](SilpoSettings& s) { s.diffuse2Amount = 0.7f; }, true, true},
        {"environmentPage", [](SilpoSettings& s) { s.environmentPage = 46131; }, true, true},
        {"environmentSampleStep", [](SilpoSettings& s) { s.environmentSampleStep = 0.5f; }, true, true},
        {"extraValue", [](SilpoSettings& s) { s.extraValue = 3; }, true, true},
        {"colour knot 1", [](SilpoSettings& s) { s.angleColorGradient.knots[1].midpoint = 0.2f; }, true, true},
        {"transparency order",
         [](SilpoSettings& s) {
             // The swap turns 1, 0 into 0, 1, which still names each knot once.
             std::swap(s.angleTransparencyGradient.drawOrder[0], s.angleTransparencyGradient.drawOrder[1]);
         },
         true, true},
        {"transparency mode", [](SilpoSettings& s) { s.angleTransparencyGradient.mode = 3; }, true, true},
        {"previewActive", [](SilpoSettings& s) { s.previewActive = 1; }, true, false},
        {"reflectionPage", [](SilpoSettings& s) { s.reflectionPage = 46113; }, true, false},
        {"reflectionSampleStep", [](SilpoSettings& s) { s.reflectionSampleStep = 0.5f; }, true, false},
        {"reflectionJitterTable", [](SilpoSettings& s) { s.reflectionJitterTable[5] = 9.0f; }, true, false},
        {"environmentJitterTable", [](SilpoSettings& s) { s.environmentJitterTable[127] = 9.0f; }, true, false},
        {"bumpSampleStep", [](SilpoSettings& s) { s.bumpSampleStep = 0.5f; }, true, false},
        {"version", [](SilpoSettings& s) { s.version = 123170; }, false, false},
        {"changed", [](SilpoSettings& s) { s.changed = 1; }, false, false},
        {"changeTime", [](SilpoSettings& s) { s.changeTime = 5; }, false, false},
        {"editedGradient", [](SilpoSettings& s) { s.editedGradient = 1; }, false, false},
        {"diffuseColorScaled",
         [](SilpoSettings& s) {
             s.diffuseColorScaled = {1, 1, 1};
         },
         false, false},
        {"diffuse2ColorScaled",
         [](SilpoSettings& s) {
             s.diffuse2ColorScaled = {1, 1, 1};
         },
         false, false},
        {"transparencyParam1Effective", [](SilpoSettings& s) { s.transparencyParam1Effective = 1.0f; }, false, false},
        {"colour knot 10, beyond the count", [](SilpoSettings& s) { s.angleColorGradient.knots[10].position = 0.5f; },
         false, false},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& source = NewInstance();
        c.change(SettingsOf(source));
        ShaderInstanceData& destination = NewInstance();
        // CompareSettings answers 1 for equal records and 0 for different ones, so a field it
        // ignores must give 1 even though the two records differ.
        EXPECT_EQ(silpo::CompareSettings(&source, &destination), c.compared ? 0 : 1) << c.name;
        ASSERT_EQ(silpo::CopySettings(&source, &destination), 1) << c.name;
        // The expected result starts as a fresh record, since that is what the destination was,
        // and gets the change only if the field is copied. Comparing whole records also shows any
        // other field the copy altered.
        SilpoSettings expected = testing_support::Snapshot(NewSettings());
        if (c.copied) c.change(expected);
        SilpoSettings copied = testing_support::Snapshot(SettingsOf(destination));
        EXPECT_NE(copied.environmentChannel, SettingsOf(source).environmentChannel) << "a clone";
        // The copy owns a channel of its own, so the addresses can never match and are left out of
        // the byte comparison.
        copied.environmentChannel = expected.environmentChannel = nullptr;
        EXPECT_TRUE(testing_support::SameBytes(copied, expected)) << c.name;
        // Holds for each row: either the copy took the change, or CompareSettings does not look at
        // that field. Knot 10 is in the second group, as the gradient uses three knots.
        EXPECT_EQ(silpo::CompareSettings(&source, &destination), 1) << c.name;
    }

    ShaderInstanceData empty{};
    ShaderInstanceData& one = NewInstance();
    EXPECT_EQ(silpo::CopySettings(&one, &empty), 0);
    EXPECT_EQ(silpo::CompareSettings(&empty, &one), 0);
}

TEST_F(SilpoSettingsTest, CopyWithoutCloneLeavesTheDestinationAsItWas) {
    ShaderInstanceData& source = NewInstance();
    // Makes source and destination differ, so that a copy made before the failure would show in
    // the bytes.
    SettingsOf(source).noiseScale = 5.0f;
    ShaderInstanceData& destination = NewInstance();
    const SilpoSettings before = testing_support::Snapshot(SettingsOf(destination));
    // The first allocation CopySettings makes is the clone of the channel. It must therefore come
    // before any field is written, or the destination could not keep its old bytes.
    host().FailNthAllocation(1);
    EXPECT_EQ(silpo::CopySettings(&source, &destination), 0);
    EXPECT_TRUE(testing_support::SameBytes(SettingsOf(destination), before));
    ASSERT_EQ(edition().Messages().size(), 1u);
    EXPECT_EQ(halvex::v7::ToUtf8(edition().Messages()[0].text), "No Environment Base Channel");
    EXPECT_EQ(edition().Messages()[0].type, 0);
}

}  // namespace
