/*
 * Pins down what a TOVRA settings record holds when it is created, how it is allocated and freed,
 * and what the plugin registers with the host. Most checks compare a fresh record with fixed
 * numbers, so a changed default or formula shows up here. The allocation test follows one instance
 * block through failures, where its settings pointer tells how far the work got. The registration
 * test compares the callback table that reached the host slot by slot.
 */
#include <cstring>
#include <vector>

#include "TOVRA_Main.h"
#include "TOVRA_Parameters.h"
#include "TOVRA_Settings.h"
#include "TOVRA_Stored.h"
#include "tovra_fixture.h"

namespace {

using vaporel::Vector;
using vaporel::tovra::TovraSettings;
namespace tovra = vaporel::tovra;

class TovraSettingsTest : public testing_support::TovraTest {};

// Allows a few units in the last place, because scaled colours are products that may round. The
// name tells which row of a loop failed.
void ExpectVector(const Vector& actual, const Vector& expected, const char* name) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << name;
}

TEST_F(TovraSettingsTest, FreshRecordHoldsItsDefaultsAndDerivedValues) {
    const TovraSettings& s = NewSettings();
    EXPECT_EQ(s.version, 123174);
    EXPECT_EQ(s.previewShape, 2);
    EXPECT_EQ(s.dialogPage, 44012);
    EXPECT_EQ(s.noiseScale, 0.3f);
    // The order here must match the expected list: the first six switches are on, and environment,
    // bump, facing colour and modulation are off.
    const int32_t switches[] = {s.diffuseEnabled,     s.specular1Enabled,    s.specular2Enabled, s.specular3Enabled,
                                s.transparencyEnabled, s.reflectionEnabled,  s.environmentEnabled, s.bumpEnabled,
                                s.facingColorEnabled,  s.modulationEnabled};
    EXPECT_EQ(std::vector<int32_t>(std::begin(switches), std::end(switches)),
              (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
    // The environment is switched off, yet its channel exists. Construction alone leaves the
    // pointer null; allocation adds the channel.
    EXPECT_NE(s.environmentChannel, nullptr);

    const struct {
        const char* name;
        Vector actual, expected;
    } colours[] = {
        {"diffuseColor", s.diffuseColor, {0.5f, 0.5f, 0.6f}},
        {"specular2ColorScaled", s.specular2ColorScaled, {0.97f, 0.97f, 1.0f}},
        {"specular3ColorScaled", s.specular3ColorScaled, {0.5f, 0.5f, 1.0f}},
        {"transparencyColorScaled", s.transparencyColorScaled, {0.25f, 0.05f, 0.05f}},
        {"reflectionColorScaled", s.reflectionColorScaled, {0.2f, 0.2f, 0.2f}},
        {"reflectionEdgeColorScaled", s.reflectionEdgeColorScaled, {0.65f, 0.65f, 0.65f}},
        {"environmentColorScaled", s.environmentColorScaled, {1.0f, 1.0f, 1.0f}},
        {"environmentEdgeColorScaled", s.environmentEdgeColorScaled, {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : colours) ExpectVector(c.actual, c.expected, c.name);

    // The three exponents agree with 2 divided by the highlight size: 2 / 0.005 = 400, 2 / 0.05 =
    // 40 and 2 / 0.85 = 2.3529412.
    EXPECT_EQ(s.specular1Exponent, 400.0f);
    EXPECT_EQ(s.specular2Exponent, 40.0f);
    EXPECT_FLOAT_EQ(s.specular3Exponent, 2.3529412f);
    // Agrees with a span of 2 cut by the default ten steps into nine intervals: 2 / (10 - 1).
    EXPECT_EQ(s.jitterStepSize, 2.0f / 9.0f);
    // The Oren-Nayar terms for a squared roughness of 1: A = 1 - 0.5 x 1 / 1.33 = 0.62406 and B =
    // 0.45 x 1 / 1.09 = 0.41284.
    for (const float a : {s.diffuseOrenNayarA, s.diffuse2OrenNayarA}) EXPECT_FLOAT_EQ(a, 0.62406015f);
    for (const float b : {s.diffuseOrenNayarB, s.diffuse2OrenNayarB}) EXPECT_FLOAT_EQ(b, 0.41284403f);
    EXPECT_EQ(s.diffuseRoughnessSquared, 1.0f);
    EXPECT_EQ(s.specular3BalanceRest, 1.0f);
    // 0.11 x (20 x 0.005)^0.5146, and the spline's knot at 0.5 for a size of 0.05.
    EXPECT_FLOAT_EQ(s.specular1SizeCurve, 0.0336371735f);
    EXPECT_FLOAT_EQ(s.specular2SizeCurve, 0.1125f);

    // Signed draws of the generator seeded with 341, x 1 x 2/9 x 0.5.
    EXPECT_FLOAT_EQ(s.jitterTable[0], -0.10866674f);
    // With draws between -1 and 1, entries stay within 2/9 x 0.5 = 0.1111 either way.
    EXPECT_FLOAT_EQ(s.jitterTable[1], 0.0524014533f);
    EXPECT_FLOAT_EQ(s.jitterTable[2], -0.0174441207f);
    // The last of the 128 entries is checked too, so a fill that stops early is noticed.
    EXPECT_FLOAT_EQ(s.jitterTable[127], -0.027550729f);
    EXPECT_EQ(std::memcmp(s.jitterTable, NewSettings().jitterTable, sizeof s.jitterTable), 0)
        << "every record reseeds its generator";
}

// Fields without a default start at zero whatever the memory held before.
TEST_F(TovraSettingsTest, ConstructionZeroesWhatItSetsNoValueFor) {
    // The raw buffer needs the record's alignment, and the 0xAB pattern makes a field that
    // construction skips show up as something other than zero.
    alignas(TovraSettings) unsigned char memory[sizeof(TovraSettings)];
    std::memset(memory, 0xAB, sizeof memory);
    const TovraSettings& s = tovra::ConstructTovraSettings(memory);
    EXPECT_EQ(s.sourceRecord, nullptr);
    EXPECT_EQ(s.environmentChannel, nullptr);
    const int32_t words[] = {s.spareWord, s.changed, s.changeTime, s.modulationOption};
    for (const int32_t word : words) EXPECT_EQ(word, 0);
    const float reals[] = {s.diffuseColorScaled.x, s.diffuse2ColorScaled.z, s.surfaceOpacityEffective,
                           s.reflectionParam4};
    for (const float real : reals) EXPECT_EQ(real, 0.0f);
}

TEST_F(TovraSettingsTest, AllocationFailures) {
    ShaderInstanceData block{reinterpret_cast<void*>(1), nullptr, 0, 0};
    // The record is the first allocation and the channel the second, so the number chooses which
    // step fails.
    host().FailNthAllocation(1);
    EXPECT_EQ(tovra::AllocSettings(&block), 0);
    EXPECT_EQ(block.settings, nullptr) << "no record";

    host().FailNthAllocation(2);
    EXPECT_EQ(tovra::AllocSettings(&block), 0) << "no channel";
    ASSERT_NE(block.settings, nullptr) << "the record stays for slot 2";
    // AllocSettings answered 0 but left a record behind, so the caller must still free the block.
    // Freeing clears the pointer, which is why a second call finds nothing to do.
    tovra::FreeSettings(&block);
    EXPECT_EQ(block.settings, nullptr);
    tovra::FreeSettings(&block);
    EXPECT_EQ(block.settings, nullptr);
    tovra::FreeSettings(nullptr);
    EXPECT_EQ(tovra::AllocSettings(nullptr), 0);
}

TEST_F(TovraSettingsTest, RegistersUnderItsIdAndName) {
    ASSERT_NE(tovra::RegisterTovraShader(), 0);
    // Must stop the test on failure, because the next line takes element 0.
    ASSERT_EQ(Registered().size(), 1u);
    const halvex::RegisteredPlugin& taken = *Registered()[0];
    EXPECT_EQ(taken.handle.kind, 3);
    EXPECT_EQ(taken.handle.id, 1001272);
    EXPECT_EQ(taken.name, "Quillfen TOVRA");
    // This is the size of the callback table, not of a settings record.
    EXPECT_EQ(taken.recordSize, static_cast<int32_t>(sizeof(vaporel::ShaderCallbackTable)));
    const vaporel::ShaderCallbackTable& slots = taken.shader;
    EXPECT_EQ(slots.GetShaderFlags(), 0x2312037);
    // The callbacks have different function types; as plain pointers one loop can compare them.
    const std::pair<const void*, const void*> filled[] = {
        {reinterpret_cast<const void*>(slots.AllocSettings), reinterpret_cast<const void*>(&tovra::AllocSettings)},
        {reinterpret_cast<const void*>(slots.FreeSettings), reinterpret_cast<const void*>(&tovra::FreeSettings)},
        {reinterpret_cast<const void*>(slots.CopySettings), reinterpret_cast<const void*>(&tovra::CopySettings)},
        {reinterpret_cast<const void*>(slots.CompareSettings), reinterpret_cast<const void*>(&tovra::CompareSettings)},
        {reinterpret_cast<const void*>(slots.ReadSettings), reinterpret_cast<const void*>(&tovra::ReadSettings)},
        {reinterpret_cast<const void*>(slots.WriteSettings), reinterpret_cast<const void*>(&tovra::WriteSettings)},
        {reinterpret_cast<const void*>(slots.HandleSettingsMessage),
         reinterpret_cast<const void*>(&tovra::HandleSettingsMessage)},
    };
    for (const auto& [slot, callback] : filled) EXPECT_EQ(slot, callback);
    // Slots without a callback must be null, so an entry added to the table by mistake fails here.
    const std::initializer_list<const void*> unused = {slots.reserved0,  slots.reserved12, slots.reserved15,
                                                       slots.reserved20, slots.reserved21,
                                                       reinterpret_cast<const void*>(slots.EvaluateAlpha)};
    for (const void* slot : unused) EXPECT_EQ(slot, nullptr);
}

}  // namespace
