/*
 * Checks the life of a GRUVA settings record outside the dialog: its defaults, its registration,
 * copying and comparing, the stored stream and the parameter messages. Records are mostly compared
 * byte by byte with a snapshot, so a change to a field that a test does not name shows up too. The
 * stream test writes one record, decodes it into values and cuts it back to what older versions
 * held, then reads each piece into a fresh record. The message test sends containers to the record
 * and reads them back by id.
 */
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GRUVA_Main.h"
#include "GRUVA_Parameters.h"
#include "GRUVA_Stored.h"
#include "gruva_fixture.h"
#include "parameter_container.h"
#include "stored_stream.h"

namespace {

using hvx7::BaseContainer;
using testing_support::ContainerValues;
using testing_support::SameBytes;
using testing_support::Snapshot;
using testing_support::StreamValue;
using vaporel::Vector;
using vaporel::gruva::GruvaSettings;
namespace gruva = vaporel::gruva;

// Ties the shared stream helpers to GRUVA's own callbacks. Written checks the writer's answer
// itself, while Read and Send hand the answer back, because some tests expect a failure.
class GruvaSettingsTest : public testing_support::GruvaTest {
protected:
    static std::vector<uint8_t> Written(ShaderInstanceData& block, int32_t expectedAnswer = 1) {
        return testing_support::WrittenStream(&gruva::WriteSettings, block, expectedAnswer);
    }
    static int32_t Read(ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
        return testing_support::ReadStream(&gruva::ReadSettings, block, bytes);
    }
    // The container is const here, yet messages 112001 and 112003 fill the contents behind its
    // handle.
    static int32_t Send(ShaderInstanceData& block, int32_t message, const BaseContainer& container) {
        return gruva::HandleSettingsMessage(&block, message, container.Handle());
    }
};

// The stream value of item n: the jitter tables (items 95 and 149) hold 128 values each.
std::size_t ValueOfItem(int item) {
    // Items count from 1 and values from 0. Each table takes 127 values more than an ordinary
    // item, so item 95 starts at value 94, item 96 is value 222, item 149 starts at 275 and item
    // 150 is 403. A new array in the stream needs another step here.
    if (item <= 95) return item - 1;
    if (item <= 149) return item + 126;
    return item + 253;
}

TEST_F(GruvaSettingsTest, FreshRecordHoldsItsDefaults) {
    const GruvaSettings& s = NewSettings();
    // A fresh record carries the newest stream version, the one the last case of the stream test
    // reads.
    EXPECT_EQ(s.version, 123176);
    const int32_t switches[] = {s.diffuseEnabled,   s.specular1Enabled,  s.specular2Enabled,
                                s.specular3Enabled, s.reflectionEnabled, s.environmentEnabled,
                                s.noiseEnabled,     s.ambientEnabled,    s.anisotropyEnabled};
    EXPECT_EQ(std::vector<int32_t>(std::begin(switches), std::end(switches)),
              (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0}));
    const int32_t pages[] = {s.selectedPage, s.reflectionPage, s.noisePage, s.environmentPage};
    EXPECT_EQ(std::vector<int32_t>(std::begin(pages), std::end(pages)),
              (std::vector<int32_t>{40010, 40079, 40134, 40097}));
    EXPECT_EQ(s.diffuseColor.y, 0.01f);
    EXPECT_EQ(s.noiseScale, 5.0f);
    EXPECT_EQ(s.bumpStrength, 200.0f);
    EXPECT_EQ(s.anisotropyRoughnessU, 10.0f);
    EXPECT_EQ(s.specular3Widened, 0);
    // This is 2 / 0.85, the same inverse relation by which the dialog turns 75 % into 2.6667.
    EXPECT_FLOAT_EQ(s.specular3Exponent, 2.352941f);
    // These are the Oren-Nayar terms for a squared roughness of 1: A = 1 - 0.5 x 1 / 1.33 and B =
    // 0.45 x 1 / 1.09.
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarA, 0.62406015f);
    EXPECT_FLOAT_EQ(s.diffuseOrenNayarB, 0.41284403f);
    // The scaled colours do not start alike: this one already carries a factor, the environment's
    // is 1 and the diffuse one is 0. Code that reads them before a render gets these values.
    EXPECT_FLOAT_EQ(s.reflectionEdgeColorScaled.x, 0.6f);
    EXPECT_EQ(s.environmentColorScaled.x, 1.0f) << "the plain colour until a render";
    EXPECT_EQ(s.diffuseColorScaled.x, 0.0f);
    // Both tables come from the same jitter, the environment's at a third of the size. The first
    // entry is pinned below, so the sequence has to be the same in each run.
    for (int k = 0; k < vaporel::kJitterTableSize; ++k) {
        EXPECT_NEAR(s.environmentJitterTable[k], s.reflectionJitterTable[k] / 3.0f, 1e-7) << k;
    }
    EXPECT_FLOAT_EQ(s.reflectionJitterTable[0], -0.32600024f);
}

TEST_F(GruvaSettingsTest, RegistersUnderItsIdAndName) {
    ASSERT_NE(gruva::RegisterGruvaShader(), 0);
    // Takes the first registered plugin, which relies on nothing else having been registered
    // before this test.
    const halvex::RegisteredPlugin& taken = *Registered()[0];
    EXPECT_EQ(taken.handle.kind, 3);
    EXPECT_EQ(taken.handle.id, 1000129);
    EXPECT_EQ(taken.name, "Quillfen GRUVA");
    const vaporel::ShaderCallbackTable& slots = taken.shader;
    EXPECT_EQ(slots.GetShaderFlags(), 0x2212033);
    EXPECT_EQ(slots.AllocSettings, &gruva::AllocSettings);
    EXPECT_EQ(slots.CopySettings, &gruva::CopySettings);
    EXPECT_EQ(slots.ReadSettings, &gruva::ReadSettings);
    EXPECT_EQ(slots.HandleSettingsMessage, &gruva::HandleSettingsMessage);
    EXPECT_EQ(slots.EvaluateTransparency, nullptr) << "GRUVA has no transparency";

    ShaderInstanceData empty{};
    // The second instance has no record, and the callback must give it the same colour without
    // reading settings.
    for (ShaderInstanceData* block : {&NewInstance(), &empty}) {
        halvex::v7::EditorColor colour{};
        // Filled with ones beforehand, so the zero words pass just when the callback really writes
        // them.
        std::memset(&colour, 0xff, sizeof colour);
        slots.GetEditorColor(block, &colour);
        EXPECT_EQ(colour.color.x, 1.0f);
        EXPECT_EQ(colour.color.y, 0.01f);
        for (const int32_t word : colour.zeroWords) EXPECT_EQ(word, 0);
    }
}

// Each case changes one field of the source: a copy takes it or not, and the records then compare
// unequal or not.
TEST_F(GruvaSettingsTest, CopyAndCompareTakeTheirFields) {
    using Change = void (*)(GruvaSettings&);
    // The fields fall into three groups: copied and compared, copied but not compared, and
    // neither. Similar fields can differ: the noise and environment pages count in a comparison
    // and the reflection page does not, and the same holds for the environment and reflection
    // sample steps. Put a new field into a group on purpose, as its neighbours do not settle it.
    const struct {
        const char* name;
        Change change;
        bool copied, compared;
    } cases[] = {
        {"noisePage", [](GruvaSettings& s) { s.noisePage = 40135; }, true, true},
        {"environmentPage", [](GruvaSettings& s) { s.environmentPage = 40098; }, true, true},
        {"dialogCheck", [](GruvaSettings& s) { s.dialogCheck = 0; }, true, true},
        {"specular2HasEdge", [](GruvaSettings& s) { s.specular2HasEdge = 0; }, true, true},
        {"environmentSampleStep", [](GruvaSettings& s) { s.environmentSampleStep = 0.5f; }, true, true},
        {"previewActive", [](GruvaSettings& s) { s.previewActive = 1; }, true, false},
        {"reflectionPage", [](GruvaSettings& s) { s.reflectionPage = 40080; }, true, false},
        {"reflectionSampleStep", [](GruvaSettings& s) { s.reflectionSampleStep = 0.5f; }, true, false},
        {"environmentJitterTable", [](GruvaSettings& s) { s.environmentJitterTable[3] = 9.0f; }, true, false},
        {"bumpSampleStep", [](GruvaSettings& s) { s.bumpSampleStep = 0.5f; }, true, false},
        {"version", [](GruvaSettings& s) { s.version = 123170; }, false, false},
        {"changeTime", [](GruvaSettings& s) { s.changeTime = 5; }, false, false},
        {"diffuseColorScaled",
         [](GruvaSettings& s) {
             s.diffuseColorScaled = {1, 1, 1};
         },
         false, false},
        {"reflectionSpare", [](GruvaSettings& s) { s.reflectionSpare = 1.0f; }, false, false},
        {"anisotropySpare", [](GruvaSettings& s) { s.anisotropySpare = 1; }, false, false},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& source = NewInstance();
        c.change(SettingsOf(source));
        ShaderInstanceData& destination = NewInstance();
        // Compared before the copy, while the changed field is still the one difference between
        // the two records.
        EXPECT_EQ(gruva::CompareSettings(&source, &destination), c.compared ? 0 : 1) << c.name;
        ASSERT_EQ(gruva::CopySettings(&source, &destination), 1) << c.name;
        // The destination started with defaults, so a field that is not copied must still hold its
        // default. For the version this means that the destination keeps its own.
        GruvaSettings expected = Snapshot(NewSettings());
        if (c.copied) c.change(expected);
        GruvaSettings copied = Snapshot(SettingsOf(destination));
        // The channel pointer can differ from record to record, so it is cleared on both sides and
        // the byte comparison covers the rest.
        copied.environmentChannel = expected.environmentChannel = nullptr;
        EXPECT_TRUE(SameBytes(copied, expected)) << c.name;
    }
}

TEST_F(GruvaSettingsTest, StoredStreamAndItsVersions) {
    ShaderInstanceData& source = NewInstance();
    GruvaSettings& written = SettingsOf(source);
    // An old version put in on purpose: item 1 below is still 123176, so the writer stamps the
    // current version and ignores the field.
    written.version = 123170;
    written.bumpStrength = 0.4f;
    written.reflectionPage = 40080;
    written.dialogCheck = 0;
    written.bumpSampleStepScale = 2.0f;
    written.materialValue1112 = 0.25f;
    written.bumpSampleStep = 0.125f;
    written.noiseType = 2;
    written.noiseDetail = 8.5f;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);
    ASSERT_EQ(values.size(), 432u) << "431 typed values and the channel";
    const std::string specularLayer = "lvrvrrrrvrrrlrrrrl";
    // The order of types is the file format, so a moved or retyped field breaks this string. The
    // three specular layers share one layout of 18 values, and the channel is item 165.
    EXPECT_EQ(testing_support::StreamKinds(values),
              "l" + std::string(13, 'l') + specularLayer + specularLayer + specularLayer + "vrlrrrrrrlrr" +
                  "lvrrvvrrvrrlrr" + std::string(128, 'r') + "llrrlll" + "lvrrvrrr" + "lllrrrrrvrrllrrlrrl" +
                  "lvrvlrrrrvrvrrlrlrr" + std::string(128, 'r') + "ll" + "lrrrlrrrrllll" + "C" + "lr" + "bbbbrrrrrl" +
                  "r");
    // Spot checks that tie item numbers to fields, since the type string alone would miss two
    // swapped fields of the same type.
    const struct {
        int item;
        double value;
    } items[] = {{1, 123176}, {81, 40080}, {92, 4},      {116, 0.4f},  {130, 40097},
                 {166, 0},    {167, 2},    {172, 0.25f}, {178, 0.125f}};
    for (const auto& c : items) EXPECT_EQ(values[ValueOfItem(c.item)].number, c.value) << "item " << c.item;

    // Each row gives the last item its version stored and what the reader makes of it. Fields
    // beyond the last item keep their defaults: the dialog check is read from 123172 on and the
    // step scale from 123173. At 123170 the bump strength is multiplied by 200, so 0.4 becomes 80.
    // Before 123176 the sample step is not stored and is worked out from noise type, detail and
    // scale, which is why scale 2 doubles 0.0125 to 0.025.
    const struct {
        int32_t version;
        int lastItem;
        float bumpStrength;
        int32_t dialogCheck;
        float scale, materialValue1112, bumpSampleStep;
    } cases[] = {
        // Nothing but the version: the defaults, the step of type 1 at detail 1.
        {123169, 1, 200.0f, 1, 1.0f, 1.0f, 0.45f},   {123170, 165, 80.0f, 1, 1.0f, 1.0f, 0.0125f},  // no negation
        {123171, 165, 0.4f, 1, 1.0f, 1.0f, 0.0125f}, {123172, 166, 0.4f, 0, 1.0f, 1.0f, 0.0125f},
        {123173, 167, 0.4f, 0, 2.0f, 1.0f, 0.025f},  {123175, 177, 0.4f, 0, 2.0f, 0.25f, 0.025f},
        {123176, 178, 0.4f, 0, 2.0f, 0.25f, 0.125f},
    };
    for (const auto& c : cases) {
        // The value just before the next item is the last one of this item, which also holds for
        // an item that is a whole table. For item 178 it gives 432 - 1 = 431, the final value.
        const std::vector<uint8_t> stream =
            testing_support::StreamUpTo(full, values[ValueOfItem(c.lastItem + 1) - 1], c.version);
        ShaderInstanceData& block = NewInstance();
        ASSERT_EQ(Read(block, stream), 1) << c.version;
        const GruvaSettings& s = SettingsOf(block);
        EXPECT_EQ(s.version, c.version);
        EXPECT_FLOAT_EQ(s.bumpStrength, c.bumpStrength) << c.version;
        EXPECT_EQ(s.dialogCheck, c.dialogCheck) << c.version;
        EXPECT_EQ(s.bumpSampleStepScale, c.scale) << c.version;
        EXPECT_EQ(s.materialValue1112, c.materialValue1112) << c.version;
        EXPECT_FLOAT_EQ(s.bumpSampleStep, c.bumpSampleStep) << c.version;
        // The pages do not come back as written: the stored 40080 reads as 40079, and the stored
        // 40097 reads as 40098 once the stream reaches that item.
        EXPECT_EQ(s.reflectionPage, 40079) << c.version;
        EXPECT_EQ(s.environmentPage, c.version < 123170 ? 40097 : 40098) << c.version;
    }

    // A fresh record read back differs only in its environment page; a cut stream changes nothing.
    ShaderInstanceData& fresh = NewInstance();
    ShaderInstanceData& reread = NewInstance();
    ASSERT_EQ(Read(reread, Written(fresh)), 1);
    // An answer of 0 means different. Putting the page back by hand then makes the records equal,
    // which proves that no other compared field was lost.
    EXPECT_EQ(gruva::CompareSettings(&fresh, &reread), 0);
    SettingsOf(reread).environmentPage = 40097;
    EXPECT_EQ(gruva::CompareSettings(&fresh, &reread), 1);
    // The cuts keep the version alone, end inside the second table, stop right before the channel
    // and leave out just the last value. All four claim version 123176, so the lone version fails
    // here, although it is a complete stream for 123169.
    for (const std::size_t count : {std::size_t{1}, std::size_t{300}, ValueOfItem(165), std::size_t{431}}) {
        ShaderInstanceData& block = NewInstance();
        const GruvaSettings before = Snapshot(SettingsOf(block));
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(values[count - 1].end));
        EXPECT_EQ(Read(block, cut), 0) << count;
        // The reader must not leave a half-read record behind: after a failure each byte is as it
        // was.
        EXPECT_TRUE(SameBytes(SettingsOf(block), before)) << count;
    }
}

TEST_F(GruvaSettingsTest, ParameterMessages) {
    ShaderInstanceData& block = NewInstance();
    GruvaSettings& s = SettingsOf(block);
    BaseContainer values, kinds;
    ASSERT_EQ(Send(block, 112001, values), 1);
    ASSERT_EQ(Send(block, 112003, kinds), 1);
    ASSERT_EQ(ContainerValues(values).size(), 104u);
    int32_t integerKinds = 0;
    // Both containers must list the same ids in the same order, with kind 1 for an integer and 2
    // for the other values.
    for (std::size_t k = 0; k < ContainerValues(values).size(); ++k) {
        const auto& [id, value] = ContainerValues(values)[k];
        EXPECT_EQ(ContainerValues(kinds)[k].first, id);
        const int32_t kind = kinds.ReadLong(id, 0);
        EXPECT_EQ(kind, testing_support::TypeOf(value) == 'l' ? 1 : 2) << id;
        integerKinds += kind == 1 ? 1 : 0;
    }
    EXPECT_EQ(integerKinds, 25);
    EXPECT_EQ(kinds.ReadLong(1000080, 0), 1) << "reflectionSamples";
    EXPECT_EQ(kinds.ReadLong(1000132, 0), 1) << "environmentSamples";
    EXPECT_EQ(ContainerValues(values)[9].first, 1000059) << "diffuse after the switches";
    EXPECT_EQ(ContainerValues(values)[15].first, 1000011) << "then the specular layers";

    const GruvaSettings before = Snapshot(s);
    BaseContainer step;
    // One known id and two that belong to no parameter. The message still answers 1, and
    // parameters missing from the container keep their values.
    step.WriteReal(1000081, 0.5f);
    step.WriteLong(1000083, 7);
    step.WriteLong(1000200, 7);
    ASSERT_EQ(Send(block, 112000, step), 1);
    GruvaSettings expected = before;
    expected.reflectionSampleStep = 0.5f;
    // The whole record is compared, so this also shows that the message leaves the change mark and
    // the change time alone.
    EXPECT_TRUE(SameBytes(s, expected)) << "the step alone; ids of no parameter pass";

    BaseContainer distinct;
    // With a different value under each id, two ids that share a field would show up in the round
    // trip.
    testing_support::PutDistinctValues(values, distinct);
    ASSERT_EQ(Send(block, 112000, distinct), 1);
    BaseContainer out;
    Send(block, 112001, out);
    EXPECT_TRUE(halvex::v7::SameContents(*out.Handle(), *distinct.Handle()));
    // The round trip cannot see two fields swapped alike in reading and writing, so a few values
    // are also checked in the record itself.
    EXPECT_EQ(s.specular2Anisotropic, 27);
    EXPECT_EQ(s.anisotropySpare, 142);
    EXPECT_EQ(s.reflectionSpare, 87.5f);
    EXPECT_EQ(s.bumpClipHigh, 112.5f);

    ShaderInstanceData empty{};
    // Without a record the message answers 0, even for 112001, which succeeded above with the same
    // kind of container.
    EXPECT_EQ(Send(empty, 112001, out), 0) << "no record";
    EXPECT_EQ(Send(empty, 112004, out), 0);
}

}  // namespace
