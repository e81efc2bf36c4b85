/*
 * Checks how a TOVRA record is written to a stream and read back, and how records are compared and
 * copied. A written stream is decoded into typed values, which the tests find by entry number,
 * then cut, patched or given another version before it is read into a fresh record. Entry numbers
 * start at 1 and differ from value indices after the jitter table. The sets of fields that are
 * stored, compared and copied are not the same, so a new field needs a decision for each of them.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TOVRA_Stored.h"
#include "_api_v7/hvx_channel.h"
#include "stored_stream.h"
#include "tovra_fixture.h"

namespace {

using halvex::v7::ChannelObject;
using halvex::v7::SerialFileObject;
using testing_support::StreamValue;
using vaporel::Vector;
using vaporel::tovra::TovraSettings;
namespace tovra = vaporel::tovra;

// The kinds of the stored stream as the format lists them, entry by entry.
std::string ExpectedKinds() {
    // The three highlight layers store the same 18 kinds, 3 x 18 = 54, which fills entries 16 to
    // 69.
    const std::string specularLayer = "lvrvrrrrvrrrlrrrrl";
    // Each letter is one value: l an integer, r a real, v a vector, b a boolean and C the channel.
    // The jitter table gives 128 letters for one entry, so 201 entries make 328 letters. A field
    // that is added or moved in the stream has to change at the same place here.
    return "l"                                         // 1 version
           + std::string(14, 'l')                      // 2-15 preview, page, component switches
           + specularLayer + specularLayer + specularLayer  // 16-69
           + "lvrlrrrrrrlrr"                           // 70-82 diffuse layer 1
           + "vrlrrrrrrlrr"                            // 83-94 diffuse layer 2
           + "rlrrrrbrrvrv"                            // 95-106 transparency
           + "lvrrvvrrvrrlrrlll"                       // 107-123 reflection
           + "lvrrvrrr"                                // 124-131 facing colour
           + "lllrrrrrvrrllrrlrrl"                     // 132-150 noise and bump
           + "lvrvlrrrrvrvrrlrlrr" + std::string(128, 'r') + "ll"  // 151-172 environment, jitter table
           + "lrrrlrrrrllll"                           // 173-185 anisotropy
           + "C" + "lbl"                               // 186 channel, 187-189
           + "r"                                       // 190 noise scale factor
           + "bbbb" + "rrrrr" + "l"                    // 191-200 host material values
           + "r";                                      // 201 noise scale
}

// The stream value of entry n: the jitter table (entry 170) holds 128 of them.
std::size_t ValueOfEntry(int entry) { return entry <= 170 ? entry - 1 : entry - 1 + 127; }

class TovraStoredTest : public testing_support::TovraTest {
protected:
    // An expected answer of 0 is for a write that must fail; the bytes stored up to that point
    // still come back and can be decoded.
    static std::vector<uint8_t> Written(ShaderInstanceData& block, int32_t expectedAnswer = 1) {
        return testing_support::WrittenStream(&tovra::WriteSettings, block, expectedAnswer);
    }
    static int32_t Read(ShaderInstanceData& block, const std::vector<uint8_t>& bytes) {
        return testing_support::ReadStream(&tovra::ReadSettings, block, bytes);
    }
};

TEST_F(TovraStoredTest, StreamHoldsTheTypedValuesInOrder) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    // The record's version is set to an older number to show that the writer ignores it: entry 1
    // still holds 123174.
    s.version = 123170;
    s.generalMode = 7;
    s.noiseScaleFactor = 1.5f;
    s.materialParam1101 = 0;
    s.materialParam1109 = 0;
    // The reals are stored in the order 1112, 1102, 1113, 1114, 1110, not by rising number. Most
    // values echo their field, as 0.13 does for 1113, so a swapped pair is noticed.
    s.materialParam1112 = 0.12f;
    s.materialParam1102 = 0.02f;
    s.materialParam1113 = 0.13f;
    s.materialParam1114 = 0.14f;
    s.materialParam1110 = 0.1f;
    s.materialParam1111 = 111;
    const std::vector<StreamValue> values = testing_support::DecodeStream(Written(block));
    // Must stop the test on a mismatch, since the lookups below index the decoded values by
    // position.
    ASSERT_EQ(testing_support::StreamKinds(values), ExpectedKinds());

    const struct {
        int entry;
        // The comparison is exact and in double, so real entries need float literals: 0.3f widened
        // to double is not equal to 0.3.
        double value;
    } cases[] = {
        {1, 123174},  {4, 2},      {5, 44012},  {11, 1},      {12, 0},      {21, 0.005f}, {26, 2},       {29, 400},
        {38, 0.2f},   {45, 0.5f},  {47, 40},    {57, 0.85f},  {62, 0.75f},  {70, 44009},  {71, 0.5f},    {78, 0.6f},
        {95, 0.5f},   {96, 1},     {99, 1.5f},  {100, 0.25f}, {103, 100},   {107, 44100}, {111, 0.2f},   {114, 0.65f},
        {116, 0.75f}, {117, 2.5f}, {120, 1000}, {132, 44152}, {133, 1},     {135, 3},     {136, 5},      {137, 200},
        {142, 0.1f},  {151, 44115}, {158, 0.75f}, {163, 1.25f}, {166, 0.25f}, {167, 10},  {168, 2.0f / 9}, {173, 2},
        {175, 5},     {178, 0.5f}, {187, 1},    {189, 7},     {190, 1.5f},  {191, 0},     {192, 1},      {193, 0},
        {194, 1},     {195, 0.12f}, {196, 0.02f}, {197, 0.13f}, {198, 0.14f}, {199, 0.1f}, {200, 111},    {201, 0.3f},
    };
    for (const auto& c : cases) EXPECT_EQ(values[ValueOfEntry(c.entry)].number, c.value) << "entry " << c.entry;
    // Entry 170 is value 169, so the table covers values 169 to 296 and entry 171 follows at 171 -
    // 1 + 127 = 297.
    for (int k = 0; k < 128; ++k) EXPECT_EQ(values[ValueOfEntry(170) + k].number, s.jitterTable[k]) << k;
}

TEST_F(TovraStoredTest, OlderVersionsReadWhatTheyHoldAndConvert) {
    ShaderInstanceData& source = NewInstance();
    TovraSettings& written = SettingsOf(source);
    // The values set here differ from what a fresh record holds, so each row below shows whether a
    // field was read, converted or left alone.
    written.diffuse2Roughness = 0.4f;
    written.bumpStrength = 3.0f;
    written.noiseScaleFactor = 2.0f;
    written.noiseScale = 0.77f;
    written.materialParam1112 = 0.12f;
    written.noiseType = 2;
    written.noiseDetail = 2.5f;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);

    const struct {
        // Each row imitates a file of that version: the current stream is cut after lastEntry and
        // given the version number.
        int32_t version;
        int lastEntry;
        // Up to 123170 the bump strength is converted by -200, so 3 becomes -600. Up to 123171 the
        // second diffuse roughness ends at 1 although the stream holds 0.4. Up to 123173 the noise
        // scale is worked out, not read: type 2 at detail 2.5 gives 0.135, and a factor of 2 makes
        // it 0.27. From 123174 the stored 0.77 is taken.
        float diffuse2Roughness, bumpStrength, noiseScaleFactor, materialParam1112, noiseScale;
    } cases[] = {
        {123169, 1, 1.0f, -200.0f, 1.0f, 1.0f, 0.45f},  // nothing after the version; type 1 at detail 3
        {123170, 189, 1.0f, -600.0f, 1.0f, 1.0f, 0.135f},
        {123171, 190, 1.0f, 3.0f, 2.0f, 1.0f, 0.27f},
        {123172, 200, 0.4f, 3.0f, 2.0f, 0.12f, 0.27f},
        {123173, 200, 0.4f, 3.0f, 2.0f, 0.12f, 0.27f},
        {123174, 201, 0.4f, 3.0f, 2.0f, 0.12f, 0.77f},
        {123175, 201, 0.4f, 3.0f, 2.0f, 0.12f, 0.77f},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = NewInstance();
        // Kept only to compare addresses; after a read that brings its own channel this pointer
        // must not be followed.
        const ChannelObject* own = SettingsOf(block).environmentChannel;
        ASSERT_EQ(Read(block, testing_support::StreamUpTo(full, values[ValueOfEntry(c.lastEntry)], c.version)), 1)
            << c.version;
        const TovraSettings& s = SettingsOf(block);
        // A stream without the channel leaves the record its own, and the record can be stored again.
        EXPECT_EQ(s.environmentChannel == own, c.lastEntry < 186) << c.version;
        EXPECT_NE(s.environmentChannel, nullptr) << c.version;
        EXPECT_FALSE(Written(block).empty()) << c.version;
        // The record keeps the version it was read with, even 123175, which is above the 123174
        // the writer stores.
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.diffuse2Roughness, c.diffuse2Roughness) << c.version;
        EXPECT_EQ(s.bumpStrength, c.bumpStrength) << c.version;
        EXPECT_EQ(s.noiseScaleFactor, c.noiseScaleFactor) << c.version;
        EXPECT_EQ(s.materialParam1112, c.materialParam1112) << c.version;
        EXPECT_FLOAT_EQ(s.noiseScale, c.noiseScale) << c.version;
    }
}

TEST_F(TovraStoredTest, ReadingBackGivesAnEqualRecord) {
    ShaderInstanceData& source = NewInstance();
    TovraSettings& written = SettingsOf(source);
    written.previewActive = 1;
    written.reflectionMode = 44101;
    written.specular2Tint = {0.1f, 0.2f, 0.3f};
    written.transparencySwitch = 0;
    written.jitterTable[9] = 5.0f;
    hvx7::BaseContainer colour(0);
    colour.WriteVector(1000, {0.25f, 0.5f, 1.0f});
    hvx7::BaseChannel::WriteData(written.environmentChannel, colour);

    ShaderInstanceData& copy = NewInstance();
    const ChannelObject* defaultChannel = SettingsOf(copy).environmentChannel;
    // The second argument opens the file for writing; the readers below pass false.
    SerialFileObject* file = halvex::v7::NewSerialFile({}, true);
    ASSERT_EQ(tovra::WriteSettings(&source, file), 1);
    ASSERT_EQ(Read(copy, file->bytes), 1);
    halvex::v7::FreeSerialFile(file);
    const TovraSettings& read = SettingsOf(copy);
    // The comparison ignores the preview flag, the reflection mode, the noise scale and the jitter
    // table, so an answer of 1 says nothing about them and they are checked one by one below.
    EXPECT_EQ(tovra::CompareSettings(&source, &copy), 1);
    EXPECT_EQ(read.previewActive, 1);
    EXPECT_EQ(read.reflectionMode, 44101);
    EXPECT_EQ(read.noiseScale, written.noiseScale);
    EXPECT_EQ(std::memcmp(read.jitterTable, written.jitterTable, sizeof read.jitterTable), 0);
    // The old channel is looked up by address in the list of live objects, because it should be
    // gone by now.
    const std::vector<ChannelObject*> live = edition().LiveOf<ChannelObject>();
    EXPECT_EQ(std::ranges::count(live, defaultChannel), 0) << "the read channel replaced the old one";
}

TEST_F(TovraStoredTest, FailuresStopTheTransferAndAnswerZero) {
    ShaderInstanceData& source = NewInstance();
    SettingsOf(source).diffuseColor = {0.9f, 0.8f, 0.7f};
    SettingsOf(source).generalMode = 5;
    const std::vector<uint8_t> full = Written(source);
    const std::vector<StreamValue> values = testing_support::DecodeStream(full);

    ShaderInstanceData& truncated = NewInstance();
    // Cutting two bytes before the end of entry 100 leaves entries 1 to 99 whole and makes the
    // read fail in the middle of a value.
    EXPECT_EQ(Read(truncated, {full.begin(), full.begin() + values[ValueOfEntry(100)].end - 2}), 0);
    // The colour is entry 71 and was complete in the stream as 0.8, yet the record still has its
    // default. Values may therefore go into the record only once they have all been read.
    EXPECT_EQ(SettingsOf(truncated).diffuseColor.y, 0.5f) << "a failed read takes no value";
    EXPECT_EQ(SettingsOf(truncated).version, 123174);

    ShaderInstanceData& noChannel = NewInstance();
    const ChannelObject* kept = SettingsOf(noChannel).environmentChannel;
    SerialFileObject* file = halvex::v7::NewSerialFile(full, false);
    // Set after the file object is made, so the first allocation counted is the one the read asks
    // for.
    host().FailNthAllocation(1);
    EXPECT_EQ(tovra::ReadSettings(&noChannel, file), 0) << "no channel for the stored one";
    halvex::v7::FreeSerialFile(file);
    EXPECT_EQ(SettingsOf(noChannel).environmentChannel, kept);
    EXPECT_EQ(SettingsOf(noChannel).generalMode, 0) << "nothing after the channel is read";

    // A record without a channel can't be stored completely: the writer answers 0 after the 312
    // values that come before entry 186.
    hvx7::BaseChannel::ReleaseHandle(&SettingsOf(source).environmentChannel);
    const std::string kinds = testing_support::StreamKinds(testing_support::DecodeStream(Written(source, 0)));
    EXPECT_EQ(kinds, ExpectedKinds().substr(0, ValueOfEntry(186))) << "the stream ends before the channel";

    // A file opened for reading takes no writes, which makes even the version fail.
    SerialFileObject* reading = halvex::v7::NewSerialFile(full, false);
    EXPECT_EQ(tovra::WriteSettings(&truncated, reading), 0) << "a file that refuses the first value";
    // An instance without a record is refused by both callbacks before the file matters.
    ShaderInstanceData empty{};
    EXPECT_EQ(tovra::WriteSettings(&empty, reading), 0);
    EXPECT_EQ(tovra::ReadSettings(&empty, reading), 0);
    EXPECT_EQ(tovra::ReadSettings(nullptr, reading), 0);
    halvex::v7::FreeSerialFile(reading);
}

// A scene file's jitter step count is read as it is stored, also beyond what a render takes.
TEST_F(TovraStoredTest, StoredJitterStepsAreReadAsStored) {
    ShaderInstanceData& source = NewInstance();
    const std::vector<uint8_t> full = Written(source);
    // The decoded end lies just past the value, so the integer occupies the four bytes before it.
    const size_t steps = testing_support::DecodeStream(full)[ValueOfEntry(167)].end - 4;
    for (const int32_t stored : {7, 0, 100000, 100001, 2147483647, -5}) {
        std::vector<uint8_t> stream = full;
        // Only these four bytes change; the kinds and all the other values stay as written.
        std::memcpy(&stream[steps], &stored, 4);
        ShaderInstanceData& block = NewInstance();
        ASSERT_EQ(Read(block, stream), 1) << stored;
        // Zero, negative and very large counts come back unchanged. Code that uses the count has
        // to deal with them, because the reader passes them on.
        EXPECT_EQ(SettingsOf(block).jitterSteps, stored);
    }
}

// Each case changes one field of the second record.
TEST_F(TovraStoredTest, ComparisonSkipsTheUncomparedFields) {
    const struct {
        const char* name;
        std::function<void(TovraSettings&)> change;
        int32_t equal;
    } cases[] = {
        {"noiseScale", [](TovraSettings& s) { s.noiseScale = 9; }, 1},
        {"reflectionMode", [](TovraSettings& s) { s.reflectionMode = 44101; }, 1},
        {"previewActive", [](TovraSettings& s) { s.previewActive = 1; }, 1},
        {"jitterTable", [](TovraSettings& s) { s.jitterTable[5] = 2; }, 1},
        {"unstored", [](TovraSettings& s) {
             // The record's version counts as unstored here, since the writer puts its own number
             // in the stream.
             s.version = 1;
             s.changed = s.changeTime = s.modulationOption = 3;
             s.diffuseColorScaled.x = s.surfaceOpacityEffective = s.reflectionParam4 = 4;
             s.sourceRecord = &s;
         }, 1},
        {"dialogPage", [](TovraSettings& s) { s.dialogPage = 44013; }, 0},
        {"diffuseColor", [](TovraSettings& s) { s.diffuseColor.z = 0.61f; }, 0},
        {"transparencySwitch", [](TovraSettings& s) { s.transparencySwitch = 0; }, 0},
        {"specular3SizeCurve", [](TovraSettings& s) { s.specular3SizeCurve = 0; }, 0},
        {"noiseScaleFactor", [](TovraSettings& s) { s.noiseScaleFactor = 2; }, 0},
        {"materialParam1111", [](TovraSettings& s) { s.materialParam1111 = 99; }, 0},
        {"environmentState", [](TovraSettings& s) { s.environmentState = 1; }, 0},
        {"modulationValid", [](TovraSettings& s) { s.modulationValid = 1; }, 0},
        {"channel", [](TovraSettings& s) {
             // The two records own separate channels in each row, so the pointers always differ.
             // The comparison goes by content, and only a changed colour makes it answer 0.
             hvx7::BaseContainer colour(0);
             colour.WriteVector(1000, {1, 0, 0});
             hvx7::BaseChannel::WriteData(s.environmentChannel, colour);
         }, 0},
    };
    ShaderInstanceData& first = NewInstance();
    for (const auto& c : cases) {
        // Each case needs a fresh second record; otherwise the changes of earlier rows would add
        // up.
        ShaderInstanceData& second = NewInstance();
        c.change(SettingsOf(second));
        EXPECT_EQ(tovra::CompareSettings(&first, &second), c.equal) << c.name;
    }
    // A side without a record answers 0, that is not equal, and does not fail in any other way.
    ShaderInstanceData empty{};
    EXPECT_EQ(tovra::CompareSettings(&first, &empty), 0);
    EXPECT_EQ(tovra::CompareSettings(nullptr, &first), 0);
}

TEST_F(TovraStoredTest, CopyTakesEveryStoredFieldAndACloneOfTheChannel) {
    ShaderInstanceData& source = NewInstance();
    TovraSettings& from = SettingsOf(source);
    from.noiseScale = 0.9f;
    from.previewActive = 1;
    from.reflectionMode = 44102;
    from.jitterTable[127] = 3.0f;
    from.specular1Tint = {0.3f, 0.2f, 0.1f};
    from.materialParam1114 = 0.5f;
    // These fields get 7 in the source so that the untouched values in the destination prove they
    // were left out of the copy.
    from.version = from.changed = from.changeTime = from.modulationOption = 7;
    from.diffuseColorScaled = {7, 7, 7};
    from.surfaceOpacityEffective = from.reflectionParam4 = 7.0f;

    ShaderInstanceData& destination = NewInstance();
    TovraSettings& to = SettingsOf(destination);
    // Remembered before the copy, which replaces the pointer in the record.
    const ChannelObject* oldChannel = to.environmentChannel;
    ASSERT_EQ(tovra::CopySettings(&source, &destination), 1);
    EXPECT_EQ(tovra::CompareSettings(&source, &destination), 1);
    EXPECT_EQ(std::memcmp(to.jitterTable, from.jitterTable, sizeof to.jitterTable), 0);
    EXPECT_EQ(to.noiseScale, 0.9f);
    EXPECT_EQ(to.previewActive, 1);
    EXPECT_EQ(to.reflectionMode, 44102);
    EXPECT_EQ(to.version, 123174) << "not copied";
    const int32_t uncopiedWords[] = {to.changed, to.changeTime, to.modulationOption};
    for (const int32_t word : uncopiedWords) EXPECT_EQ(word, 0);
    EXPECT_EQ(to.diffuseColorScaled.x, 0.0f);
    EXPECT_EQ(to.surfaceOpacityEffective, 0.0f);
    EXPECT_EQ(to.reflectionParam4, 0.0f);
    // Each record needs a channel of its own: a copy releases the destination's old one, so a
    // shared channel would vanish from the other record.
    EXPECT_NE(to.environmentChannel, from.environmentChannel) << "a clone";
    EXPECT_EQ(std::ranges::count(edition().LiveOf<ChannelObject>(), oldChannel), 0) << "the old channel released";

    // Here the destination's old channel is also the one to clone, so the clone has to exist
    // before the old channel is released.
    ASSERT_EQ(tovra::CopySettings(&source, &source), 1) << "onto itself";
    EXPECT_EQ(from.reflectionMode, 44102);
    EXPECT_EQ(from.jitterTable[127], 3.0f);
}

TEST_F(TovraStoredTest, CopyWithoutCloneLeavesTheDestinationAsItWas) {
    ShaderInstanceData& source = NewInstance();
    SettingsOf(source).dialogPage = 44013;
    ShaderInstanceData& destination = NewInstance();
    std::vector<unsigned char> before(sizeof(TovraSettings));
    // A snapshot of the raw bytes covers the channel pointer and each field, whichever one a
    // failed copy might touch.
    std::memcpy(before.data(), destination.settings, before.size());

    // The clone is the first allocation of a copy and has to succeed before a field is written;
    // that keeps the destination whole when it fails.
    host().FailNthAllocation(1);
    EXPECT_EQ(tovra::CopySettings(&source, &destination), 0);
    EXPECT_EQ(std::memcmp(before.data(), destination.settings, before.size()), 0);
    ASSERT_EQ(edition().Messages().size(), 1u);
    EXPECT_EQ(halvex::v7::ToUtf8(edition().Messages()[0].text), "No Environment Base Channel");
    EXPECT_EQ(edition().Messages()[0].type, 0);

    ShaderInstanceData empty{};
    EXPECT_EQ(tovra::CopySettings(&source, &empty), 0);
    EXPECT_EQ(tovra::CopySettings(&empty, &destination), 0);
    // A block without a record fails silently: the count still shows just the message of the
    // failed clone.
    EXPECT_EQ(edition().Messages().size(), 1u);
}

}  // namespace
