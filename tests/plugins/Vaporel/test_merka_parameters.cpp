/*
 * Checks how MERKA settings travel between the settings record and the host's parameter
 * containers. A test fills the record or a container, passes both to HandleSettingsMessage through
 * Send, and then compares fields, container entries or the whole record byte by byte. The id runs
 * and type sets at the top are a second, hand-kept statement of the parameter table, so a change
 * to the table's ids, order or types has to be made here too. The later tests cover what a plain
 * copy would get wrong: knot ids out of range, knot counts that disturb the draw order, and step
 * sizes that are also derived elsewhere.
 */
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "MERKA_Parameters.h"
#include "MERKA_Stored.h"
#include "merka_fixture.h"
#include "parameter_container.h"

namespace {

using hvx7::BaseContainer;
using testing_support::ContainerValues;
using testing_support::SameBytes;
using testing_support::Snapshot;
using testing_support::TypeOf;
using vaporel::Vector;
using vaporel::merka::MerkaSettings;

// Base ids of three ranges with 50 ids in use, where base + k addresses knot k. The bases lie 100
// apart, so base + 50 falls into a gap and not into the next range.
constexpr int32_t kColorIds = 1001500, kPositionIds = 1001600, kMidpointIds = 1001700;

// The ids in output order: runs of consecutive parameter ids, with the knots after the knot count.
std::vector<int32_t> ExpectedIds() {
    // The pair {0, 0} is a marker for the place where the knot ids go, not a run. The other pairs
    // include both ends, and the gaps between them are ids that must not appear in the output. The
    // runs hold 121 ids, which with the 150 knot ids give the 271 the first test asserts.
    const std::pair<int32_t, int32_t> runs[] = {
        {1000001, 1000023}, {0, 0},             {1000024, 1000026}, {1000075, 1000076}, {1000078, 1000081},
        {1000027, 1000029}, {1000031, 1000036}, {1000043, 1000045}, {1000047, 1000052}, {1000059, 1000061},
        {1000063, 1000068}, {1000086, 1000087}, {1000089, 1000091}, {1000093, 1000098}, {1000100, 1000103},
        {1000107, 1000113}, {1000115, 1000124}, {1000126, 1000128}, {1000130, 1000131}, {1000133, 1000134},
        {1000139, 1000142}, {1000144, 1000150}, {1000153, 1000156}, {1000158, 1000162}, {1000164, 1000166},
    };
    std::vector<int32_t> ids;
    for (const auto& [first, last] : runs) {
        if (first == 0) {
            // The three ranges are interleaved knot by knot: 1001500, 1001600, 1001700, then
            // 1001501, 1001601, 1001701, and so on.
            for (int32_t k = 0; k < 50; ++k) {
                for (const int32_t range : {kColorIds, kPositionIds, kMidpointIds}) ids.push_back(range + k);
            }
        }
        // The test on first keeps the marker from adding an id 0, since a run from 0 to 0 would
        // otherwise pass through the loop once.
        for (int32_t id = first; id <= last && first != 0; ++id) ids.push_back(id);
    }
    return ids;
}

// Ids written as integers. An id found neither here nor among the vectors, the knot colours or the
// single bool is expected to be a real, so a new integer parameter missing from this set shows up
// as a type mismatch.
const std::set<int32_t> kLongIds = {1000012, 1000013, 1000014, 1000015, 1000016, 1000017, 1000018, 1000019,
                                    1000020, 1000021, 1000022, 1000023, 1000024, 1000026, 1000078, 1000027,
                                    1000043, 1000059, 1000096, 1000100, 1000115, 1000116, 1000124, 1000146,
                                    1000148, 1000153, 1000158, 1000164, 1000165, 1000166};
const std::set<int32_t> kVectorIds = {1000075, 1000028, 1000044, 1000060, 1000086, 1000090,
                                      1000107, 1000110, 1000121, 1000133, 1000141};

// Gives the type letter that TypeOf should report for an id: b for bool, l for long, v for vector,
// r for real. Knot positions and midpoints match no set and so come out as reals.
char ExpectedType(int32_t id) {
    if (id == 1000025) return 'b';
    if (kLongIds.contains(id)) return 'l';
    const bool knotColor = id >= kColorIds && id < kColorIds + 50;
    return kVectorIds.contains(id) || knotColor ? 'v' : 'r';
}

class MerkaParametersTest : public testing_support::MerkaTest {
protected:
    // Sends one message the way the host would and returns the handler's result, which the tests
    // expect to be 1. Message 112001 writes the record's values into the container, 112003 writes
    // a kind number per id, and 112000 reads the container back into the record.
    static int32_t Send(ShaderInstanceData& block, int32_t message, const BaseContainer& container) {
        return vaporel::merka::HandleSettingsMessage(&block, message, container.Handle());
    }
};

TEST_F(MerkaParametersTest, ValuesAndKindsGoOutInTableOrderWithAllFiftyKnots) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    s.gradient.knotCount = 3;
    s.gradient.drawOrder[2] = 2;
    // Knot 40 lies far past the count of 3, so its values can reach the output only if all 50
    // entries are written whatever the count is.
    s.gradient.knots[40] = {{0.4f, 0.5f, 0.6f}, 0.7f, 0.8f};
    BaseContainer values, kinds;
    ASSERT_EQ(Send(block, 112001, values), 1);
    ASSERT_EQ(Send(block, 112003, kinds), 1);
    const std::vector<int32_t> expectedIds = ExpectedIds();
    // Asserted before the loop, because the loop indexes both containers by the position in this
    // list.
    ASSERT_EQ(expectedIds.size(), 271u);
    ASSERT_EQ(ContainerValues(values).size(), expectedIds.size());
    ASSERT_EQ(ContainerValues(kinds).size(), expectedIds.size());
    for (std::size_t k = 0; k < expectedIds.size(); ++k) {
        const int32_t id = expectedIds[k];
        EXPECT_EQ(ContainerValues(values)[k].first, id) << k;
        EXPECT_EQ(TypeOf(ContainerValues(values)[k].second), ExpectedType(id)) << id;
        EXPECT_EQ(ContainerValues(kinds)[k].first, id) << k;
        const char type = ExpectedType(id);
        // Kind 1 goes with longs and the bool, kind 2 with the rest. The two step counts, 1000096
        // and 1000148, are the exception: they are stored as longs but reported as kind 2.
        const int32_t integerKind = (type == 'l' || type == 'b') && id != 1000096 && id != 1000148 ? 1 : 2;
        EXPECT_EQ(kinds.ReadLong(id, 0), integerKind) << id;
    }
    EXPECT_EQ(kinds.ReadLong(1000025, 0), 1) << "a bool";
    EXPECT_EQ(values.ReadLong(1000023, 0), 3);
    EXPECT_EQ(values.ReadLong(1000148, 0), 10);
    EXPECT_EQ(values.ReadLong(1000096, 0), 4);
    EXPECT_EQ(values.ReadVector(kColorIds + 1, {}).y, 0.077f);
    EXPECT_EQ(values.ReadReal(kPositionIds + 1, 0), 1.0f);
    EXPECT_EQ(values.ReadVector(kColorIds + 40, {}).z, 0.6f) << "a knot past the count as its entry holds it";
    EXPECT_EQ(values.ReadReal(kPositionIds + 40, 0), 0.7f);
    EXPECT_EQ(values.ReadReal(kMidpointIds + 40, 0), 0.8f);
}

// Ids of the table reach their fields; the ids of the record's own id column that the exchange
// table gives to other fields go where the exchange table says.
TEST_F(MerkaParametersTest, EachIdSetsItsOwnField) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    BaseContainer defaults, distinct;
    Send(block, 112001, defaults);
    // Judging by the expectations below, a long becomes the last three digits of its id and a real
    // the same plus 0.5, while a vector holds n, n + 0.25 and n + 0.5. The midpoint of knot 49, id
    // 1001749, is therefore 749.5, and the y of vector 1000110 is 110.25.
    testing_support::PutDistinctValues(defaults, distinct);
    distinct.WriteLong(1000023, 2);  // the knot count has its own test
    ASSERT_EQ(Send(block, 112000, distinct), 1);
    BaseContainer out;
    Send(block, 112001, out);
    // A full round trip proves that no value is lost, but two ids swapped alike on the way in and
    // out would still pass. The field table below catches that by looking at the record itself.
    EXPECT_TRUE(halvex::v7::SameContents(*out.Handle(), *distinct.Handle()));

    const struct {
        const char* name;
        float actual, expected;
    } fields[] = {
        {"patternParam5", s.patternParam5, 6.5f},
        {"reflectionEnabled", static_cast<float>(s.reflectionEnabled), 17},
        {"modulationEnabled", static_cast<float>(s.modulationEnabled), 21},
        {"gradient mode", static_cast<float>(s.gradient.mode), 22},
        {"generalSwitch2", static_cast<float>(s.generalSwitch2), 1},
        {"specular1Mode", static_cast<float>(s.specular1Mode), 27},
        {"specular1StrengthB", s.specular1StrengthB, 35.5f},
        {"diffuseColor", s.diffuseColor.z, 75.5f},
        {"reflectionColor", s.reflectionColor.x, 86},
        {"reflectionJitterParam", s.reflectionJitterParam, 95.5f},
        {"reflectionJitterSteps", static_cast<float>(s.reflectionJitterSteps), 96},
        {"reflectionJitterStepSize", s.reflectionJitterStepSize, 97.5f},
        {"reflectionJitterAmount", s.reflectionJitterAmount, 98.5f},
        {"reflectionParam4", s.reflectionParam4, 103.5f},
        {"facingEdgeColor", s.facingEdgeColor.y, 110.25f},
        {"noiseType", static_cast<float>(s.noiseType), 115},
        {"bumpStrength", s.bumpStrength, 119.5f},
        {"jitterSteps", static_cast<float>(s.jitterSteps), 148},
        {"modulationMode", static_cast<float>(s.modulationMode), 153},
        {"modulationOption", static_cast<float>(s.modulationOption), 158},
        {"modulationSwitch3", static_cast<float>(s.modulationSwitch3), 166},
        {"knot 7 colour", s.gradient.knots[7].color.x, 507},
        {"knot 49 midpoint", s.gradient.knots[49].midpoint, 749.5f},
    };
    for (const auto& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

TEST_F(MerkaParametersTest, KnotIdsSetOnlyTheirKnotsOwnValue) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    const MerkaSettings before = Snapshot(s);

    BaseContainer outside;
    outside.WriteVector(kColorIds + 50, {1, 1, 1});
    outside.WriteReal(kPositionIds + 50, 0.5f);
    outside.WriteReal(kMidpointIds + 50, 0.5f);
    // Ids that name no knot are skipped without failing the message, so the result is still 1.
    ASSERT_EQ(Send(block, 112000, outside), 1);
    EXPECT_TRUE(SameBytes(s, before)) << "knot 50 names no knot";

    BaseContainer inside;
    inside.WriteVector(kColorIds + 49, {0.1f, 0.2f, 0.3f});
    inside.WriteReal(kPositionIds + 23, 0.25f);
    ASSERT_EQ(Send(block, 112000, inside), 1);
    // The expected record is the earlier one with just the two sent values changed, so the byte
    // comparison also notices a write to any other field.
    MerkaSettings expected = before;
    expected.gradient.knots[49].color = {0.1f, 0.2f, 0.3f};
    expected.gradient.knots[23].position = 0.25f;
    EXPECT_TRUE(SameBytes(s, expected)) << "no count, order or other knot changes";
}

// The count never leaves 0..50, and the first `count` draw order entries stay a permutation.
TEST_F(MerkaParametersTest, TheKnotCountKeepsTheGradientValid) {
    // The starting point is a count of 2 with draw order {1, 0} and knot 0 selected. Going to 4
    // appends 2 and 3 behind the existing order; going to 1 removes entry 1 and moves 0 to the
    // front.
    const struct {
        int32_t count, expectedCount;
        std::vector<int32_t> expectedOrder;
        int32_t expectedActive;
    } cases[] = {
        {2, 2, {1, 0}, 0},           // as it was
        {4, 4, {1, 0, 2, 3}, 0},     // the new knots appended
        {1, 1, {0}, 0},              // knot 1 drops out of the order
        {70, 50, {1, 0, 2, 3}, 0},   // limited to the knots the record holds
        {-3, 0, {}, -1},             // no knots: nothing selected
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = NewInstance();
        MerkaSettings& s = SettingsOf(block);
        const MerkaSettings before = Snapshot(s);
        BaseContainer count;
        count.WriteLong(1000023, c.count);
        ASSERT_EQ(Send(block, 112000, count), 1);
        EXPECT_EQ(s.gradient.knotCount, c.expectedCount) << c.count;
        // Compares as many entries as the case lists: the first four of 50 for a count of 70, and
        // none for a count of -3, where activeKnot carries the check.
        EXPECT_EQ(std::vector<int32_t>(s.gradient.drawOrder, s.gradient.drawOrder + c.expectedOrder.size()),
                  c.expectedOrder)
            << c.count;
        EXPECT_EQ(s.gradient.activeKnot, c.expectedActive) << c.count;
        EXPECT_EQ(std::memcmp(s.gradient.knots, before.gradient.knots, sizeof s.gradient.knots), 0) << "the knots stay";
    }
}

TEST_F(MerkaParametersTest, EveryValueOutAndBackInChangesNothing) {
    ShaderInstanceData& block = NewInstance();
    MerkaSettings& s = SettingsOf(block);
    s.gradient.knotCount = 5;
    s.gradient.drawOrder[2] = 4;
    s.gradient.drawOrder[3] = 2;
    s.gradient.drawOrder[4] = 3;
    // Index 52 names none of the 50 knots. It has to survive the round trip, which shows that
    // receiving an unchanged count leaves the selection and the draw order alone.
    s.gradient.activeKnot = 52;
    const MerkaSettings before = Snapshot(s);
    BaseContainer all;
    ASSERT_EQ(Send(block, 112001, all), 1);
    ASSERT_EQ(Send(block, 112000, all), 1);
    EXPECT_TRUE(SameBytes(s, before));

    BaseContainer stepOnly;
    stepOnly.WriteReal(1000097, 0.125f);
    ASSERT_EQ(Send(block, 112000, stepOnly), 1);
    // The sent step size stays as it is: handling the message does not replace it with the
    // quotient that PrecomputeMerkaSettings derives from the step count.
    EXPECT_EQ(s.reflectionJitterStepSize, 0.125f);
    EXPECT_EQ(s.reflectionJitterAmount, before.reflectionJitterAmount) << "the amount is its own parameter";
}

}  // namespace
