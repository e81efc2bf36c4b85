/*
 * Checks how SILPO's settings travel through parameter containers by message: 112001 writes the
 * values out, 112003 writes a kind for each id, and 112000 reads a container back into the
 * settings. Helper tables state the expected ids, their order and their types independently of the
 * handler, and the tests compare its output with them. Each test takes its block from the fixture
 * and sends messages to it through one helper. Where a message must leave fields alone, a snapshot
 * of the settings is compared byte by byte, so a change to an unrelated field fails too.
 */
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "SILPO_Parameters.h"
#include "parameter_container.h"
#include "silpo_fixture.h"

namespace {

using hvx7::BaseContainer;
using testing_support::ContainerValues;
using testing_support::SameBytes;
using testing_support::Snapshot;
using testing_support::TypeOf;
using vaporel::silpo::SilpoSettings;

// The knots of a gradient: colour, position and midpoint of knot k under these ids + k.
struct KnotIds {
    // First ids of three ranges. The bases lie 100 apart and a gradient has 50 knots, so the
    // ranges cannot overlap: colours of the first gradient end at 1002049, positions start at
    // 1002100.
    int32_t color, position, midpoint;
};
constexpr KnotIds kColorKnots = {1002000, 1002100, 1002200};
constexpr KnotIds kTransparencyKnots = {1003000, 1003100, 1003200};

// Goes knot by knot, not range by range: 1002000, 1002100, 1002200, then 1002001, 1002101, 1002201
// and so on, 150 ids per gradient.
void AppendKnots(std::vector<int32_t>& ids, const KnotIds& knots) {
    for (int32_t k = 0; k < 50; ++k) {
        for (const int32_t range : {knots.color, knots.position, knots.midpoint}) ids.push_back(range + k);
    }
}

// The ids in output order: runs of consecutive parameter ids, each gradient's knots after its count.
std::vector<int32_t> ExpectedIds() {
    // Both ends of a run are included. A first id of 0 is a marker instead of a run: {0, 1} stands
    // for the colour knots and {0, 2} for the transparency knots. The order of the entries is
    // itself under test, so sorting them would break the comparison.
    const std::pair<int32_t, int32_t> runs[] = {
        {1000001, 1000013}, {0, 1},
        {1000014, 1000015}, {0, 2},
        {1000016, 1000018}, {1000067, 1000068},
        {1000070, 1000073}, {1000077, 1000078},
        {1000080, 1000083}, {1000019, 1000021},
        {1000023, 1000028}, {1000035, 1000037},
        {1000039, 1000044}, {1000051, 1000053},
        {1000055, 1000060}, {1000087, 1000098},
        {1000100, 1000101}, {1000103, 1000105},
        {1000107, 1000112}, {1000114, 1000116},
        {1000121, 1000127}, {1000129, 1000138},
        {1000140, 1000142}, {1000144, 1000145},
        {1000147, 1000148}, {1000153, 1000156},
        {1000158, 1000164}, {1000167, 1000170},
        {1000173, 1000176}, {1000178, 1000180},
    };
    std::vector<int32_t> ids;
    for (const auto& [first, last] : runs) {
        if (first == 0) AppendKnots(ids, last == 1 ? kColorKnots : kTransparencyKnots);
        // The test for 0 keeps a marker from being taken as a run; without it {0, 2} would also
        // append the ids 0, 1 and 2.
        for (int32_t id = first; id <= last && first != 0; ++id) ids.push_back(id);
    }
    return ids;
}

// Ids that go out as whole numbers. An id missing from this set and the two below is expected as a
// real, so a new integer, bool or vector parameter has to be entered here as well as in the runs.
const std::set<int32_t> kLongIds = {1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008, 1000009,
                                    1000010, 1000011, 1000012, 1000013, 1000014, 1000015, 1000016, 1000018, 1000070,
                                    1000080, 1000019, 1000035, 1000051, 1000110, 1000114, 1000129, 1000130, 1000138,
                                    1000160, 1000162, 1000167, 1000178, 1000179, 1000180};
const std::set<int32_t> kBoolIds = {1000017, 1000088, 1000093};
const std::set<int32_t> kVectorIds = {1000067, 1000077, 1000020, 1000036, 1000052, 1000096, 1000098,
                                      1000100, 1000104, 1000121, 1000124, 1000135, 1000147, 1000155};

// Gives the type letter a value must have: b for bool, l for long, v for vector, r for real. Of
// the knot ids just the colours are vectors; 1002049 gives v, while 1002100, the first position,
// falls through to r.
char ExpectedType(int32_t id) {
    if (kBoolIds.contains(id)) return 'b';
    if (kLongIds.contains(id)) return 'l';
    const bool knotColor = (id >= kColorKnots.color && id < kColorKnots.color + 50) ||
                           (id >= kTransparencyKnots.color && id < kTransparencyKnots.color + 50);
    return kVectorIds.contains(id) || knotColor ? 'v' : 'r';
}

class SilpoParametersTest : public testing_support::SilpoTest {
protected:
    static int32_t Send(ShaderInstanceData& block, int32_t message, const BaseContainer& container) {
        return vaporel::silpo::HandleSettingsMessage(&block, message, container.Handle());
    }
};

// Compares both outputs with the expected table position by position, then spot-checks some
// values. Knot 40 of the transparency gradient is filled beforehand to show that knots past the
// count are written too.
TEST_F(SilpoParametersTest, ValuesAndKindsGoOutInTableOrderWithAllFiftyKnotsOfEach) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    s.angleTransparencyGradient.knots[40] = {{0.4f, 0.5f, 0.6f}, 0.7f, 0.8f};
    BaseContainer values, kinds;
    ASSERT_EQ(Send(block, 112001, values), 1);
    ASSERT_EQ(Send(block, 112003, kinds), 1);
    const std::vector<int32_t> expectedIds = ExpectedIds();
    // 129 single parameters and 2 x 150 knot ids. The size checks are assertions that end the
    // test, because the loop below indexes both containers by position in the expected list.
    ASSERT_EQ(expectedIds.size(), 429u);
    ASSERT_EQ(ContainerValues(values).size(), expectedIds.size());
    ASSERT_EQ(ContainerValues(kinds).size(), expectedIds.size());
    int32_t integerKinds = 0;
    for (std::size_t k = 0; k < expectedIds.size(); ++k) {
        const int32_t id = expectedIds[k];
        EXPECT_EQ(ContainerValues(values)[k].first, id) << k;
        EXPECT_EQ(TypeOf(ContainerValues(values)[k].second), ExpectedType(id)) << id;
        EXPECT_EQ(ContainerValues(kinds)[k].first, id) << k;
        const char type = ExpectedType(id);
        // Longs and bools share kind 1; reals and vectors share kind 2.
        const int32_t kind = type == 'l' || type == 'b' ? 1 : 2;
        EXPECT_EQ(kinds.ReadLong(id, 0), kind) << id;
        integerKinds += kind == 1 ? 1 : 0;
    }
    // The 33 long ids and the 3 bool ids. The total catches an id that sits in a type set but is
    // absent from the runs, which the loop would not notice.
    EXPECT_EQ(integerKinds, 36);
    EXPECT_EQ(values.ReadLong(1000013, 0), 3);
    EXPECT_EQ(values.ReadLong(1000014, 0), 1);
    EXPECT_EQ(values.ReadReal(1000072, 0), -0.5f) << "diffuseAmount";
    EXPECT_EQ(values.ReadVector(kColorKnots.color + 1, {}).y, 0.72f);
    EXPECT_EQ(values.ReadReal(kColorKnots.position + 1, 0), 0.3f);
    EXPECT_EQ(values.ReadVector(kTransparencyKnots.color + 40, {}).z, 0.6f) << "a knot past the count";
    EXPECT_EQ(values.ReadReal(kTransparencyKnots.midpoint + 40, 0), 0.8f);
}

// Sends a different value for the ids, reads them back, then looks at the fields themselves. The
// expected numbers follow the last three digits of the id: a long gets that number, a real half
// more, a vector the number, a quarter more and half more in x, y and z. Id 1003249, the midpoint
// of transparency knot 49, therefore gives 249.5.
TEST_F(SilpoParametersTest, EachIdSetsItsOwnField) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    BaseContainer defaults, distinct;
    Send(block, 112001, defaults);
    testing_support::PutDistinctValues(defaults, distinct);
    // 2 lies within the valid 0..50, so both counts come back unchanged and the comparison of
    // whole containers holds.
    distinct.WriteLong(1000013, 2);  // the knot counts have their own test
    distinct.WriteLong(1000015, 2);
    ASSERT_EQ(Send(block, 112000, distinct), 1);
    BaseContainer out;
    Send(block, 112001, out);
    EXPECT_TRUE(halvex::v7::SameContents(*out.Handle(), *distinct.Handle()));

    // The round trip above would still pass if two ids were swapped in the same way on reading and
    // writing. Naming the fields catches that.
    const struct {
        const char* name;
        float actual, expected;
    } fields[] = {
        {"angleGradientsEnabled", static_cast<float>(s.angleGradientsEnabled), 1},
        {"anisotropyEnabled", static_cast<float>(s.anisotropyEnabled), 11},
        {"colour gradient mode", static_cast<float>(s.angleColorGradient.mode), 12},
        {"transparency gradient mode", static_cast<float>(s.angleTransparencyGradient.mode), 14},
        {"extraFlag2", static_cast<float>(s.extraFlag2), 1},
        {"specular1Option", static_cast<float>(s.specular1Option), 19},
        {"specular1Reserved", s.specular1Reserved, 26.5f},
        {"specular2EdgeFalloff", s.specular2EdgeFalloff, 44.5f},
        {"specular3Color", s.specular3Color.y, 52.25f},
        {"diffuseModel", static_cast<float>(s.diffuseModel), 70},
        {"diffuse2Color", s.diffuse2Color.z, 77.5f},
        {"diffuse2Contrast", s.diffuse2Contrast, 83.5f},
        {"totalReflectionFallback", static_cast<float>(s.totalReflectionFallback), 0},
        {"transparencyColorScaled", s.transparencyColorScaled.x, 98},
        {"reflectionSampleStep", s.reflectionSampleStep, 111.5f},
        {"reflectionFadeEnd", s.reflectionFadeEnd, 116.5f},
        {"ambientFalloff", s.ambientFalloff, 127.5f},
        {"bumpMode", static_cast<float>(s.bumpMode), 138},
        {"noiseHigh", s.noiseHigh, 145.5f},
        {"environmentSamples", static_cast<float>(s.environmentSamples), 162},
        {"environmentJitter", s.environmentJitter, 164.5f},
        {"anisotropyModeScale", s.anisotropyModeScale, 168.5f},
        {"specular3Widened", static_cast<float>(s.specular3Widened), 180},
        {"colour knot 7", s.angleColorGradient.knots[7].color.x, 7},
        {"transparency knot 49 midpoint", s.angleTransparencyGradient.knots[49].midpoint, 249.5f},
    };
    // Exact comparison works here because halves and quarters of this size have exact float
    // values.
    for (const auto& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

// One id changes exactly its field; knot index 50 names no knot.
TEST_F(SilpoParametersTest, AContainerWithOneIdChangesOneField) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    const SilpoSettings before = Snapshot(s);

    BaseContainer outside;
    // 1002050 is one past the last colour knot and still below the first position id, so a range
    // check that is one too wide would write behind the knots.
    outside.WriteVector(kColorKnots.color + 50, {1, 1, 1});
    outside.WriteReal(kTransparencyKnots.position + 50, 0.5f);
    // 1000099 falls in the gap between the runs ending at 1000098 and starting at 1000100; 1000181
    // follows the last run.
    outside.WriteReal(1000099, 0.5f);
    outside.WriteLong(1000181, 1);
    ASSERT_EQ(Send(block, 112000, outside), 1);
    EXPECT_TRUE(SameBytes(s, before)) << "ids that name no parameter";
    ASSERT_EQ(Send(block, 112000, BaseContainer()), 1);
    EXPECT_TRUE(SameBytes(s, before)) << "an empty container";

    // Each case pairs the container entry with the same change made by hand to a copy of the
    // settings. The lambdas capture nothing, which lets them convert to plain function pointers.
    const struct {
        const char* name;
        void (*put)(BaseContainer&);
        void (*expect)(SilpoSettings&);
    } cases[] = {
        {"colour knot 49",
         [](BaseContainer& c) {
             c.WriteVector(1002049, {0.1f, 0.2f, 0.3f});
         },
         [](SilpoSettings& e) {
             e.angleColorGradient.knots[49].color = {0.1f, 0.2f, 0.3f};
         }},
        {"diffuse2Brightness", [](BaseContainer& c) { c.WriteReal(1000078, 0.5f); },
         [](SilpoSettings& e) { e.diffuse2Brightness = 0.5f; }},
        {"environmentEdgeColor",
         [](BaseContainer& c) {
             c.WriteVector(1000155, {0.1f, 0.2f, 0.3f});
         },
         [](SilpoSettings& e) {
             e.environmentEdgeColor = {0.1f, 0.2f, 0.3f};
         }},
        {"detectExit", [](BaseContainer& c) { c.WriteBool(1000093, false); },
         [](SilpoSettings& e) { e.detectExit = 0; }},
        {"a sample count beyond what a render takes", [](BaseContainer& c) { c.WriteLong(1000162, 2000000000); },
         [](SilpoSettings& e) { e.environmentSamples = 2000000000; }},
    };
    for (const auto& c : cases) {
        // A new instance per case keeps one case's change out of the next; the copy is taken
        // before the message is sent.
        ShaderInstanceData& one = NewInstance();
        SilpoSettings expected = Snapshot(SettingsOf(one));
        BaseContainer container;
        c.put(container);
        ASSERT_EQ(Send(one, 112000, container), 1);
        c.expect(expected);
        EXPECT_TRUE(SameBytes(SettingsOf(one), expected)) << c.name;
    }
}

// The counts never leave 0..50, and the first `count` draw order entries stay a permutation.
TEST_F(SilpoParametersTest, TheKnotCountsKeepTheGradientsValid) {
    // The colour gradient starts with 3 knots in the order 2, 1, 0. Raising the count to 5 keeps
    // that order and appends 3 and 4; lowering it to 1 leaves just knot 0. 90 is cut to 50 and -2
    // raised to 0, where no knot can be active and the index becomes -1.
    const struct {
        int32_t id, count, expectedCount;
        std::vector<int32_t> expectedOrder;
        int32_t expectedActive;
    } cases[] = {
        {1000013, 5, 5, {2, 1, 0, 3, 4}, 0}, {1000013, 1, 1, {0}, 0},  {1000013, 90, 50, {2, 1, 0, 3}, 0},
        {1000015, 3, 3, {1, 0, 2}, 0},       {1000015, -2, 0, {}, -1},
    };
    for (const auto& c : cases) {
        ShaderInstanceData& block = NewInstance();
        const SilpoSettings& s = SettingsOf(block);
        BaseContainer count;
        count.WriteLong(c.id, c.count);
        ASSERT_EQ(Send(block, 112000, count), 1);
        const vaporel::Gradient& g = c.id == 1000013 ? s.angleColorGradient : s.angleTransparencyGradient;
        EXPECT_EQ(g.knotCount, c.expectedCount) << c.id << " " << c.count;
        // Compares as many entries as the case lists: the first four of 50 for the count 90, and
        // none for the count 0.
        EXPECT_EQ(std::vector<int32_t>(g.drawOrder, g.drawOrder + c.expectedOrder.size()), c.expectedOrder)
            << c.id << " " << c.count;
        EXPECT_EQ(g.activeKnot, c.expectedActive) << c.id << " " << c.count;
    }
}

TEST_F(SilpoParametersTest, EveryValueOutAndBackInChangesNothing) {
    ShaderInstanceData& block = NewInstance();
    SilpoSettings& s = SettingsOf(block);
    s.diffuse2Color = {0.1f, 0.2f, 0.3f};
    s.diffuse2Model = 1;
    // 51 names no knot. Reading back an unchanged count must leave even this index as it is, or
    // the byte comparison below fails.
    s.angleColorGradient.activeKnot = 51;
    const SilpoSettings before = Snapshot(s);
    BaseContainer all;
    ASSERT_EQ(Send(block, 112001, all), 1);
    ASSERT_EQ(Send(block, 112000, all), 1);
    EXPECT_TRUE(SameBytes(s, before));
}

// Messages 112002 and 5 answer 1 and ignore the container, although it holds a valid id. 112004 is
// passed on to the environment channel, so its answer must equal that of a direct call with the
// same arguments.
TEST_F(SilpoParametersTest, OtherMessagesAndBlocksWithoutRecord) {
    ShaderInstanceData& block = NewInstance();
    const SilpoSettings before = Snapshot(SettingsOf(block));
    BaseContainer container;
    container.WriteLong(1000001, 0);
    EXPECT_EQ(Send(block, 112002, container), 1);
    EXPECT_EQ(Send(block, 5, container), 1);
    EXPECT_TRUE(SameBytes(SettingsOf(block), before));
    EXPECT_EQ(Send(block, 112004, container),
              hvx7::BaseChannel::Notify(SettingsOf(block).environmentChannel, 112004, container.Handle()));

    // A zeroed block has no settings record. The handler must cope with that: 112000 still answers
    // 1, while 112004, with no channel to reach, answers 0.
    ShaderInstanceData empty{};
    EXPECT_EQ(Send(empty, 112000, container), 1);
    EXPECT_EQ(Send(empty, 112004, container), 0);
}

}  // namespace
