/*
 * Exercises the ZORPA settings record through its shader callbacks: defaults, derived values,
 * allocation failure, copy, compare and the stored stream. The tests take records or instance
 * blocks from the fixture, change chosen fields, run a callback, and then check single fields or a
 * whole Snapshot. The defaults matter beyond the first test, because the copy, bump step and
 * stream tests use fresh records as their baseline. The stream test writes one full stream,
 * decodes it to find where each value ends, and cuts that same stream again for every older
 * version and every failure case.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ZORPA_Main.h"
#include "ZORPA_Stored.h"
#include "shader_NoiseTypes.h"
#include "parameter_container.h"
#include "stored_stream.h"
#include "zorpa_fixture.h"

namespace {

using testing_support::SameBytes;
using testing_support::Snapshot;
using testing_support::StreamValue;
using vaporel::zorpa::ZorpaLayer;
using vaporel::zorpa::ZorpaSettings;
namespace zorpa = vaporel::zorpa;

// Binds the generic stream helpers to this shader's callbacks. Written hands back only the bytes,
// while Read hands back the answer of ReadSettings, which the tests expect to be 1 on success and
// 0 on failure.
class ZorpaSettingsTest : public testing_support::ZorpaTest {
protected:
    static std::vector<uint8_t> Written(ShaderInstanceData& block) {
        return testing_support::WrittenStream(&zorpa::WriteSettings, block);
    }
    static int32_t Read(ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
        return testing_support::ReadStream(&zorpa::ReadSettings, block, bytes);
    }
};

// The stream value of a head item (1 to 58), of item k of a layer's block, and of a tail item (62 to
// 79): each layer block holds its jitter table (item 141) as 128 values.
constexpr std::size_t kLayerValues = 285;
// Items count from 1 and decoded values from 0, so item 1, the version, is value 0.
std::size_t HeadValue(int item) { return item - 1; }
// Layer 2 starts one value later than two adjacent blocks would, because a channel stands between
// the layers: 58 + 285 + 1 = 344. Items after the jitter table shift by 127, since the table is
// one item but 128 values. Item 157 of layer 1 is thus value 58 + 156 + 127 = 341.
std::size_t LayerValue(int layer, int item) {
    const std::size_t start = layer == 1 ? 58 : 58 + kLayerValues + 1;
    return start + item - 1 + (item > 141 ? 127 : 0);
}
// Skips the head, both layer blocks and the channel between them: item 62 is value 58 + 570 + 1 =
// 629, and item 79 is value 646, the last of 647.
std::size_t TailValue(int item) { return 58 + 2 * kLayerValues + 1 + item - 62; }

// Pins the values a new record has before any edit, including derived ones that must already agree
// with the plain defaults. Exact comparison is used for stored constants, and a tolerance for most
// computed numbers.
TEST_F(ZorpaSettingsTest, FreshRecordHoldsItsDefaults) {
    const ZorpaSettings& s = NewSettings();
    EXPECT_EQ(s.version, 123178);
    EXPECT_EQ(s.layerBlend, 1);
    EXPECT_EQ(s.uiSection3, 41137);
    EXPECT_EQ(s.quorinChannelParamB, 0.333f);
    EXPECT_EQ(s.maskLayerParam3Layer1, -3.0f);
    EXPECT_EQ(s.maskLayerParam4Layer1, 0.5f);
    EXPECT_NE(s.quorinChannel, nullptr);
    EXPECT_NE(s.layer1.environmentChannel, nullptr);
    EXPECT_EQ(s.layer2.environmentChannel, nullptr);
    EXPECT_EQ(s.quorinPlacement.xAxis.x, 1.0f) << "identity";
    EXPECT_EQ(s.quorinPlacement.yAxis.y, 1.0f);
    EXPECT_EQ(s.quorinPlacement.offset.x, 0.0f);
    const struct {
        const ZorpaLayer* layer;
        // Same order as the vector built in the loop below: diffuse, three speculars, reflection,
        // environment, bump, edge colour, anisotropy, alpha. Reordering one list without the other
        // would compare unrelated switches.
        std::vector<int32_t> switches;
        float diffuseRed, specular3FacingIntensity, bumpScale;
        int32_t bumpActive;
    } layers[] = {
        {&s.layer1, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 0.0f, 0.5f, 5.0f, 0},
        {&s.layer2, {1, 0, 0, 0, 1, 0, 1, 0, 0, 0}, 0.99f, 0.05f, 1000.0f, 1},
    };
    for (const auto& c : layers) {
        const ZorpaLayer& l = *c.layer;
        const std::vector<int32_t> switches = {l.diffuseOn,     l.specular1On,  l.specular2On,   l.specular3On,
                                               l.reflectionOn,  l.environmentOn, l.bumpOn,       l.edgeColourOn,
                                               l.anisotropyOn, l.alphaOn};
        EXPECT_EQ(switches, c.switches);
        EXPECT_EQ(l.diffuseColour.x, c.diffuseRed);
        EXPECT_EQ(l.specular3FacingIntensity, c.specular3FacingIntensity);
        EXPECT_EQ(l.bumpScale, c.bumpScale);
        // Here the active flag agrees with the bump switch, 0 for layer 1 and 1 for layer 2,
        // unlike the specular flags below, which are 1 in both layers although layer 2 has its
        // lobes off.
        EXPECT_EQ(l.bumpActive, c.bumpActive);
        EXPECT_EQ(l.bumpFilterScale, 1.0f);
        EXPECT_EQ(l.alphaAmount, 1.0f);
        const int32_t lobes[] = {l.specular1Active, l.specular2Active, l.specular3Active, l.specular1EdgeRamp};
        for (const int32_t flag : lobes) EXPECT_EQ(flag, 1) << "even where the lobe is off";
        // These are the two Oren-Nayar terms for a roughness of 1: 1 - 0.5 / 1.33 = 0.62406 here,
        // and 0.45 / 1.09 = 0.412844 on the next line.
        EXPECT_FLOAT_EQ(l.orenNayarA, 0.62406f);
        EXPECT_FLOAT_EQ(l.orenNayarB, 0.412844f);
        EXPECT_FLOAT_EQ(l.specular1Exponent, 400.0f);
        EXPECT_FLOAT_EQ(l.specular2Exponent, 40.0f);
        EXPECT_FLOAT_EQ(l.specular3Exponent, 2.3529412f);
        EXPECT_NEAR(l.specular1CurvedSize, 0.0336372f, 1e-7f);
        EXPECT_FLOAT_EQ(l.reflectionSampleStep, 0.6666667f);
        EXPECT_FLOAT_EQ(l.environmentSampleStep, 0.22222222f);
        EXPECT_FLOAT_EQ(l.environmentFacingWeighted.x, 0.75f) << "colour x brightness x amount";
        EXPECT_FLOAT_EQ(l.environmentEdgeWeighted.x, 1.25f);
        EXPECT_EQ(l.diffuseWeightedColour.x, 0.0f) << "until a render";
        // Both layers must start with the same five numbers, so the table has to be filled
        // reproducibly and not from a seed that varies between layers or runs.
        const float jitter[] = {-0.10866674f, 0.05240145f, -0.01744412f, 0.04096491f, 0.07191645f};
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(l.environmentJitterTable[i], jitter[i]) << i;
    }
    EXPECT_FLOAT_EQ(s.layer1.reflectionFacingWeighted.x, 0.1f);
    EXPECT_FLOAT_EQ(s.layer2.reflectionEdgeWeighted.x, 0.0f);
    EXPECT_EQ(s.layer2.specular2SecondColour.z, 0.5f);
    EXPECT_EQ(s.layer2.diffuseModel, 1);
    EXPECT_EQ(s.layer1.specular3CurvedSize, s.layer2.specular3CurvedSize);
}

// Runs every case once for each layer on a new record, so that a step computed for one layer can't
// hide a wrong write to the other.
TEST_F(ZorpaSettingsTest, BumpStepsFollowTheNoiseTypeOfTheirLayer) {
    const struct {
        // The details 12.0 and 12.1 straddle a limit for types 14 and 18: exactly 12.0 still
        // belongs to the lower range, so type 14 gives 0.04 there and 0.03 just above. For type 2
        // the step shrinks as the detail grows, from 0.25 at 0 to 0.02 at 5.
        int32_t type;
        float detail, scale, expected;
    } cases[] = {
        {2, 1.0f, 1.0f, 0.204f}, {2, 0.0f, 1.0f, 0.25f},  {2, 5.0f, 1.0f, 0.02f},   {2, 8.5f, 1.0f, 0.0125f},
        {2, 20.0f, 2.0f, 0.01f}, {14, 12.0f, 1.0f, 0.04f}, {14, 12.1f, 1.0f, 0.03f}, {18, 12.0f, 1.0f, 0.0125f},
        {18, 12.1f, 1.0f, 0.012f}, {17, 9.0f, 1.0f, 0.05f}, {19, 7.0f, 1.0f, 0.3f},  {27, 1.0f, 2.0f, 0.6f},
    };
    for (const auto& c : cases) {
        for (const int layer : {1, 2}) {
            ZorpaSettings& s = NewSettings();
            ZorpaLayer& l = layer == 1 ? s.layer1 : s.layer2;
            l.bumpNoiseType = c.type;
            l.bumpNoiseDetail = c.detail;
            (layer == 1 ? s.bumpStepScale1 : s.bumpStepScale2) = c.scale;
            vaporel::fendo::ComputeLayerBumpStep(s, layer);
            EXPECT_NEAR(layer == 1 ? s.bumpStep1 : s.bumpStep2, c.expected, 1e-6f) << c.type << " at " << c.detail;
            EXPECT_EQ(layer == 1 ? s.bumpStep2 : s.bumpStep1, 0.3f) << "the other layer's step stays";
        }
    }
}

// Each expected axis is the reciprocal of the scale, because the placement maps the other way: a
// scale of 2 gives 0.5 and a scale of 0.5 gives 2.
TEST_F(ZorpaSettingsTest, QuorinPlacementIsTheInverseOfPositionScaleAndRotation) {
    ZorpaSettings& s = NewSettings();
    s.quorinScale = {1.0f, 2.0f, 0.5f};
    zorpa::BuildQuorinPlacement(s);
    EXPECT_FLOAT_EQ(s.quorinPlacement.xAxis.x, 1.0f);
    EXPECT_FLOAT_EQ(s.quorinPlacement.yAxis.y, 0.5f);
    EXPECT_FLOAT_EQ(s.quorinPlacement.zAxis.z, 2.0f);
    EXPECT_EQ(s.quorinPlacement.xAxis.y, 0.0f);

    s.quorinScale = {1.0f, 1.0f, 1.0f};
    // The inverse turns the sign, and a position of 100 becomes an offset of 1, so positions count
    // in hundredths of the placement's unit.
    s.quorinPosition = {100.0f, 0.0f, 0.0f};
    zorpa::BuildQuorinPlacement(s);
    EXPECT_FLOAT_EQ(s.quorinPlacement.offset.x, -1.0f);
    EXPECT_EQ(s.quorinPlacement.offset.y, 0.0f);

    // The position is still 100 from the step before. An offset of 0 therefore shows that a scale
    // that can't be inverted replaces the whole placement, not only its axes.
    s.quorinScale = {0.0f, 0.0f, 0.0f};
    zorpa::BuildQuorinPlacement(s);
    EXPECT_EQ(s.quorinPlacement.offset.x, 0.0f) << "singular: the identity";
    EXPECT_EQ(s.quorinPlacement.xAxis.x, 1.0f);
    EXPECT_EQ(s.quorinPlacement.zAxis.z, 1.0f);

    s.quorinOffsetU = 0.25f;
    s.quorinOffsetV = -0.5f;
    zorpa::CopyQuorinOffsets(s);
    EXPECT_EQ(s.quorinOffsetUCopy, 0.25f);
    EXPECT_EQ(s.quorinOffsetVCopy, -0.5f);
}

TEST_F(ZorpaSettingsTest, RegistersItsCallbacks) {
    // Must be an ASSERT, since the next line takes the first registered plugin and has nothing to
    // refer to if registration failed.
    ASSERT_NE(zorpa::RegisterZorpaShader(), 0);
    const halvex::RegisteredPlugin& taken = *Registered()[0];
    EXPECT_EQ(taken.handle.kind, 3);
    EXPECT_EQ(taken.handle.id, 1001222);
    EXPECT_EQ(taken.name, "Quillfen ZORPA");
    const vaporel::ShaderCallbackTable& slots = taken.shader;
    EXPECT_EQ(slots.GetShaderFlags(), 0x221203A);
    EXPECT_EQ(slots.AllocSettings, &zorpa::AllocSettings);
    EXPECT_EQ(slots.FreeSettings, &zorpa::FreeSettings);
    EXPECT_EQ(slots.CopySettings, &zorpa::CopySettings);
    EXPECT_EQ(slots.CompareSettings, &zorpa::CompareSettings);
    EXPECT_EQ(slots.ReadSettings, &zorpa::ReadSettings);
    EXPECT_EQ(slots.WriteSettings, &zorpa::WriteSettings);

    ShaderInstanceData empty{};
    // The second block has no settings record, so the colour callback must give its answer without
    // reading one.
    for (ShaderInstanceData* block : {&NewInstance(), &empty}) {
        halvex::v7::EditorColor colour{};
        // Fills the result with ones first, so that the zero words and the zero red component pass
        // only if the callback writes them.
        std::memset(&colour, 0xff, sizeof colour);
        slots.GetEditorColor(block, &colour);
        EXPECT_EQ(colour.color.x, 0.0f);
        EXPECT_EQ(colour.color.y, 0.5f);
        EXPECT_EQ(colour.color.z, 1.0f);
        for (const int32_t word : colour.zeroWords) EXPECT_EQ(word, 0);
    }
}

TEST_F(ZorpaSettingsTest, AllocationFailuresAndFree) {
    ShaderInstanceData block{};
    // The first allocation is the record itself: without it the answer is 0 and the block keeps a
    // null settings pointer.
    host().FailNthAllocation(1);
    EXPECT_EQ(zorpa::AllocSettings(&block), 0);
    EXPECT_EQ(block.settings, nullptr);

    // Each later allocation failing in turn: the record stays for slot 2 without one of its channels.
    bool withoutQuorin = false;
    bool withoutEnvironment = false;
    for (int failing = 2; failing < 10; ++failing) {
        host().FailNthAllocation(failing);
        const int32_t answer = zorpa::AllocSettings(&block);
        ASSERT_NE(block.settings, nullptr) << failing;
        const ZorpaSettings& s = SettingsOf(block);
        // An answer of 0 does not mean that nothing was allocated. The record is there even when a
        // channel is missing, so it still has to be freed, as happens at the end of each pass.
        EXPECT_EQ(answer, s.quorinChannel && s.layer1.environmentChannel ? 1 : 0) << failing;
        withoutQuorin = withoutQuorin || !s.quorinChannel;
        // Counts only passes where the first channel exists, so the two flags stand for two
        // different failures. Both are required after the loop, which keeps it from passing
        // without having reached each channel's allocation.
        withoutEnvironment = withoutEnvironment || (s.quorinChannel && !s.layer1.environmentChannel);
        zorpa::FreeSettings(&block);
        EXPECT_EQ(block.settings, nullptr);
    }
    EXPECT_TRUE(withoutQuorin);
    EXPECT_TRUE(withoutEnvironment);
    // The block is already empty here, so this call checks that freeing without a record does no
    // harm.
    zorpa::FreeSettings(&block);
    EXPECT_EQ(block.settings, nullptr);
}

// Each case changes one field of the source: a copy takes it or not, and the records then compare
// unequal or not.
TEST_F(ZorpaSettingsTest, CopyAndCompareTakeTheirFields) {
    using Change = void (*)(ZorpaSettings&);
    // Three groups appear: fields both copied and compared, fields copied but left out of the
    // comparison, such as derived steps and the jitter table, and fields that stay the
    // destination's own, such as the version and runtime values. The case 1.0000001 is the next
    // float above 1, so the comparison allows no tolerance. Negative zero equals zero as a float,
    // hence equal records, yet the copy must carry its sign.
    const struct {
        const char* name;
        Change change;
        bool copied, compared;
    } cases[] = {
        {"uiSection1", [](ZorpaSettings& s) { s.uiSection1 = 1; }, true, true},
        {"maskLayerParam3Layer2", [](ZorpaSettings& s) { s.maskLayerParam3Layer2 = 1.0f; }, true, true},
        {"quorinPlacement", [](ZorpaSettings& s) { s.quorinPlacement.zAxis.y = 0.5f; }, true, true},
        {"quorinRotation", [](ZorpaSettings& s) { s.quorinRotation.z = 0.5f; }, true, true},
        {"maskSwitch", [](ZorpaSettings& s) { s.maskSwitch = 1; }, true, true},
        {"quorinHasShader", [](ZorpaSettings& s) { s.quorinHasShader = 1; }, true, true},
        {"hostLong1111", [](ZorpaSettings& s) { s.hostLong1111 = 7; }, true, true},
        {"1.0000001", [](ZorpaSettings& s) { s.bumpStepScale2 = 1.0000001f; }, true, true},
        {"layer 2 alphaOn", [](ZorpaSettings& s) { s.layer2.alphaOn = 1; }, true, true},
        {"layer 1 bumpExtra", [](ZorpaSettings& s) { s.layer1.bumpExtra = 0.5f; }, true, true},
        {"layer 2 alphaActive", [](ZorpaSettings& s) { s.layer2.alphaActive = 1; }, true, true},
        {"layer 1 anisotropyNoiseLobe3", [](ZorpaSettings& s) { s.layer1.anisotropyNoiseLobe3 = 1; }, true, true},
        {"-0.0", [](ZorpaSettings& s) { s.maskParam3 = -0.0f; }, true, false},
        {"bumpStep1", [](ZorpaSettings& s) { s.bumpStep1 = 0.5f; }, true, false},
        {"previewActive", [](ZorpaSettings& s) { s.previewActive = 1; }, true, false},
        {"quorinWrapMode", [](ZorpaSettings& s) { s.quorinWrapMode = 3; }, true, false},
        {"layer 2 reflectionSampleStep", [](ZorpaSettings& s) { s.layer2.reflectionSampleStep = 0.5f; }, true, false},
        {"layer 1 jitter table", [](ZorpaSettings& s) { s.layer1.environmentJitterTable[5] = 9.0f; }, true, false},
        {"version", [](ZorpaSettings& s) { s.version = 123174; }, false, false},
        {"headerWord", [](ZorpaSettings& s) { s.headerWord = 1; }, false, false},
        {"changed", [](ZorpaSettings& s) { s.changed = 1; }, false, false},
        {"editedObject",
         [](ZorpaSettings& s) { s.editedObject = reinterpret_cast<halvex::v7::ElementObject*>(&s); }, false, false},
        {"quorinSpare1", [](ZorpaSettings& s) { s.quorinSpare1 = 1; }, false, false},
        {"renderResolution", [](ZorpaSettings& s) { s.renderResolution = {640, 480, 0}; }, false, false},
        {"diffuseWeightedColour", [](ZorpaSettings& s) { s.layer2.diffuseWeightedColour = {1, 1, 1}; }, false, false},
        {"reflectionRuntime", [](ZorpaSettings& s) { s.layer1.reflectionRuntime = 1.0f; }, false, false},
        {"anisotropyRuntime", [](ZorpaSettings& s) { s.layer2.anisotropyRuntime = 1; }, false, false},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& source = NewInstance();
        c.change(SettingsOf(source));
        ShaderInstanceData& destination = NewInstance();
        // Compares before copying, because afterwards the copied fields would agree and the
        // difference could no longer show.
        EXPECT_EQ(zorpa::CompareSettings(&source, &destination), c.compared ? 0 : 1) << c.name;
        ASSERT_EQ(zorpa::CopySettings(&source, &destination), 1) << c.name;
        // The expectation is a fresh record, changed only where the copy takes the field, so this
        // also catches a copy that touches something else in the destination.
        ZorpaSettings expected = Snapshot(NewSettings());
        if (c.copied) c.change(expected);
        ZorpaSettings copied = Snapshot(SettingsOf(destination));
        // Channels are cloned, so their addresses differ between records that are otherwise equal.
        // Clearing the pointers in the snapshots leaves the records' own channels alone.
        copied.layer1.environmentChannel = expected.layer1.environmentChannel = nullptr;
        copied.quorinChannel = expected.quorinChannel = nullptr;
        EXPECT_TRUE(SameBytes(copied, expected)) << c.name;
    }

    // A channel that differs makes the records differ.
    ShaderInstanceData& coloured = NewInstance();
    hvx7::BaseContainer colour;
    colour.WriteVector(1000, {1.0f, 0.0f, 0.0f});
    hvx7::BaseChannel::WriteData(SettingsOf(coloured).quorinChannel, colour);
    EXPECT_EQ(zorpa::CompareSettings(&coloured, &NewInstance()), 0);

    // Without a clone of either channel the destination stays as it was, whichever failed.
    const struct {
        // Null for the environment case, which lives in a layer and not directly in the record.
        // The flag beside it must be tested before this member pointer is used.
        halvex::v7::ChannelObject* ZorpaSettings::*head;
        bool layer;
        const char16_t* message;
    } missing[] = {{&ZorpaSettings::quorinChannel, false, u"No QUORIN Base Channel"},
                   {nullptr, true, u"No Environment Base Channel"}};
    for (const auto& m : missing) {
        ShaderInstanceData& source = NewInstance();
        ShaderInstanceData& destination = NewInstance();
        ZorpaSettings& from = SettingsOf(source);
        // Differs from the default of 1, so a copy that wrote plain fields before finding a
        // channel missing would change the destination and fail the byte comparison.
        from.layerBlend = 0;
        halvex::v7::ChannelObject*& channel = m.layer ? from.layer1.environmentChannel : from.*m.head;
        halvex::v7::ChannelObject* kept = channel;
        channel = nullptr;
        const ZorpaSettings before = Snapshot(SettingsOf(destination));
        EXPECT_EQ(zorpa::CopySettings(&source, &destination), 0);
        // The snapshot includes the channel pointers. In the second case the first channel can
        // still be cloned, and even so the destination must not receive it.
        EXPECT_TRUE(SameBytes(SettingsOf(destination), before)) << "both channels kept";
        ASSERT_FALSE(edition().Messages().empty());
        EXPECT_EQ(edition().Messages().back().text, m.message);
        // The variable is a reference into the source record, so this gives the record its channel
        // back after the test detached it.
        channel = kept;
    }
    ShaderInstanceData empty{};
    EXPECT_EQ(zorpa::CopySettings(&empty, &NewInstance()), 0);
    EXPECT_EQ(zorpa::CompareSettings(&NewInstance(), &empty), 0);
}

TEST_F(ZorpaSettingsTest, StoredStreamAndItsVersions) {
    ShaderInstanceData& source = NewInstance();
    ZorpaSettings& written = SettingsOf(source);
    // Deliberately not the current version: the first decoded value must be 123178, which shows
    // that the writer stores its own version and ignores the one in the record.
    written.version = 123170;
    written.uiSection2 = 1;
    written.quorinPlacement.offset.x = 0.75f;
    written.quorinScale.x = 2.0f;
    written.maskParam3 = 0.125f;
    written.maskLayerParam1Layer1 = 0.5f;
    written.maskLayerParam3Layer2 = 4.0f;
    written.layer1.bumpStrength = 1.0f;
    written.layer2.bumpStrength = 2.0f;
    written.layer2.bumpExtra = 0.25f;
    written.layer2.alphaOn = 1;
    written.layer1.alphaAmount = 0.5f;
    written.quorinWrapMode = 3;
    written.maskSwitch = 1;
    written.dialogOption = 0;
    written.quorinHasShader = 1;
    written.bumpStepScale1 = 2.0f;
    written.bumpStepScale2 = 4.0f;
    written.hostReal1112 = 0.25f;
    written.bumpStep1 = 0.125f;
    written.bumpStep2 = 0.5f;
    written.layer2.bumpNoiseType = 2;
    written.layer2.bumpNoiseDetail = 8.5f;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);
    ASSERT_EQ(values.size(), 647u) << "version, 57 head values, two layers of 285, a channel, 18 tail values";

    const std::string specular = "lvrvrrrrvrrrlrrrrl";
    const std::string layer = std::string(10, 'l') + "vrlrrrrrrlrr" + specular + specular + specular + "vrrvvrrvr" +
                              "rlrrllrrlll" + "lvrrvrrr" + "llrrrr" + "rvrrllrrlrrl" + "vrvlrrrrvrvrrlrlrr" +
                              std::string(128, 'r') + "ll" + "lrrrlrrrrllll" + "rl";
    // Checks the pattern typed above against the constant that the index helpers rely on, so a
    // miscounted letter fails here and not as a puzzling mismatch further down.
    ASSERT_EQ(layer.size(), kLayerValues);
    const std::string head = "l" + std::string(5, 'l') + "C" + "rr" + "l" + std::string(16, 'r') + "m" + "ll" +
                             std::string(8, 'r') + "ll" + "rr" + std::string(10, 'r') + std::string(7, 'l');
    // One letter per value in stream order. The 58 head letters have a channel in seventh place
    // and the placement matrix in 27th, and the letter C between the layers is the value that
    // LayerValue skips.
    EXPECT_EQ(testing_support::StreamKinds(values),
              head + layer + "C" + layer + "cbllrr" + "bbbbrrrrrl" + "rr");
    // Spot checks that tie item numbers to fields. The fractions used, such as 0.125 and 0.75, are
    // exact in binary, so comparing them as doubles needs no tolerance.
    const struct {
        std::size_t value;
        double expected;
    } items[] = {
        {HeadValue(1), 123178},          {HeadValue(11), 0.125f},        {HeadValue(14), 0.5f},
        {HeadValue(19), 4.0f},           {HeadValue(27), 0.75f},         {HeadValue(45), 2.0f},
        {HeadValue(55), 1},              {LayerValue(1, 109), 1.0f},     {LayerValue(2, 10), 1},
        {LayerValue(2, 109), 2.0f},      {LayerValue(2, 110), 0.25f},    {LayerValue(1, 157), 0.5f},
        {LayerValue(2, 105), 2},         {TailValue(62), 3},             {TailValue(63), 1},
        {TailValue(64), 0},              {TailValue(65), 1},             {TailValue(72), 0.25f},
        {TailValue(78), 0.125f},         {TailValue(79), 0.5f},
    };
    for (const auto& c : items) EXPECT_EQ(values[c.value].number, c.expected) << "value " << c.value;

    // The expected second step depends on whether the stream is new enough to hold the step scale:
    // 4 if it was stored, or the default of 1 if not.
    const float step2At85 = vaporel::ScaledBumpStep(2, 8.5f, 4.0f, 0.3f);
    const float step2Unscaled = vaporel::ScaledBumpStep(2, 8.5f, 1.0f, 0.3f);
    const struct {
        // Each row is the newest state a version can hold, and fields past its last item keep
        // their defaults. Strengths up to 123172 are multiplied by -200, so 2 reads as -400. In
        // 123173 and 123174 only the sign turns, and from 123175 on they stay as stored. The mask
        // values turn sign up to 123174. Steps are recomputed until 123178 stores them: layer 1
        // gives 0.45, or 0.9 once its scale of 2 is read.
        int32_t version;
        int lastItem;  // 1: the version alone
        float bumpStrength1, bumpStrength2, mask1, mask3, scale1, host1112, bumpStep1, bumpStep2;
        int32_t wrapMode, dialogOption, spare;
    } cases[] = {
        // Nothing but the version: the defaults, with the old versions' conversions.
        {123171, 1, -200.0f, -200.0f, -0.0f, -0.0f, 1.0f, 1.0f, 0.45f, 0.45f, 0, 1, 7},
        {123172, 61, -200.0f, -400.0f, -0.5f, -4.0f, 1.0f, 1.0f, 0.45f, step2Unscaled, 0, 1, 7},
        {123173, 63, -1.0f, -2.0f, -0.5f, -4.0f, 1.0f, 1.0f, 0.45f, step2Unscaled, 3, 1, 7},
        {123174, 65, -1.0f, -2.0f, -0.5f, -4.0f, 1.0f, 1.0f, 0.45f, step2Unscaled, 3, 0, 0},
        {123175, 67, 1.0f, 2.0f, 0.5f, 4.0f, 2.0f, 1.0f, 0.9f, step2At85, 3, 0, 0},
        {123176, 77, 1.0f, 2.0f, 0.5f, 4.0f, 2.0f, 0.25f, 0.9f, step2At85, 3, 0, 0},
        {123178, 79, 1.0f, 2.0f, 0.5f, 4.0f, 2.0f, 0.25f, 0.125f, 0.5f, 3, 0, 0},
    };
    for (const auto& c : cases) {
        // Item 61 is the second layer block, which spans many values, so its end is found as the
        // value just before item 62.
        const std::size_t last = c.lastItem == 1 ? 0 : c.lastItem == 61 ? TailValue(62) - 1 : TailValue(c.lastItem);
        const std::vector<uint8_t> stream = testing_support::StreamUpTo(full, values[last], c.version);
        ShaderInstanceData& block = NewInstance();
        // A marker that shows whether reading touches this field: it survives up to 123173 and is
        // 0 from 123174 on.
        SettingsOf(block).quorinSpare1 = 7;
        ASSERT_EQ(Read(block, stream), 1) << c.version;
        const ZorpaSettings& s = SettingsOf(block);
        EXPECT_EQ(s.version, c.version);
        EXPECT_FLOAT_EQ(s.layer1.bumpStrength, c.bumpStrength1) << c.version;
        EXPECT_FLOAT_EQ(s.layer2.bumpStrength, c.bumpStrength2) << c.version;
        EXPECT_EQ(s.maskLayerParam1Layer1, c.mask1) << c.version;
        EXPECT_EQ(s.maskLayerParam3Layer2, c.mask3) << c.version;
        EXPECT_EQ(s.bumpStepScale1, c.scale1) << c.version;
        EXPECT_EQ(s.hostReal1112, c.host1112) << c.version;
        EXPECT_FLOAT_EQ(s.bumpStep1, c.bumpStep1) << c.version;
        EXPECT_FLOAT_EQ(s.bumpStep2, c.bumpStep2) << c.version;
        EXPECT_EQ(s.quorinWrapMode, c.wrapMode) << c.version;
        EXPECT_EQ(s.dialogOption, c.dialogOption) << c.version;
        EXPECT_EQ(s.quorinSpare1, c.spare) << c.version;
        // The stream says 1 from item 65 on, yet the record must say 0, so the flag follows the
        // channel that was read and not the stored number.
        EXPECT_EQ(s.quorinHasShader, 0) << "the stored channel holds nothing";
        // The source held 1, so this field does not come back from the stream in any version.
        EXPECT_EQ(s.uiSection2, 41031) << c.version;
        // The oldest case ends after the version number, so these edited values can be expected
        // only from the next version on.
        if (c.version >= 123172) {
            EXPECT_EQ(s.quorinPlacement.offset.x, 0.75f);
            EXPECT_EQ(s.quorinScale.x, 2.0f);
            EXPECT_EQ(s.layer2.bumpExtra, 0.25f);
            EXPECT_EQ(s.layer2.alphaOn, 1);
            EXPECT_EQ(s.layer1.alphaAmount, 0.5f);
        }
    }

    // A fresh record read back compares equal; a channel holding a shader is told it was loaded.
    ShaderInstanceData& fresh = NewInstance();
    hvx7::BaseContainer colour;
    colour.WriteVector(1000, {1.0f, 0.0f, 0.0f});
    hvx7::BaseChannel::WriteData(SettingsOf(fresh).quorinChannel, colour);
    ShaderInstanceData& reread = NewInstance();
    SettingsOf(reread).quorinSpare1 = 7;
    ASSERT_EQ(Read(reread, Written(fresh)), 1);
    const ZorpaSettings& back = SettingsOf(reread);
    // The flag was still unset when the stream was written, so this 1 comes from finding data in
    // the channel.
    EXPECT_EQ(back.quorinHasShader, 1);
    EXPECT_EQ(back.quorinSpare1, 7);
    EXPECT_EQ(back.quorinChannel->notified, (std::vector<int32_t>{1009532}));
    // Reading set this flag in the new record, and the comparison looks at it, so the source needs
    // the same value before the two can be equal.
    SettingsOf(fresh).quorinHasShader = 1;
    EXPECT_EQ(zorpa::CompareSettings(&fresh, &reread), 1);

    // A cut stream reads nothing: the answer is an error and the record keeps its valid values.
    for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{27}, LayerValue(1, 110),
                                    LayerValue(2, 1), TailValue(63), values.size() - 1}) {
        ShaderInstanceData& block = NewInstance();
        const ZorpaSettings before = Snapshot(SettingsOf(block));
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(values[count - 1].end));
        EXPECT_EQ(Read(block, cut), 0) << count;
        EXPECT_TRUE(SameBytes(SettingsOf(block), before)) << count;
    }
    ShaderInstanceData empty{};
    EXPECT_EQ(Read(empty, full), 0);
    EXPECT_EQ(testing_support::WrittenStream(&zorpa::WriteSettings, empty, 0).size(), 0u);
}

}  // namespace
