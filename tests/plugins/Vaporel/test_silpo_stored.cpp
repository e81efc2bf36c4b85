/*
 * Checks how WriteSettings turns a SILPO record into a stream of typed values and how ReadSettings
 * takes it back. Streams are decoded into a flat list of values, and ValueOfItem translates the
 * numbered items of the format, 1 to 210, into positions in that list. The tests then change, cut
 * or relabel a complete stream to cover older versions and damaged data. Together they fix three
 * rules: the version decides which items are expected, a failed read leaves the record untouched,
 * and order or selection values that name no knot are repaired instead of refused.
 */
#include <cstring>
#include <string>
#include <vector>

#include "SILPO_Stored.h"
#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_channel.h"
#include "parameter_container.h"
#include "silpo_fixture.h"
#include "stored_stream.h"

namespace {

using testing_support::StreamValue;
using vaporel::silpo::SilpoSettings;
namespace silpo = vaporel::silpo;

// The kinds of the stored stream as the format lists them, item by item, for gradients of
// `colorKnots` and `transparencyKnots` knots.
std::string ExpectedKinds(int colorKnots, int transparencyKnots) {
    // One letter stands for one stored value. A specular layer has 18 values, so three of them
    // fill items 17 to 70; a diffuse layer has 12, so the page value and two layers fill items 71
    // to 95.
    const std::string specularLayer = "lvrvrrrrvrrrlrrrrl", diffuseLayer = "vrlrrrrrrlrr";
    // A gradient takes 3 + 4 * knots values: three leading integers, three values for each knot in
    // use, then one order value per knot. That gives 15 values for three knots and 11 for two.
    const auto gradient = [](int knots) {
        std::string kinds = "lll";
        for (int k = 0; k < knots; ++k) kinds += "vrr";
        return kinds + std::string(knots, 'l');
    };
    // The item numbers on the right count a jitter table or a gradient as one item, although it
    // adds many letters. Items have to stay in this order, because a value is found by its
    // position alone.
    return "l"                                                     // 1 version
           + std::string(4, 'l') + std::string(11, 'l')            // 2-5 preview and page, 6-16 switches
           + specularLayer + specularLayer + specularLayer         // 17-70
           + "l" + diffuseLayer + diffuseLayer                     // 71-95
           + "rbrrrrbrrvrv"                                        // 96-107 transparency
           + "lvrrvvrrvrrlrr" + std::string(128, 'r') + "llrrlll"  // 108-129 reflection
           + "lvrrvrrr"                                            // 130-137 ambient
           + "lllrrrrrvrrllrrlrrl"                                 // 138-156 noise
           + "lvrvlrrrrvrvrrlrlrr" + std::string(128, 'r') + "ll"  // 157-178 environment
           + "lrrrlrrrrllll"                                       // 179-191 anisotropy
           + "C" + "lbl"                                           // 192 channel, 193-195
           + gradient(colorKnots) + gradient(transparencyKnots)    // 196, 197
           + "r" + "bbbbrrrrrl" + "l" + "r";                       // 198, 199-208, 209, 210
}

// The stream value of item n for the default gradients (3 and 2 knots): the jitter tables (items
// 122 and 176) hold 128 values, the gradients 15 and 11.
std::size_t ValueOfItem(int item) {
    // Gives the position of an item's first value, counted from 0. Each table adds 127 positions
    // beyond its own item: item 122 starts at 121, item 123 at 249. The colour gradient adds 14
    // more and the transparency gradient 10, so item 198 is at 475. Item 211, one past the last,
    // gives 488, the number of values, which OlderVersionsReadWhatTheyHoldAndConvert uses as an
    // end.
    if (item <= 122) return item - 1;
    if (item <= 176) return item + 126;
    if (item <= 196) return item + 253;
    if (item == 197) return 464;
    return item + 277;
}

class SilpoStoredTest : public testing_support::SilpoTest {
protected:
    // The expected answer is a parameter because writing a block without a record must answer 0.
    static std::vector<uint8_t> Written(ShaderInstanceData& block, int32_t expectedAnswer = 1) {
        return testing_support::WrittenStream(&silpo::WriteSettings, block, expectedAnswer);
    }
    static int32_t Read(ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
        return testing_support::ReadStream(&silpo::ReadSettings, block, bytes);
    }
};

TEST_F(SilpoStoredTest, StreamHoldsTheTypedValuesInOrder) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    // The record's own version is not what gets stored: item 1 below is still expected to be
    // 123175.
    s.version = 123170;
    s.selectedPage = 46011;
    s.specular2Reserved = 0.25f;
    s.diffuse2Amount = 0.75f;
    s.detectExit = 0;
    s.reflectionExtra = 9;
    s.noiseColorStrength = -0.5f;
    s.anisotropyWobbleActive = 1;
    s.extraValue = 4;
    // Written as it stands, although the gradient has only three knots. Making the selection valid
    // is left to the reading side.
    s.angleColorGradient.activeKnot = 52;
    s.materialFlag1109 = 0;
    s.materialValue1111 = 111;
    s.editedGradient = 1;
    s.bumpSampleStep = 0.125f;
    const std::vector<StreamValue> values = testing_support::DecodeStream(Written(block));
    // Fatal, because the lookups by position below mean nothing if the layout differs.
    ASSERT_EQ(testing_support::StreamKinds(values), ExpectedKinds(3, 2));
    // The 210 items give 210 + 2 * 127 + 14 + 10 = 488 values, the two tables and the two
    // gradients each counting as one item before the additions.
    EXPECT_EQ(values.size(), 488u) << "487 typed values and the channel";

    const struct {
        int item;
        double value;
    } cases[] = {
        {1, 123175},  {5, 46011}, {6, 1},      {14, 1},      {17, 1},       {21, 1.25f}, {42, 0.25f},
        {45, 2.0f},   {52, 1},    {71, 46019}, {79, -0.5f},  {91, 0.75f},   {96, 1.0f},  {102, 0},
        {108, 46112}, {119, 4},   {128, 9},    {138, 46167}, {139, 25},     {143, 500},  {148, -0.5f},
        {157, 46130}, {173, 10},  {179, 2},    {191, 1},     {193, 1},      {195, 4},    {198, 1.0f},
        {199, 1},     {201, 0},   {208, 111},  {209, 1},     {210, 0.125f},
    };
    for (const auto& c : cases) EXPECT_EQ(values[ValueOfItem(c.item)].number, c.value) << "item " << c.item;
    // The gradients: count, active knot and mode, the knots in use, then their draw order.
    const double colour[] = {3, 52, 0, 1, 0, 0.5f, 0.53f, 0.3f, 0.5f, 0, 1.0f, 0.5f, 2, 1, 0};
    // Position 449 is item 196 and 464 is item 197. For a vector the number is its x component, so
    // the last colour knot reads 0 although its z is 0.2. The comparison is exact, hence the float
    // suffix on 0.53 and 0.3: as doubles they would differ from the stored floats.
    for (std::size_t k = 0; k < std::size(colour); ++k) EXPECT_EQ(values[449 + k].number, colour[k]) << k;
    const double transparency[] = {2, 0, 1, 1, 0, 0.5f, 0, 1.0f, 0.5f, 1, 0};
    for (std::size_t k = 0; k < std::size(transparency); ++k) {
        EXPECT_EQ(values[464 + k].number, transparency[k]) << k;
    }

    // A two-knot colour gradient stores exactly two knots and two order values.
    s.angleColorGradient.knotCount = 2;
    // The order is rewritten along with the count, since cutting 2, 1, 0 down to two entries would
    // leave 2, a knot no longer in use.
    s.angleColorGradient.drawOrder[0] = 1;
    s.angleColorGradient.drawOrder[1] = 0;
    EXPECT_EQ(testing_support::StreamKinds(testing_support::DecodeStream(Written(block))), ExpectedKinds(2, 2));
}

// Every stored field comes back but the three sub-tab pages, which reading sets; a fresh record
// therefore differs from its reread copy in its environment page.
TEST_F(SilpoStoredTest, ReadingBackGivesEveryStoredField) {
    ShaderInstanceData& source = NewInstance();
    SilpoSettings& written = SettingsOf(source);
    written.previewActive = 1;
    written.specular3EdgeColor = {0.1f, 0.2f, 0.3f};
    written.diffuse2Roughness = 0.4f;
    // Both pages are moved away from their defaults so that the reset done by reading becomes
    // visible.
    written.reflectionPage = 46113;
    written.noisePage = 46168;
    written.angleTransparencyGradient.knots[1].color = {0.5f, 0.25f, 0.125f};
    written.angleTransparencyGradient.mode = 4;
    written.reflectionJitterTable[3] = 7.0f;
    // Gives the channel content of its own, so that the final comparison can tell a restored
    // channel from a fresh one.
    hvx7::BaseContainer colour(0);
    colour.WriteVector(1000, {0.25f, 0.5f, 1.0f});
    hvx7::BaseChannel::WriteData(written.environmentChannel, colour);

    ShaderInstanceData& copy = NewInstance();
    ASSERT_EQ(Read(copy, Written(source)), 1);
    EXPECT_EQ(silpo::CompareSettings(&source, &copy), 0) << "the environment page";
    SilpoSettings expected = testing_support::Snapshot(written);
    // Reading sets these three pages whatever the stream or the record held: 46113 becomes 46112,
    // 46168 becomes 46167 and 46130 becomes 46131.
    expected.reflectionPage = 46112;
    expected.noisePage = 46167;
    expected.environmentPage = 46131;
    SilpoSettings read = testing_support::Snapshot(SettingsOf(copy));
    // Source and copy own separate channel objects, so their addresses are taken out here. Their
    // content is compared by the last CompareSettings of this test.
    read.environmentChannel = expected.environmentChannel = nullptr;
    EXPECT_TRUE(testing_support::SameBytes(read, expected));
    SettingsOf(copy).environmentPage = 46130;
    SettingsOf(copy).noisePage = 46168;
    EXPECT_EQ(silpo::CompareSettings(&source, &copy), 1) << "the reflection page uncompared, the channel equal";
}

// Older versions hold fewer items; what they lack keeps the record's value or is converted.
TEST_F(SilpoStoredTest, OlderVersionsReadWhatTheyHoldAndConvert) {
    ShaderInstanceData& source = NewInstance();
    SilpoSettings& written = SettingsOf(source);
    written.bumpStrength = 2.5f;
    written.bumpSampleStepScale = 2.0f;
    written.materialValue1112 = 0.25f;
    written.editedGradient = 1;
    written.bumpSampleStep = 0.125f;
    written.noiseType = 2;
    written.noiseDetail = 8.5f;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);

    const struct {
        int32_t version;
        int lastItem;
        float bumpStrength, bumpSampleStepScale, materialValue1112;
        int32_t editedGradient;
        // Below version 123175 the step is computed instead of read. With the stored type 2 and
        // detail 8.5 it is 0.0125 at the default scale 1, and 0.025 once item 198 brings the scale
        // 2. From 123175 on, the stored 0.125 is taken unchanged.
        float bumpSampleStep;
    } cases[] = {
        // Nothing after the version: the defaults, the strength negated, the step of type 25.
        {123169, 1, -500.0f, 1.0f, 1.0f, 0, 0.15f},  {123170, 197, -500.0f, 1.0f, 1.0f, 0, 0.0125f},
        {123171, 198, 2.5f, 2.0f, 1.0f, 0, 0.025f},  {123172, 208, 2.5f, 2.0f, 0.25f, 0, 0.025f},
        {123173, 209, 2.5f, 2.0f, 0.25f, 1, 0.025f}, {123174, 209, 2.5f, 2.0f, 0.25f, 1, 0.025f},
        {123175, 210, 2.5f, 2.0f, 0.25f, 1, 0.125f}, {123176, 210, 2.5f, 2.0f, 0.25f, 1, 0.125f},
    };
    for (const auto& c : cases) {
        // The stream ends with the last value of the item, found as the one before the next item's
        // first. For item 197 that is ValueOfItem(198) - 1 = 474, the final order value of the
        // transparency gradient. The version in the stream is replaced as well, so ReadSettings
        // expects no more than what is there.
        const std::vector<uint8_t> stream =
            testing_support::StreamUpTo(full, values[ValueOfItem(c.lastItem + 1) - 1], c.version);
        ShaderInstanceData& block = NewInstance();
        // Kept for its address alone; a successful read may replace the object behind it.
        const vaporel::v7::ChannelObject* channel = SettingsOf(block).environmentChannel;
        ASSERT_EQ(Read(block, stream), 1) << c.version;
        const SilpoSettings& s = SettingsOf(block);
        // The record takes over the version found in the stream, even 123176, which is above the
        // one WriteSettings stores.
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.bumpStrength, c.bumpStrength) << c.version;
        EXPECT_EQ(s.bumpSampleStepScale, c.bumpSampleStepScale) << c.version;
        EXPECT_EQ(s.materialValue1112, c.materialValue1112) << c.version;
        EXPECT_EQ(s.editedGradient, c.editedGradient) << c.version;
        EXPECT_FLOAT_EQ(s.bumpSampleStep, c.bumpSampleStep) << c.version;
        EXPECT_EQ(s.environmentPage, c.version < 123170 ? 46130 : 46131) << c.version;
        if (c.version < 123170)
            EXPECT_EQ(s.environmentChannel, channel) << "a channel not in the stream stays";
        else
            EXPECT_NE(s.environmentChannel, channel) << "the stored channel replaces it";
        ASSERT_NE(s.environmentChannel, nullptr);
    }
}

// A stream cut short, a knot count the record cannot hold, or an unreadable channel: the read answers
// 0 and the record keeps every byte it had, so it stays a valid record.
TEST_F(SilpoStoredTest, AFailedReadLeavesTheRecordAsItWas) {
    ShaderInstanceData& source = NewInstance();
    // The page is an early item, number 5, and differs from the default 46010. A read that wrote
    // into the record as it went along would therefore be noticed even in streams cut late.
    SettingsOf(source).selectedPage = 46011;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);
    // Keeps the first valueCount values whole. With 200 the cut falls inside the table at
    // positions 121 to 248; with 455 it falls after the first colour knot, whose three values end
    // at 454. The version stays 123175, so a stream with nothing else is an error here, unlike one
    // marked 123169.
    const auto cut = [&](std::size_t valueCount) {
        return std::vector<uint8_t>(full.begin(),
                                    full.begin() + static_cast<std::ptrdiff_t>(values[valueCount - 1].end));
    };
    const auto withTransparencyCount = [&](int32_t count) {
        std::vector<uint8_t> stream = full;
        // The end of value 463 is where value 464 starts, the transparency knot count. One byte is
        // skipped before the four bytes of the integer are overwritten; the length of the stream
        // stays the same.
        std::memcpy(&stream[values[464 - 1].end + 1], &count, 4);
        return stream;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"only the version", cut(1)},
        {"cut inside the reflection's jitter table", cut(200)},
        {"cut before the channel", cut(ValueOfItem(192))},
        {"cut inside the colour knots", cut(455)},
        {"cut before the last value", cut(487)},
        {"51 transparency knots", withTransparencyCount(51)},
        {"-1 transparency knots", withTransparencyCount(-1)},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = NewInstance();
        const SilpoSettings before = testing_support::Snapshot(SettingsOf(block));
        EXPECT_EQ(Read(block, c.stream), 0) << c.name;
        // The channel pointer is part of the compared bytes, so the record must also still hold
        // the channel it had before.
        EXPECT_TRUE(testing_support::SameBytes(SettingsOf(block), before)) << c.name;
    }

    ShaderInstanceData& noChannel = NewInstance();
    const SilpoSettings before = testing_support::Snapshot(SettingsOf(noChannel));
    // The file is opened here and not through Read, so that the failure can be armed between
    // opening and reading and can hit nothing but an allocation made during the read. The test
    // then has to free the file itself.
    halvex::v7::SerialFileObject* file = halvex::v7::NewSerialFile(full, false);
    host().FailNthAllocation(1);
    EXPECT_EQ(silpo::ReadSettings(&noChannel, file), 0) << "no channel for the stored one";
    halvex::v7::FreeSerialFile(file);
    EXPECT_TRUE(testing_support::SameBytes(SettingsOf(noChannel), before));

    ShaderInstanceData empty{};
    // A block without a record is refused both ways, and writing it must not leave even a version
    // in the stream.
    EXPECT_EQ(Read(empty, full), 0);
    EXPECT_EQ(Written(empty, 0).size(), 0u);
}

// Stored draw order values and an active knot that name no knot in use are brought back to valid ones.
TEST_F(SilpoStoredTest, StoredOrderAndSelectionAreMadeValid) {
    ShaderInstanceData& source = NewInstance();
    SilpoSettings& written = SettingsOf(source);
    // The order 1, 1, 7 has a duplicate and an index beyond the three knots. Reading keeps the
    // first 1, and the other two places receive the unused knots 0 and 2, which gives 1, 0, 2.
    written.angleColorGradient.drawOrder[0] = 1;
    written.angleColorGradient.drawOrder[1] = 1;
    written.angleColorGradient.drawOrder[2] = 7;
    written.angleTransparencyGradient.activeKnot = 51;
    ShaderInstanceData& block = NewInstance();
    // The read succeeds: a bad order or selection is repaired, whereas a knot count out of range
    // makes the whole read fail.
    ASSERT_EQ(Read(block, Written(source)), 1);
    const SilpoSettings& s = SettingsOf(block);
    EXPECT_EQ(std::vector<int32_t>(s.angleColorGradient.drawOrder, s.angleColorGradient.drawOrder + 3),
              (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(s.angleTransparencyGradient.activeKnot, -1) << "the midpoint of a segment the gradient lacks";
}

}  // namespace
