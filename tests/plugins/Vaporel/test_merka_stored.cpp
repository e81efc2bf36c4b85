/*
 * Checks how a Merka settings record is written to a stream, read back, compared and copied.
 * Written turns a record into bytes, DecodeStream splits them into typed values, and ValueOfEntry
 * maps the format's entry numbers to positions among those values, so tests can check, cut or
 * alter a stream at a chosen entry. Read feeds such a stream into a fresh instance, whose record
 * is then checked field by field or byte by byte. Comparison and copying cover different sets of
 * fields, so a field that one of them skips is checked directly.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MERKA_Stored.h"
#include "_api_v7/hvx_channel.h"
#include "merka_fixture.h"
#include "stored_stream.h"

namespace {

using testing_support::StreamValue;
using vaporel::GradientKnot;
using vaporel::Vector;
using vaporel::merka::MerkaSettings;
namespace merka = vaporel::merka;

// The kinds of the stored stream as the format lists them, entry by entry, for a gradient of
// `knots` knots.
std::string ExpectedKinds(int knots) {
    // Eighteen kinds per layer, so the three copies below fill entries 27 to 80. A kind added here
    // moves every later entry and the offsets in ValueOfEntry with it.
    const std::string specularLayer = "lvrvrrrrvrrrlrrrrl";
    std::string knotValues, orderValues;
    for (int k = 0; k < knots; ++k) {
        knotValues += "vrr";
        orderValues += "l";
    }
    return "l"                                              // 1 version
           + std::string(14, 'l')                           // 2-15 preview, page, component switches
           + std::string(11, 'r')                           // 16-26 pattern
           + specularLayer + specularLayer + specularLayer  // 27-80
           + "lvrlrrrrrrlrr"                                // 81-93 diffuse layer
           + "lvrrvvrrvrlrrlll"                             // 94-109 reflection
           + "lvrrvrrr"                                     // 110-117 facing colour
           + "lrrrvrrllrrlrrl"                              // 118-132 tint and bump
           + "lvrvlrrrrvrvrrlrlrr" + std::string(128, 'r') + "ll"  // 133-154 environment, jitter table
           + "lrrrlrrrrllll"                                // 155-167 anisotropy
           + "C" + "l" + "lll"                              // 168 channel, 169, 170-172 gradient words
           + knotValues + orderValues                       // 173, 174
           + "r"                                            // 175 noise scale factor
           + "bbbb" + "rrrrr" + "l"                         // 176-185 host material values
           + "r";                                           // 186 noise scale
}

// The stream value of entry n: the jitter table (entry 152) holds 128 of them, the knots (173) three
// per knot and the draw order (174) one per knot.
std::size_t ValueOfEntry(int entry, int knots) {
    // With 3 knots, entry 152 starts at value 151 and its 128 floats run to 278, so entry 153 is
    // value 279. Entry 173 starts at 299, entry 174 at 299 + 9 = 308 and entry 175 at 175 + 124 +
    // 12 = 311.
    if (entry <= 152) return entry - 1;
    if (entry <= 173) return entry + 126;
    if (entry == 174) return 299 + 3 * knots;
    return entry + 124 + 4 * knots;
}

// One value as the stand-in host's serial file stores it.
void AppendValue(std::vector<uint8_t>& bytes, char kind, float value) {
    // One kind byte comes first and then the payload, so an 'l' or 'r' takes 5 bytes and a 'v'
    // takes 13.
    bytes.push_back(static_cast<uint8_t>(kind));
    uint32_t word = 0;
    // An 'l' holds the number converted to an integer, while the other kinds keep the bit pattern
    // of the float: 7.0f becomes the integer 7 for 'l' and the float's own four bytes for 'r'.
    if (kind == 'l') word = static_cast<uint32_t>(static_cast<int32_t>(value));
    else std::memcpy(&word, &value, 4);
    // A 'v' repeats the same number for its three components, each word with its lowest byte
    // first.
    for (int repeat = 0; repeat < (kind == 'v' ? 3 : 1); ++repeat) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(word >> (8 * k)));
    }
}

// Sets the count and overwrites only as many slots as the lists hold; later slots keep their old
// contents, which the copy test relies on. Nothing is checked here: the lists must fit the
// record's arrays, and the order should have one index per knot unless a test wants a bad one.
void SetKnots(MerkaSettings& s, const std::vector<GradientKnot>& knots, const std::vector<int32_t>& order) {
    s.gradient.knotCount = static_cast<int32_t>(knots.size());
    std::copy(knots.begin(), knots.end(), s.gradient.knots);
    std::copy(order.begin(), order.end(), s.gradient.drawOrder);
}

// Colour, position and midpoint of each knot. The pure red, green and blue and the uneven numbers
// make a swapped knot or field visible.
const std::vector<GradientKnot> kThreeKnots = {
    {{1.0f, 0.0f, 0.0f}, 0.0f, 0.3f}, {{0.0f, 1.0f, 0.0f}, 0.4f, 0.6f}, {{0.0f, 0.0f, 1.0f}, 1.0f, 0.5f}};

// Binds the general stream helpers to the Merka write and read functions, so the tests deal only
// in instances and bytes.
class MerkaStoredTest : public testing_support::MerkaTest {
protected:
    static std::vector<uint8_t> Written(ShaderInstanceData& block, int32_t expectedAnswer = 1) {
        return testing_support::WrittenStream(&merka::WriteSettings, block, expectedAnswer);
    }
    static int32_t Read(ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
        return testing_support::ReadStream(&merka::ReadSettings, block, bytes);
    }
    // Takes the whole record, pointers included, so it suits one record before and after a call.
    // Two equal records can still differ here, since each has its own environmentChannel pointer.
    static std::vector<unsigned char> Bytes(const MerkaSettings& s) {
        std::vector<unsigned char> bytes(sizeof s);
        std::memcpy(bytes.data(), &s, sizeof s);
        return bytes;
    }
};

TEST_F(MerkaStoredTest, StreamHoldsTheTypedValuesInOrder) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    // An older number on purpose: entry 1 must come out as 123174, because the writer stores the
    // current version and not the field.
    s.version = 123170;
    s.patternParam10 = 0.9f;
    s.bumpStrength = 2.5f;
    s.gradient.mode = 3;
    // Names no knot of the three, yet entry 171 must hold 51: the writer stores the selection as
    // it stands, and correcting it is left to the read.
    s.gradient.activeKnot = 51;
    SetKnots(s, kThreeKnots, {2, 0, 1});
    s.noiseScaleFactor = 1.5f;
    s.materialParam1109 = 0;
    s.materialParam1111 = 111;
    s.noiseScale = 0.03f;
    const std::vector<StreamValue> values = testing_support::DecodeStream(Written(block));
    // Must hold before any value is looked up, because ValueOfEntry gives the right index only
    // when the sequence of kinds matches.
    ASSERT_EQ(testing_support::StreamKinds(values), ExpectedKinds(3));

    // Entries not set above show the values a new instance starts with. Fractions are written as
    // floats and widened to double, so they compare exactly with stored floats; a plain 0.9 would
    // not equal the widened 0.9f.
    const struct {
        int entry;
        double value;
    } cases[] = {
        {1, 123174},    {4, 0},        {5, 49010},    {6, 1},       {10, 0},       {16, 8},       {26, 0.9f},
        {27, 1},        {32, 0.02f},   {40, 100},     {67, 0.5f},   {81, 49026},   {83, 1.25f},
        {94, 49111},    {97, 0.1f},    {103, 0.75f},  {106, 1000},  {117, 1},      {118, 49166},  {119, 1},
        {120, 2.5f},    {124, 0.1f},   {133, 49129},  {140, 0.75f}, {149, 10},     {150, 2.0f / 9}, {155, 2},
        {157, 5},       {169, 1},      {170, 3},      {171, 51},    {172, 3},      {175, 1.5f},   {176, 1},
        {178, 0},       {185, 111},    {186, 0.03f},
    };
    for (const auto& c : cases) EXPECT_EQ(values[ValueOfEntry(c.entry, 3)].number, c.value) << "entry " << c.entry;
    // The knots in use, colour (first component), position and midpoint each, then their draw order.
    const std::size_t knots = ValueOfEntry(173, 3);
    const double expected[] = {1, 0, 0.3f, 0, 0.4f, 0.6f, 0, 1, 0.5f, 2, 0, 1};
    for (std::size_t k = 0; k < std::size(expected); ++k) EXPECT_EQ(values[knots + k].number, expected[k]) << k;
}

TEST_F(MerkaStoredTest, OlderVersionsReadWhatTheyHoldAndConvert) {
    ShaderInstanceData& source = NewInstance();
    MerkaSettings& written = SettingsOf(source);
    // The values set here differ from those of a new instance, so each case shows whether a field
    // came from the stream or kept its starting value.
    written.bumpStrength = 3.0f;
    written.noiseScaleFactor = 2.0f;
    written.noiseScale = 0.77f;
    written.materialParam1112 = 0.12f;
    written.reflectionMode = 49112;
    written.diffuseBalanceRest = 0.25f;
    SetKnots(written, kThreeKnots, {0, 1, 2});
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);

    // Version 123170 carried eleven more values after the diffuse layer.
    const auto firstVersion = [&](std::vector<uint8_t> stream) {
        // The offset is measured in the full stream but also fits the shortened one, because the
        // cut lies behind entry 93 and a new version number does not change the length of entry 1.
        const std::size_t after = values[ValueOfEntry(93, 3)].end;
        std::vector<uint8_t> extra;
        // A reader that did not step over these eleven values would take the sevens for the
        // entries that follow, and the knot position checked below would not be 0.4.
        for (const char kind : std::string("vrlrrrrrlrr")) AppendValue(extra, kind, 7.0f);
        stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(after), extra.begin(), extra.end());
        return stream;
    };
    // Each version ends at its lastEntry. A stored bump strength of 3 becomes -30 for 123170 only,
    // a factor of -10. Where entry 186 is absent, the expected noise scale equals 0.01 times the
    // scale factor: 0.01 x 2 = 0.02 for 123171 to 123173. The last row shows that a version above
    // the current one is still read.
    const struct {
        int32_t version;
        int lastEntry;
        float bumpStrength, noiseScaleFactor, materialParam1112, noiseScale;
        int32_t knots;
    } cases[] = {
        {123169, 1, -1.0f, 1.0f, 1.0f, 0.01f, 2},  // nothing after the version
        {123170, 174, -30.0f, 1.0f, 1.0f, 0.01f, 3},
        {123171, 175, 3.0f, 2.0f, 1.0f, 0.02f, 3},
        {123172, 185, 3.0f, 2.0f, 0.12f, 0.02f, 3},
        {123173, 185, 3.0f, 2.0f, 0.12f, 0.02f, 3},
        {123174, 186, 3.0f, 2.0f, 0.12f, 0.77f, 3},
        {123175, 186, 3.0f, 2.0f, 0.12f, 0.77f, 3},
    };
    for (const auto& c : cases) {
        // Takes the value just before the next entry, because an entry can span several values.
        // For entry 174 with 3 knots that is 311 - 1 = 310, the last of the draw order values 308
        // to 310.
        const StreamValue& last = values[ValueOfEntry(c.lastEntry + 1, 3) - 1];
        std::vector<uint8_t> stream = testing_support::StreamUpTo(full, last, c.version);
        // Comes after the cut, since the position of the last value refers to the stream without
        // the extra values.
        if (c.version == 123170) stream = firstVersion(stream);
        ShaderInstanceData& block = NewInstance();
        ASSERT_EQ(Read(block, stream), 1) << c.version;
        const MerkaSettings& s = SettingsOf(block);
        // The record keeps the version found in the stream; 123174 is stamped only on writing.
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.bumpStrength, c.bumpStrength) << c.version;
        EXPECT_EQ(s.noiseScaleFactor, c.noiseScaleFactor) << c.version;
        EXPECT_EQ(s.materialParam1112, c.materialParam1112) << c.version;
        EXPECT_FLOAT_EQ(s.noiseScale, c.noiseScale) << c.version;
        // The source was given 49112, so this holds only if the stored mode is not taken over.
        EXPECT_EQ(s.reflectionMode, 49111) << "whatever was stored";
        EXPECT_EQ(s.gradient.knotCount, c.knots) << c.version;
        // Version 123169 carries no fields, so only the later ones can show these stored values.
        if (c.version >= 123170) {
            EXPECT_EQ(s.diffuseBalanceRest, 0.25f) << c.version;
            EXPECT_EQ(s.gradient.knots[1].position, 0.4f) << c.version;
        }
    }
}

TEST_F(MerkaStoredTest, ReadingBackGivesAnEqualRecord) {
    ShaderInstanceData& source = NewInstance();
    MerkaSettings& written = SettingsOf(source);
    written.previewActive = 1;
    written.gradient.mode = 2;
    written.gradient.activeKnot = 2;
    SetKnots(written, kThreeKnots, {1, 2, 0});
    written.specular2Tint = {0.1f, 0.2f, 0.3f};
    written.patternParam3 = 0.04f;
    hvx7::BaseContainer colour(0);
    colour.WriteVector(1000, {0.25f, 0.5f, 1.0f});
    // Gives the channel content of its own, so the stream carries more than a channel in its
    // starting state.
    hvx7::BaseChannel::WriteData(written.environmentChannel, colour);

    ShaderInstanceData& copy = NewInstance();
    ASSERT_EQ(Read(copy, Written(source)), 1);
    // Equality alone is not enough: the comparison skips previewActive and noiseScale, so both are
    // checked on their own below.
    EXPECT_EQ(merka::CompareSettings(&source, &copy), 1);
    const MerkaSettings& read = SettingsOf(copy);
    EXPECT_EQ(read.previewActive, 1);
    EXPECT_EQ(read.gradient.activeKnot, 2);
    EXPECT_EQ(read.gradient.drawOrder[0], 1);
    EXPECT_EQ(read.gradient.knots[2].color.z, 1.0f);
    EXPECT_EQ(read.noiseScale, written.noiseScale);
}

// A stream cut short, a knot count the record cannot hold, or an unreadable channel: the read answers
// 0 and the record keeps every byte it had.
TEST_F(MerkaStoredTest, AFailedReadLeavesTheRecordAsItWas) {
    ShaderInstanceData& source = NewInstance();
    // Three knots against the two of a new record, so a read that changed the record before
    // failing would show in the byte comparison.
    SetKnots(SettingsOf(source), kThreeKnots, {0, 1, 2});
    SettingsOf(source).dialogPage = 49011;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);

    // Replaces only the number of entry 170. The value before it ends where entry 170 begins, and
    // the added 1 steps over the kind byte.
    const auto withCount = [&](int32_t count) {
        std::vector<uint8_t> stream = full;
        std::memcpy(&stream[values[ValueOfEntry(170, 3) - 1].end + 1], &count, 4);
        return stream;
    };
    // The first cut falls after the second knot's position, value 299 + 4 = 303, so its midpoint
    // is missing. The second leaves one of three draw order values. The two bad counts lie just
    // outside the accepted range, and the stream behind them is complete.
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"cut inside the knots", {full.begin(), full.begin() + values[ValueOfEntry(173, 3) + 4].end}},
        {"cut inside the draw order", {full.begin(), full.begin() + values[ValueOfEntry(174, 3)].end}},
        {"cut before the channel", {full.begin(), full.begin() + values[ValueOfEntry(167, 3)].end}},
        {"51 knots", withCount(51)},
        {"-1 knots", withCount(-1)},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = NewInstance();
        // Taken before the read from the same instance, so unchanged pointers count as unchanged
        // bytes.
        const std::vector<unsigned char> before = Bytes(SettingsOf(block));
        EXPECT_EQ(Read(block, c.stream), 0) << c.name;
        EXPECT_EQ(Bytes(SettingsOf(block)), before) << c.name;
    }

    ShaderInstanceData& noChannel = NewInstance();
    const std::vector<unsigned char> before = Bytes(SettingsOf(noChannel));
    halvex::v7::SerialFileObject* file = halvex::v7::NewSerialFile(full, false);
    // Set only after the serial file exists, so the failure hits an allocation of the read and not
    // one made for the file. The stream itself is complete, which leaves the allocation as the
    // sole reason for the answer 0.
    host().FailNthAllocation(1);
    EXPECT_EQ(merka::ReadSettings(&noChannel, file), 0) << "no channel for the stored one";
    halvex::v7::FreeSerialFile(file);
    EXPECT_EQ(Bytes(SettingsOf(noChannel)), before);

    // An instance that did not come from NewInstance: reading into it answers 0, and writing it
    // answers 0 and produces no bytes.
    ShaderInstanceData empty{};
    EXPECT_EQ(Read(empty, full), 0);
    EXPECT_EQ(testing_support::WrittenStream(&merka::WriteSettings, empty, 0).size(), 0u);
}

// Stored draw order values and an active knot that name no knot in use are brought back to valid ones.
TEST_F(MerkaStoredTest, StoredOrderAndSelectionAreMadeValid) {
    ShaderInstanceData& source = NewInstance();
    MerkaSettings& written = SettingsOf(source);
    // The first 2 stays. The second repeats it and 9 names none of the three knots, so those two
    // places receive the unused knots 0 and 1 in rising order, giving 2, 0, 1.
    SetKnots(written, kThreeKnots, {2, 2, 9});
    written.gradient.activeKnot = 60;
    ShaderInstanceData& block = NewInstance();
    ASSERT_EQ(Read(block, Written(source)), 1);
    const vaporel::Gradient& g = SettingsOf(block).gradient;
    EXPECT_EQ(std::vector<int32_t>(g.drawOrder, g.drawOrder + 3), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(g.activeKnot, -1);
}

// Each case changes one field of the second record.
TEST_F(MerkaStoredTest, ComparisonTakesTheGradientAndSkipsTheUncomparedFields) {
    // Fields expected to be ignored may share a row, since a single answer of 1 covers them all. A
    // field expected to count needs its own row, because beside another difference it could be
    // skipped unnoticed. A new record has two knots, so knots[2] lies past the count.
    const struct {
        const char* name;
        std::function<void(MerkaSettings&)> change;
        int32_t equal;
    } cases[] = {
        {"noiseScale", [](MerkaSettings& s) { s.noiseScale = 9; }, 1},
        {"previewActive", [](MerkaSettings& s) { s.previewActive = 1; }, 1},
        {"reflectionMode", [](MerkaSettings& s) { s.reflectionMode = 49112; }, 1},
        {"jitter tables", [](MerkaSettings& s) { s.jitterTable[3] = s.reflectionJitterTable[4] = 2; }, 1},
        {"reflectionJitterStepSize", [](MerkaSettings& s) { s.reflectionJitterStepSize = 2; }, 1},
        {"a knot past the count", [](MerkaSettings& s) { s.gradient.knots[2].position = 0.5f; }, 1},
        {"unstored", [](MerkaSettings& s) {
             s.version = 1;
             s.spareWord = s.spareWord2 = s.changed = s.changeTime = s.modulationOption = 3;
             s.diffuseColorScaled.x = s.reflectionParam4 = 4;
             s.sourceRecord = &s;
         }, 1},
        {"a knot's colour", [](MerkaSettings& s) { s.gradient.knots[1].color.y = 0.5f; }, 0},
        {"a knot's midpoint", [](MerkaSettings& s) { s.gradient.knots[0].midpoint = 0.4f; }, 0},
        {"the draw order", [](MerkaSettings& s) { std::swap(s.gradient.drawOrder[0], s.gradient.drawOrder[1]); }, 0},
        {"the mode", [](MerkaSettings& s) { s.gradient.mode = 1; }, 0},
        {"the knot count", [](MerkaSettings& s) { s.gradient.knotCount = 1; }, 0},
        {"the active knot", [](MerkaSettings& s) { s.gradient.activeKnot = 1; }, 0},
        {"transparencyEnabled", [](MerkaSettings& s) { s.transparencyEnabled = 1; }, 0},
        {"generalMode", [](MerkaSettings& s) { s.generalMode = 1; }, 0},
        {"reflectionJitterSteps", [](MerkaSettings& s) { s.reflectionJitterSteps = 5; }, 0},
        {"reflectionSpare", [](MerkaSettings& s) { s.reflectionSpare = 1; }, 0},
        {"noiseDetail", [](MerkaSettings& s) { s.noiseDetail = 4; }, 0},
        {"patternParam7", [](MerkaSettings& s) { s.patternParam7 = 2; }, 0},
        {"specular3SizeCurve", [](MerkaSettings& s) { s.specular3SizeCurve = 0; }, 0},
    };
    ShaderInstanceData& first = NewInstance();
    for (const auto& c : cases) {
        // A new second record for each case, so that earlier changes do not add up.
        ShaderInstanceData& second = NewInstance();
        c.change(SettingsOf(second));
        EXPECT_EQ(merka::CompareSettings(&first, &second), c.equal) << c.name;
    }
}

TEST_F(MerkaStoredTest, CopyTakesTheKnotsInUseAndTheUnstoredFields) {
    ShaderInstanceData& source = NewInstance();
    MerkaSettings& from = SettingsOf(source);
    SetKnots(from, kThreeKnots, {2, 1, 0});
    from.gradient.mode = 4;
    // Names none of the three knots, yet the copy must carry it over as it is, unlike the read,
    // which would make it -1.
    from.gradient.activeKnot = 50;
    from.noiseScale = 0.9f;
    from.reflectionJitterTable[127] = 3.0f;
    from.reflectionJitterStepSize = 0.5f;
    from.noiseType = 20;
    from.generalMode = 2;
    from.transparencyEnabled = 1;
    // These fields get a 7 that must not arrive: at the end the destination still has the values
    // it started with.
    from.version = from.spareWord = from.changed = from.modulationOption = 7;
    from.diffuseColorScaled = {7, 7, 7};

    ShaderInstanceData& destination = NewInstance();
    MerkaSettings& to = SettingsOf(destination);
    const std::vector<GradientKnot> five = {{{0.1f, 0.1f, 0.1f}, 0.0f, 0.5f}, {{0.2f, 0.2f, 0.2f}, 0.2f, 0.5f},
                                            {{0.3f, 0.3f, 0.3f}, 0.4f, 0.5f}, {{0.4f, 0.4f, 0.4f}, 0.6f, 0.5f},
                                            {{0.5f, 0.5f, 0.5f}, 0.8f, 0.5f}};
    // More knots than the source and another order, so what the copy leaves alone can be told
    // apart: places 3 and 4 keep the order values 1 and 0 and their own colours and positions.
    SetKnots(to, five, {4, 3, 2, 1, 0});
    ASSERT_EQ(merka::CopySettings(&source, &destination), 1);
    EXPECT_EQ(merka::CompareSettings(&source, &destination), 0) << "transparencyEnabled is not copied";
    // Setting this one field by hand must make the records equal, which proves it was the only
    // compared difference left by the copy.
    to.transparencyEnabled = 1;
    EXPECT_EQ(merka::CompareSettings(&source, &destination), 1);

    EXPECT_EQ(to.gradient.knotCount, 3);
    EXPECT_EQ(to.gradient.mode, 4);
    EXPECT_EQ(to.gradient.activeKnot, 50);
    EXPECT_EQ(to.gradient.knots[2].color.z, 1.0f);
    EXPECT_EQ(to.gradient.knots[3].color.x, 0.4f) << "knots past the count stay";
    EXPECT_EQ(to.gradient.knots[4].position, 0.8f);
    EXPECT_EQ(to.gradient.drawOrder[3], 1);
    EXPECT_EQ(to.gradient.drawOrder[4], 0);
    // The comparison skips the noise scale, the jitter table and the step size, so the equality
    // above says nothing about them.
    EXPECT_EQ(to.noiseScale, 0.9f);
    EXPECT_EQ(to.reflectionJitterTable[127], 3.0f);
    EXPECT_EQ(to.reflectionJitterStepSize, 0.5f);
    EXPECT_EQ(to.noiseType, 20);
    EXPECT_EQ(to.generalMode, 2);
    EXPECT_EQ(to.version, 123174);
    EXPECT_EQ(to.spareWord, 0);
    EXPECT_EQ(to.changed, 0);
    EXPECT_EQ(to.modulationOption, 0);
    EXPECT_EQ(to.diffuseColorScaled.x, 0.0f);
    EXPECT_NE(to.environmentChannel, from.environmentChannel) << "a clone";
}

}  // namespace
