/*
 * Drives the settings record through HandleSettingsMessage and compares what goes into and comes
 * out of parameter containers. Message 112000 sets fields from a container, 112001 puts the values
 * into one, 112003 puts a kind number for each id, and 112004 goes on to the environment channel.
 * The id runs and type sets below are the expected parameter table, against which the order and
 * types of the output are checked. The tests then cover round trips, foreign ids, containers that
 * already hold something, and a block without a settings record.
 */
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TOVRA_Parameters.h"
#include "TOVRA_Stored.h"
#include "parameter_container.h"
#include "tovra_fixture.h"

namespace {

using halvex::v7::ContainerValue;
using hvx7::BaseContainer;
using testing_support::SameBytes;
using testing_support::Snapshot;
using testing_support::TypeOf;
using vaporel::Vector;
using vaporel::tovra::TovraSettings;

// The parameter ids in output order, as runs of consecutive ids.
std::vector<int32_t> ExpectedIds() {
    // Both ends of a run are included, and the runs are not in ascending order: 1000062 comes
    // before 1000014, and 1000083 before 1000082. Sorting or merging them would break the
    // comparison by position. Together they give 122 ids.
    const std::pair<int32_t, int32_t> runs[] = {
        {1000001, 1000010}, {1000012, 1000013}, {1000062, 1000063}, {1000065, 1000068}, {1000072, 1000073},
        {1000075, 1000078}, {1000014, 1000016}, {1000018, 1000023}, {1000030, 1000032}, {1000034, 1000039},
        {1000046, 1000048}, {1000050, 1000055}, {1000083, 1000083}, {1000082, 1000082}, {1000084, 1000093},
        {1000095, 1000096}, {1000098, 1000100}, {1000102, 1000108}, {1000112, 1000118}, {1000120, 1000129},
        {1000131, 1000133}, {1000135, 1000136}, {1000138, 1000139}, {1000144, 1000147}, {1000149, 1000155},
        {1000158, 1000161}, {1000163, 1000167}, {1000169, 1000171},
    };
    std::vector<int32_t> ids;
    for (const auto& [first, last] : runs) {
        for (int32_t id = first; id <= last; ++id) ids.push_back(id);
    }
    return ids;
}

// The three sets share no id. An id of the table that is in none of them is expected to be a real,
// so a new parameter of another type has to be entered here as well as in the runs.
const std::set<int32_t> kLongIds = {1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008,
                                    1000009, 1000010, 1000013, 1000065, 1000075, 1000014, 1000030, 1000046,
                                    1000082, 1000105, 1000120, 1000121, 1000129, 1000151, 1000153, 1000158,
                                    1000163, 1000169, 1000170, 1000171};
const std::set<int32_t> kBoolIds = {1000012, 1000088};
const std::set<int32_t> kVectorIds = {1000062, 1000072, 1000015, 1000031, 1000047, 1000091, 1000093,
                                      1000095, 1000099, 1000112, 1000115, 1000126, 1000138, 1000146};

// Gives the type letter that TypeOf is compared with: l for a long, b for a bool, v for a vector
// and r for whatever is left. 1000063 is in no set and so gives r.
char ExpectedType(int32_t id) {
    return kLongIds.contains(id) ? 'l' : kBoolIds.contains(id) ? 'b' : kVectorIds.contains(id) ? 'v' : 'r';
}

class TovraParametersTest : public testing_support::TovraTest {
protected:
    // Takes the container as const even for the messages that fill it: the handle gives access to
    // the contents, so a put through it shows in the caller's container.
    static int32_t Send(ShaderInstanceData& block, int32_t message, const BaseContainer& container) {
        return vaporel::tovra::HandleSettingsMessage(&block, message, container.Handle());
    }
    static const std::vector<std::pair<int32_t, ContainerValue>>& Values(const BaseContainer& container) {
        return testing_support::ContainerValues(container);
    }
};

TEST_F(TovraParametersTest, ValuesAndKindsGoOutInTableOrderWithTheirTypes) {
    ShaderInstanceData& block = NewInstance();
    BaseContainer values, kinds;
    ASSERT_EQ(Send(block, 112001, values), 1);
    ASSERT_EQ(Send(block, 112003, kinds), 1);
    const std::vector<int32_t> expectedIds = ExpectedIds();
    // The sizes are asserted before the loop, which indexes both outputs by the position in the
    // expected list and would read past the end of a shorter one.
    ASSERT_EQ(Values(values).size(), expectedIds.size());
    ASSERT_EQ(Values(kinds).size(), expectedIds.size());
    for (std::size_t k = 0; k < expectedIds.size(); ++k) {
        const int32_t id = expectedIds[k];
        EXPECT_EQ(Values(values)[k].first, id) << k;
        EXPECT_EQ(TypeOf(Values(values)[k].second), ExpectedType(id)) << id;
        EXPECT_EQ(Values(kinds)[k].first, id) << k;
        // Longs and bools are reported as kind 1, reals and vectors as kind 2. The one exception
        // is 1000153, whose value is a long but whose kind is 2.
        const int32_t integerKind = (kLongIds.contains(id) || kBoolIds.contains(id)) && id != 1000153 ? 1 : 2;
        EXPECT_EQ(kinds.ReadLong(id, 0), integerKind) << id;
    }
    EXPECT_EQ(kinds.ReadLong(1000153, 0), 2) << "a long reported as a real";
    EXPECT_EQ(values.ReadLong(1000153, 0), 10);
    // The default step size fits the default of 10 steps: 2 / (10 - 1) = 2/9.
    EXPECT_EQ(values.ReadReal(1000154, 0), 2.0f / 9.0f);
    EXPECT_EQ(values.ReadVector(1000062, {}).z, 0.6f);
}

// Every parameter gets a value of its own; each id sets its own field and reads back from it.
TEST_F(TovraParametersTest, EachIdSetsItsOwnField) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& s = SettingsOf(block);
    BaseContainer defaults, distinct;
    // The defaults are fetched first because they supply the ids and types from which the distinct
    // values are made.
    Send(block, 112001, defaults);
    testing_support::PutDistinctValues(defaults, distinct);
    const TovraSettings before = Snapshot(s);
    ASSERT_EQ(Send(block, 112000, distinct), 1);
    BaseContainer out;
    Send(block, 112001, out);
    // Comparing whole containers shows that each value comes back under its own id. Two ids
    // sharing a field could not both return their different values.
    EXPECT_TRUE(halvex::v7::SameContents(*out.Handle(), *distinct.Handle()));

    // The round trip alone would not notice two ids of the same type with exchanged fields, so
    // this table ties fields to ids. A long holds the id less 1000000, a real the same plus 0.5,
    // and a vector counts up by 0.25 from x to z: 1000072 has z = 72.5 and 1000093 has y = 93.25.
    const struct {
        const char* name;
        float actual, expected;
    } fields[] = {
        {"diffuseEnabled", static_cast<float>(s.diffuseEnabled), 1},
        {"generalSwitch2", static_cast<float>(s.generalSwitch2), 1},
        {"transparencySwitch", static_cast<float>(s.transparencySwitch), 0},
        {"diffuseColor", s.diffuseColor.x, 62},
        {"diffuseIntensity", s.diffuseIntensity, 63.5f},
        {"diffuseBalance", s.diffuseBalance, 68.5f},
        {"diffuse2Color", s.diffuse2Color.z, 72.5f},
        {"diffuse2Intensity", s.diffuse2Intensity, 73.5f},
        {"diffuse2Balance", s.diffuse2Balance, 78.5f},
        {"specular1Mode", static_cast<float>(s.specular1Mode), 14},
        {"specular1Falloff", s.specular1Falloff, 23.5f},
        {"specular3Size", s.specular3Size, 51.5f},
        {"transparencyMode", static_cast<float>(s.transparencyMode), 82},
        {"transparencyAmount", s.transparencyAmount, 83.5f},
        {"transparencyColorScaled", s.transparencyColorScaled.y, 93.25f},
        {"reflectionParam4", s.reflectionParam4, 108.5f},
        {"bumpStrength", s.bumpStrength, 124.5f},
        {"renderScale", s.renderScale, 131.5f},
        {"jitterSteps", static_cast<float>(s.jitterSteps), 153},
        {"jitterStepSize", s.jitterStepSize, 154.5f},
        {"modulationOption", static_cast<float>(s.modulationOption), 163},
        {"modulationSwitch3", static_cast<float>(s.modulationSwitch3), 171},
    };
    for (const auto& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;

    // Nothing but the parameters changes: no header, derived value, table or channel.
    EXPECT_EQ(s.changed, before.changed);
    EXPECT_EQ(s.noiseScale, before.noiseScale);
    EXPECT_EQ(s.specular1Exponent, before.specular1Exponent);
    EXPECT_EQ(s.specular3SizeCurve, before.specular3SizeCurve);
    EXPECT_EQ(s.environmentChannel, before.environmentChannel);
    EXPECT_EQ(std::memcmp(s.jitterTable, before.jitterTable, sizeof s.jitterTable), 0);

    // All values out, then in: every field stays as it is.
    const TovraSettings set = Snapshot(s);
    // This output comes from the record itself, so sending it back has to leave the bytes of the
    // whole record equal, not just the fields named above.
    BaseContainer all;
    Send(block, 112001, all);
    ASSERT_EQ(Send(block, 112000, all), 1);
    EXPECT_TRUE(SameBytes(s, set));
}

TEST_F(TovraParametersTest, SettingWalksTheContainerAndPassesOverOtherIds) {
    // Three of the six ids are not in the table: 1000011 lies in a gap between runs, 999999 before
    // the first id and 1000172 after the last. They stand between known ids, so a walk that
    // stopped at an unknown one would miss later values.
    BaseContainer values;
    values.WriteLong(1000011, 5);
    values.WriteReal(1000063, 2.0f);
    values.WriteLong(999999, 1);
    values.WriteReal(1000172, 3.0f);
    values.WriteLong(1000001, 0);
    values.WriteBool(1000088, false);
    BaseContainer reversed;
    // Copies the six entries from last to first. Each is read and written with its own type, as
    // the container keeps typed values.
    for (int32_t index = 5; index >= 0; --index) {
        const int32_t id = values.IdAtIndex(index);
        if (id == 1000063 || id == 1000172) reversed.WriteReal(id, values.ReadReal(id, 0));
        else if (id == 1000088) reversed.WriteBool(id, values.ReadBool(id, true));
        else reversed.WriteLong(id, values.ReadLong(id, 0));
    }

    ShaderInstanceData& first = NewInstance();
    // The expectation starts from the untouched record and changes just the three known fields, so
    // a foreign id that wrote anywhere would show in the byte comparison.
    TovraSettings expected = Snapshot(SettingsOf(first));
    expected.diffuseIntensity = 2.0f;
    expected.diffuseEnabled = 0;
    expected.transparencySwitch = 0;
    ASSERT_EQ(Send(first, 112000, values), 1);
    EXPECT_TRUE(SameBytes(SettingsOf(first), expected));

    ShaderInstanceData& second = NewInstance();
    ASSERT_EQ(Send(second, 112000, reversed), 1);
    // CompareSettings has to answer 1 here: the same values sent in the opposite order give equal
    // settings.
    EXPECT_EQ(vaporel::tovra::CompareSettings(&first, &second), 1);

    const TovraSettings unchanged = Snapshot(SettingsOf(second));
    // An empty container and a null handle are both answered with 1 and leave the record as it
    // was.
    EXPECT_EQ(Send(second, 112000, BaseContainer()), 1);
    EXPECT_EQ(vaporel::tovra::HandleSettingsMessage(&second, 112000, nullptr), 1);
    EXPECT_TRUE(SameBytes(SettingsOf(second), unchanged));
}

// Jitter step counts are kept as they are sent, also beyond what a render takes.
TEST_F(TovraParametersTest, JitterStepsAreKeptAsSent) {
    for (const int32_t sent : {12, 100000, 100001, 2147483647, -1}) {
        // A new block for each count, so that no value kept from the previous round can pass for
        // the one just sent.
        ShaderInstanceData& block = NewInstance();
        BaseContainer values;
        values.WriteLong(1000153, sent);
        ASSERT_EQ(Send(block, 112000, values), 1);
        EXPECT_EQ(SettingsOf(block).jitterSteps, sent);
    }
}

TEST_F(TovraParametersTest, PutsAddToWhatTheContainerHolds) {
    ShaderInstanceData& block = NewInstance();
    BaseContainer values;
    values.WriteLong(5, 42);
    // This id is in the table, while 5 is not. The put replaces the 9.0 with the default 1.0 and
    // adds no second entry, which is why the size grows by one over the table: 123 entries.
    values.WriteReal(1000063, 9.0f);
    ASSERT_EQ(Send(block, 112001, values), 1);
    EXPECT_EQ(values.IdAtIndex(0), 5);
    EXPECT_EQ(values.ReadLong(5, 0), 42);
    EXPECT_EQ(values.ReadReal(1000063, 0), 1.0f) << "the parameter's value in place of the old one";
    EXPECT_EQ(Values(values).size(), ExpectedIds().size() + 1);
}

TEST_F(TovraParametersTest, OtherMessagesAndTheEnvironmentChannel) {
    ShaderInstanceData& block = NewInstance();
    const TovraSettings before = Snapshot(SettingsOf(block));
    BaseContainer container;
    container.WriteLong(1000001, 0);
    // Messages without a meaning here are still answered with 1. They must neither read the
    // container, whose 1000001 would switch a field to 0, nor add to it, nor reach the channel.
    for (const int32_t message : {0, 112002, 112005, -1}) EXPECT_EQ(Send(block, message, container), 1) << message;
    EXPECT_TRUE(SameBytes(SettingsOf(block), before));
    EXPECT_EQ(Values(container).size(), 1u);
    EXPECT_TRUE(SettingsOf(block).environmentChannel->notified.empty());

    // For this message the result is the channel's, not a fixed 1, and the channel notes the
    // message number it was given.
    EXPECT_EQ(Send(block, 112004, container), 1) << "the channel's answer";
    EXPECT_EQ(SettingsOf(block).environmentChannel->notified, (std::vector<int32_t>{112004}));

    // A block without a settings record: setting and putting still answer 1 but do nothing, while
    // the forwarded message answers 0, having no channel to ask.
    ShaderInstanceData empty{};
    for (const int32_t message : {112000, 112001, 112003}) EXPECT_EQ(Send(empty, message, container), 1);
    EXPECT_EQ(Send(empty, 112004, container), 0);
    EXPECT_EQ(Values(container).size(), 1u) << "nothing put without a record";
}

}  // namespace
