/*
 * Follows a settings record through its life outside a render: allocation with defaults,
 * registration of the callbacks, copying, comparing, writing to a stream, reading back and
 * freeing. The record hangs on a ShaderInstanceData block, and layer 1 holds the one environment
 * channel that goes with it. CompareSettings answers 1 for equal and 0 for different or missing
 * records, while the other calls answer 0 on failure. The stream tests write one full stream,
 * decode it into single values and cut it at chosen items to imitate shorter, earlier formats.
 */
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FENDO_Main.h"
#include "FENDO_Render.h"
#include "FENDO_Stored.h"
#include "shader_NoiseTypes.h"
#include "fendo_fixture.h"
#include "parameter_container.h"
#include "stored_stream.h"

namespace {

using testing_support::SameBytes;
using testing_support::Snapshot;
using testing_support::StreamValue;
using vaporel::fendo::FendoLayer;
using vaporel::fendo::FendoSettings;
namespace fendo = vaporel::fendo;

class FendoSettingsTest : public testing_support::FendoTest {
protected:
    static std::vector<uint8_t> Written(ShaderInstanceData& block) {
        return testing_support::WrittenStream(&fendo::WriteSettings, block);
    }
    static int32_t Read(ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
        return testing_support::ReadStream(&fendo::ReadSettings, block, bytes);
    }
};

// The stream value of item n: the two layers' jitter tables (items 151 and 307) hold 128 values each.
std::size_t ValueOfItem(int item) {
    // Items count from 1 and values from 0. Item 151 starts at value 150 and fills 150 to 277, so
    // item 152 is value 278, which is 152 + 126. The second table starts at 433, so item 308 is
    // value 561, which is 308 + 253. The last item, 348, is value 601.
    if (item <= 151) return item - 1;
    if (item <= 307) return item + 126;
    return item + 253;
}

TEST_F(FendoSettingsTest, FreshRecordHoldsBothLayersDefaults) {
    const FendoSettings& s = NewSettings();
    EXPECT_EQ(s.version, 123178);
    EXPECT_EQ(s.layerBlend, 1);
    // Gathered into one array so that a mismatch shows all four pages together.
    const int32_t pages[] = {s.selectedPage, s.reflectionPage, s.noisePage, s.environmentPage};
    EXPECT_EQ(std::vector<int32_t>(std::begin(pages), std::end(pages)),
              (std::vector<int32_t>{42027, 42097, 42152, 42115}));
    EXPECT_EQ(s.blendBandDistortion, 0.8f);
    EXPECT_EQ(s.blendNoiseScale2, 0.5f);
    EXPECT_EQ(s.blendBandContrast, 0.4f);
    for (const FendoLayer* l : {&s.layer1, &s.layer2}) {
        const int32_t switches[] = {l->diffuseOn,    l->specular1On, l->specular2On,  l->specular3On, l->reflectionOn,
                                    l->environmentOn, l->bumpOn,     l->edgeColourOn, l->anisotropyOn};
        EXPECT_EQ(std::vector<int32_t>(std::begin(switches), std::end(switches)),
                  (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 1, 0, 0}));
        EXPECT_EQ(l->diffuseWeightedColour.x, 0.0f) << "until a render";
        EXPECT_FLOAT_EQ(l->orenNayarA, 0.62406015f);
        // The derived values are already filled in at allocation, by the same rules as before a
        // render: 400 is 2 / 0.005 and the environment step 0.2222 is 2 / 9.
        EXPECT_FLOAT_EQ(l->specular1Exponent, 400.0f);
        EXPECT_FLOAT_EQ(l->specular2Exponent, 40.0f);
        EXPECT_FLOAT_EQ(l->environmentSampleStep, 0.22222222f);
        EXPECT_FLOAT_EQ(l->reflectionSampleStep, 0.6666667f);
        EXPECT_EQ(l->environmentFacingWeighted.x, 1.0f) << "colour x brightness, without the amount";
        EXPECT_FLOAT_EQ(l->environmentJitterTable[0], -0.10866674f);
        // The jitter stays within half a sample step to either side: the step is 2 / 9, so the
        // entries run from -1/9 up to, but not including, 1/9.
        for (const float entry : l->environmentJitterTable) {
            EXPECT_GE(entry, -1.0f / 9.0f);
            EXPECT_LT(entry, 1.0f / 9.0f);
        }
    }
    EXPECT_FLOAT_EQ(s.layer1.specular3Exponent, 2.6666667f);
    EXPECT_FLOAT_EQ(s.layer2.specular3Exponent, 2.3529412f);
    EXPECT_FLOAT_EQ(s.layer1.reflectionEdgeWeighted.x, 0.6f);
    EXPECT_FLOAT_EQ(s.layer2.reflectionEdgeWeighted.x, 0.75f);
    EXPECT_FLOAT_EQ(s.layer1.reflectionFacingWeighted.x, 0.16f);
    EXPECT_EQ(s.layer2.diffuseColour.x, 0.25f);
    EXPECT_EQ(s.layer2.diffuseColour.z, 0.05f);
    EXPECT_EQ(s.layer2.diffuseAmount, 1.1f);
    EXPECT_EQ(s.layer1.bumpScale, 200.0f);
    EXPECT_EQ(s.layer2.bumpScale, 1000.0f);
    // Both layers have bumpOn set, so the switch alone does not decide whether the bump is active.
    EXPECT_EQ(s.layer1.bumpActive, 0);
    EXPECT_EQ(s.layer2.bumpActive, 1);
    EXPECT_EQ(s.layer2.specular2WeightedColour.z, 0.5f);
    EXPECT_EQ(s.layer2.specular3SecondColour.z, 1.0f);
    EXPECT_EQ(s.layer1.specular1CurvedSize, s.layer2.specular1CurvedSize);
    EXPECT_GT(s.layer1.specular1CurvedSize, 0.0f);
    // One channel serves both layers and belongs to layer 1; layer 2's pointer stays null.
    EXPECT_EQ(s.layer1.environmentChannel != nullptr, true);
    EXPECT_EQ(s.layer2.environmentChannel, nullptr);
}

TEST_F(FendoSettingsTest, RegistersItsCallbacks) {
    ASSERT_NE(fendo::RegisterFendoShader(), 0);
    const halvex::RegisteredPlugin& taken = *Registered()[0];
    EXPECT_EQ(taken.handle.kind, 3);
    EXPECT_EQ(taken.handle.id, 1001261);
    EXPECT_EQ(taken.name, "Quillfen FENDO");
    const vaporel::ShaderCallbackTable& slots = taken.shader;
    EXPECT_EQ(slots.GetShaderFlags(), 0x221203B);
    EXPECT_EQ(slots.AllocSettings, &fendo::AllocSettings);
    EXPECT_EQ(slots.CompareSettings, &fendo::CompareSettings);
    EXPECT_EQ(slots.WriteSettings, &fendo::WriteSettings);
    EXPECT_EQ(slots.InitRender, &fendo::InitRender);
    EXPECT_EQ(slots.PrepareSample, nullptr) << "FENDO has no sample preparation";
    EXPECT_EQ(slots.EvaluateTransparency, nullptr);

    ShaderInstanceData empty{};
    // The second block has no record, and the editor colour must be white for it as well.
    for (ShaderInstanceData* block : {&NewInstance(), &empty}) {
        halvex::v7::EditorColor colour{};
        // Filling the struct with 0xff first means that the white and the zero words must really
        // be written and cannot be left over from the initialisation.
        std::memset(&colour, 0xff, sizeof colour);
        slots.GetEditorColor(block, &colour);
        EXPECT_EQ(colour.color.x, 1.0f);
        EXPECT_EQ(colour.color.z, 1.0f);
        for (const int32_t word : colour.zeroWords) EXPECT_EQ(word, 0);
    }
}

TEST_F(FendoSettingsTest, AllocationFailuresAndFree) {
    ShaderInstanceData block{};
    // The record is the first allocation and the channel the second. Failing the first leaves
    // nothing behind; failing the second leaves a record without a channel, which FreeSettings
    // must accept.
    host().FailNthAllocation(1);
    EXPECT_EQ(fendo::AllocSettings(&block), 0);
    EXPECT_EQ(block.settings, nullptr);

    host().FailNthAllocation(2);
    EXPECT_EQ(fendo::AllocSettings(&block), 0) << "no channel";
    ASSERT_NE(block.settings, nullptr) << "the record stays for slot 2";
    EXPECT_EQ(SettingsOf(block).layer1.environmentChannel, nullptr);
    fendo::FreeSettings(&block);
    EXPECT_EQ(block.settings, nullptr);
}

// Each case changes one field of the source: a copy takes it or not, and the records then compare
// unequal or not.
TEST_F(FendoSettingsTest, CopyAndCompareTakeTheirFields) {
    using Change = void (*)(FendoSettings&);
    // The rows form three groups: fields that are copied and compared, fields that are copied but
    // ignored by the comparison, and fields that are neither. No row is compared without being
    // copied. The two layers are not treated alike: layer 1's environment step counts in the
    // comparison, layer 2's reflection step does not.
    const struct {
        const char* name;
        Change change;
        bool copied, compared;
    } cases[] = {
        {"selectedPage", [](FendoSettings& s) { s.selectedPage = 1; }, true, true},
        {"layer1On", [](FendoSettings& s) { s.layer1On = 0; }, true, true},
        {"bumpStepScale2", [](FendoSettings& s) { s.bumpStepScale2 = 3.0f; }, true, true},
        {"blendMixContrast", [](FendoSettings& s) { s.blendMixContrast = 0.5f; }, true, true},
        {"materialValue1111", [](FendoSettings& s) { s.materialValue1111 = 7; }, true, true},
        {"layer 2 specular3EdgeRamp", [](FendoSettings& s) { s.layer2.specular3EdgeRamp = 0; }, true, true},
        {"layer 2 anisotropyNoiseLobe3", [](FendoSettings& s) { s.layer2.anisotropyNoiseLobe3 = 1; }, true, true},
        {"layer 1 environmentSampleStep", [](FendoSettings& s) { s.layer1.environmentSampleStep = 0.5f; }, true, true},
        {"bumpStep1", [](FendoSettings& s) { s.bumpStep1 = 0.5f; }, true, false},
        {"previewActive", [](FendoSettings& s) { s.previewActive = 1; }, true, false},
        {"layer 2 reflectionSampleStep", [](FendoSettings& s) { s.layer2.reflectionSampleStep = 0.5f; }, true, false},
        {"layer 1 jitter table", [](FendoSettings& s) { s.layer1.environmentJitterTable[5] = 9.0f; }, true, false},
        {"layer2AlphaOn", [](FendoSettings& s) { s.layer2AlphaOn = 1; }, false, false},
        {"version", [](FendoSettings& s) { s.version = 123174; }, false, false},
        {"changeTime", [](FendoSettings& s) { s.changeTime = 5; }, false, false},
        {"editedMaterial",
         [](FendoSettings& s) { s.editedMaterial = reinterpret_cast<halvex::v7::ElementObject*>(&s); }, false, false},
        {"diffuseWeightedColour", [](FendoSettings& s) { s.layer2.diffuseWeightedColour = {1, 1, 1}; }, false, false},
        {"reflectionRuntime", [](FendoSettings& s) { s.layer1.reflectionRuntime = 1.0f; }, false, false},
        {"anisotropyRuntime", [](FendoSettings& s) { s.layer2.anisotropyRuntime = 1; }, false, false},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& source = NewInstance();
        c.change(SettingsOf(source));
        ShaderInstanceData& destination = NewInstance();
        // This has to run before the copy, which would remove the difference it looks for.
        EXPECT_EQ(fendo::CompareSettings(&source, &destination), c.compared ? 0 : 1) << c.name;
        ASSERT_EQ(fendo::CopySettings(&source, &destination), 1) << c.name;
        // The destination began with defaults, so the expected result is a default record plus the
        // change, if that field is copied.
        FendoSettings expected = Snapshot(NewSettings());
        if (c.copied) c.change(expected);
        FendoSettings copied = Snapshot(SettingsOf(destination));
        // The copy owns a clone of the channel, so the two pointers differ by design. They are
        // cleared in the snapshots only; the real records keep theirs.
        copied.layer1.environmentChannel = expected.layer1.environmentChannel = nullptr;
        EXPECT_TRUE(SameBytes(copied, expected)) << c.name;
    }

    // Without a channel to clone the destination stays as it was.
    ShaderInstanceData& source = NewInstance();
    ShaderInstanceData& destination = NewInstance();
    FendoSettings& from = SettingsOf(source);
    // A second difference beside the missing channel: if the copy took any fields before noticing
    // the failure, layerBlend would show it.
    from.layerBlend = 0;
    halvex::v7::ChannelObject* channel = from.layer1.environmentChannel;
    from.layer1.environmentChannel = nullptr;
    const FendoSettings before = Snapshot(SettingsOf(destination));
    EXPECT_EQ(fendo::CopySettings(&source, &destination), 0);
    EXPECT_TRUE(SameBytes(SettingsOf(destination), before));
    ASSERT_EQ(edition().Messages().size(), 1u);
    EXPECT_EQ(edition().Messages()[0].text, u"No Environment Base Channel");
    // The channel goes back into the record that owns it before the remaining checks.
    from.layer1.environmentChannel = channel;
    ShaderInstanceData empty{};
    EXPECT_EQ(fendo::CopySettings(&empty, &destination), 0);
    // A missing record counts as different, hence 0.
    EXPECT_EQ(fendo::CompareSettings(&source, &empty), 0);
}

TEST_F(FendoSettingsTest, StoredStreamAndItsVersions) {
    ShaderInstanceData& source = NewInstance();
    FendoSettings& written = SettingsOf(source);
    // The writer ignores this number and stores the current one, 123178, as item 1 below confirms.
    written.version = 123170;
    written.selectedPage = 1;
    written.layer1.bumpStrength = 1.0f;
    written.layer2.bumpStrength = 2.0f;
    written.layer2AlphaOn = 1;
    written.bumpStepScale1 = 2.0f;
    written.bumpStepScale2 = 4.0f;
    written.materialValue1112 = 0.25f;
    written.bumpStep1 = 0.125f;
    written.bumpStep2 = 0.5f;
    // Layer 2 gets another noise type and detail than the defaults, so its computed bump step
    // differs from layer 1's.
    written.layer2.bumpNoiseType = 2;
    written.layer2.bumpNoiseDetail = 8.5f;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);
    ASSERT_EQ(values.size(), 602u) << "601 typed values and the channel";
    const std::string specular = "lvrvrrrrvrrrlrrrrl";
    // The values of one layer: 144 single ones and the jitter table's 128 make 272. Both layers
    // use the same sequence.
    const std::string body = "vrlrrrrrrlrr" + specular + specular + specular + "vrrvvrrvr" + "rlrrllrrlll" +
                             "lvrrvrrr" + "llrrrrvrrllrrlrrl" + "vrvlrrrrvrvrrlrlrr" + std::string(128, 'r') + "ll" +
                             "lrrrlrrrrllll";
    ASSERT_EQ(body.size(), 272u);
    // The channel stands between the two layer bodies, directly after layer 1. The tail grew in
    // steps: two bump step scales, then ten material values, then the two bump steps themselves.
    EXPECT_EQ(testing_support::StreamKinds(values), std::string(12, 'l') + std::string(9, 'l') + body + "C" +
                                                        std::string(10, 'l') + body + "l" + "lrrrrrlrrrr" + "rr" +
                                                        "bbbbrrrrrl" + "rr");
    // Items 120 and 276 are the bump strengths of layers 1 and 2, 335 is the first step scale, and
    // 347 and 348 are the stored bump steps.
    const struct {
        int item;
        double value;
    } items[] = {{1, 123178}, {9, 1}, {120, 1.0f}, {177, 1}, {276, 2.0f}, {324, 2}, {328, 0.8f}, {332, 0.5f},
                 {335, 2.0f}, {341, 0.25f}, {347, 0.125f}, {348, 0.5f}};
    for (const auto& c : items) EXPECT_EQ(values[ValueOfItem(c.item)].number, c.value) << "item " << c.item;

    const float step2At85 = vaporel::ScaledBumpStep(2, 8.5f, 4.0f, 0.3f);
    // Each row ends at the last item its format knows; later fields keep their defaults. Up to
    // 123174 the strengths are converted, so the stored 1 and 2 become -200 and -400; from 123175
    // they are taken as they are. Before 123178 the bump steps are computed from type, detail and
    // scale, for example 0.45 * 2 = 0.9 for layer 1; at 123178 the stored 0.125 and 0.5 are used.
    const struct {
        int32_t version;
        int lastItem;
        float bumpStrength1, bumpStrength2, scale1, materialValue1112, bumpStep1, bumpStep2;
        int32_t alphaOn;
    } cases[] = {
        // Nothing but the version: the defaults, negated strengths, the steps of type 1 at detail 1.
        {123173, 1, -200.0f, -200.0f, 1.0f, 1.0f, 0.45f, 0.45f, 0},
        {123174, 334, -200.0f, -400.0f, 1.0f, 1.0f, 0.45f, vaporel::ScaledBumpStep(2, 8.5f, 1.0f, 0.3f), 1},
        {123175, 336, 1.0f, 2.0f, 2.0f, 1.0f, 0.9f, step2At85, 1},
        {123176, 346, 1.0f, 2.0f, 2.0f, 0.25f, 0.9f, step2At85, 1},
        {123178, 348, 1.0f, 2.0f, 2.0f, 0.25f, 0.125f, 0.5f, 1},
    };
    for (const auto& c : cases) {
        // The cut falls on the value just before the next item's first one, which also works where
        // an item holds 128 values. For item 348 this is value 602 - 1 = 601, the last of the
        // stream.
        const std::vector<uint8_t> stream =
            testing_support::StreamUpTo(full, values[ValueOfItem(c.lastItem + 1) - 1], c.version);
        ShaderInstanceData& block = NewInstance();
        ASSERT_EQ(Read(block, stream), 1) << c.version;
        const FendoSettings& s = SettingsOf(block);
        EXPECT_EQ(s.version, c.version);
        EXPECT_FLOAT_EQ(s.layer1.bumpStrength, c.bumpStrength1) << c.version;
        EXPECT_FLOAT_EQ(s.layer2.bumpStrength, c.bumpStrength2) << c.version;
        EXPECT_EQ(s.bumpStepScale1, c.scale1) << c.version;
        EXPECT_EQ(s.materialValue1112, c.materialValue1112) << c.version;
        EXPECT_FLOAT_EQ(s.bumpStep1, c.bumpStep1) << c.version;
        EXPECT_FLOAT_EQ(s.bumpStep2, c.bumpStep2) << c.version;
        EXPECT_EQ(s.layer2AlphaOn, c.alphaOn) << c.version;
        // The stored page, 1, is never restored. From 123174 on, reading sets the page to 42029;
        // the shortest stream leaves the default 42027.
        EXPECT_EQ(s.selectedPage, c.version < 123174 ? 42027 : 42029) << c.version;
    }

    // A fresh record read back differs only in its reset pages.
    ShaderInstanceData& fresh = NewInstance();
    ShaderInstanceData& reread = NewInstance();
    ASSERT_EQ(Read(reread, Written(fresh)), 1);
    const FendoSettings& back = SettingsOf(reread);
    const int32_t pages[] = {back.selectedPage, back.reflectionPage, back.noisePage, back.environmentPage};
    EXPECT_EQ(std::vector<int32_t>(std::begin(pages), std::end(pages)),
              (std::vector<int32_t>{42029, 42097, 42152, 42116}));
    EXPECT_EQ(fendo::CompareSettings(&fresh, &reread), 0);
    // Only the selected page and the environment page were moved by reading. Setting these two
    // back makes the records equal, which shows that nothing else changed.
    SettingsOf(reread).selectedPage = 42027;
    SettingsOf(reread).environmentPage = 42115;
    EXPECT_EQ(fendo::CompareSettings(&fresh, &reread), 1);

    // A cut stream reads nothing: the answer is an error and the record keeps its valid values.
    for (const std::size_t count : {std::size_t{1}, std::size_t{12}, ValueOfItem(167), std::size_t{500},
                                    values.size() - 1}) {
        ShaderInstanceData& block = NewInstance();
        const FendoSettings before = Snapshot(SettingsOf(block));
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(values[count - 1].end));
        EXPECT_EQ(Read(block, cut), 0) << count;
        EXPECT_TRUE(SameBytes(SettingsOf(block), before)) << count;
    }
    ShaderInstanceData empty{};
    EXPECT_EQ(Read(empty, full), 0);
}

}  // namespace
