/*
 * Moves a record's parameters through containers and checks what arrives. Message 112001 fills a
 * container with the record's values, 112003 fills one with the kind of each value, and 112000
 * sets the record from a container. The first test reads a new record, then carries distinct
 * values into a second record and back out. The second test shows which ids and messages leave a
 * record alone and what a block without a record answers.
 */
#include <set>

#include "FENDO_Parameters.h"
#include "fendo_fixture.h"
#include "parameter_container.h"

namespace {

using hvx7::BaseContainer;
using testing_support::ContainerValues;
using testing_support::SameBytes;
using testing_support::Snapshot;
using vaporel::fendo::FendoSettings;
namespace fendo = vaporel::fendo;

class FendoParametersTest : public testing_support::FendoTest {
protected:
    // The container can be const although 112001 and 112003 fill it, because the writes go through
    // its handle.
    static int32_t Send(ShaderInstanceData& block, int32_t message, const BaseContainer& container) {
        return fendo::HandleSettingsMessage(&block, message, container.Handle());
    }
};

TEST_F(FendoParametersTest, KindsAndValuesOfBothLayers) {
    ShaderInstanceData& block = NewInstance();
    BaseContainer values, kinds;
    ASSERT_EQ(Send(block, 112001, values), 1);
    ASSERT_EQ(Send(block, 112003, kinds), 1);
    ASSERT_EQ(ContainerValues(values).size(), 218u);
    ASSERT_EQ(ContainerValues(kinds).size(), 218u);
    int32_t integerKinds = 0;
    std::set<int32_t> ids;
    for (std::size_t k = 0; k < ContainerValues(values).size(); ++k) {
        const int32_t id = ContainerValues(values)[k].first;
        // Both messages list the ids in the same order, so one index can walk the two containers
        // together.
        EXPECT_EQ(ContainerValues(kinds)[k].first, id);
        ids.insert(id);
        integerKinds += kinds.ReadLong(id, 0) == 1 ? 1 : 0;
        EXPECT_GE(id, 1000001);
        EXPECT_LE(id, 1000309);
    }
    EXPECT_EQ(ids.size(), 218u);
    EXPECT_EQ(integerKinds, 49);
    for (const int32_t id : {1000092, 1000143, 1000240, 1000291}) {
        EXPECT_EQ(kinds.ReadLong(id, 0), 2) << id << ": a count announced as a real";
        // Layer 2's ids lie 148 above layer 1's: 1000092 and 1000240 both leave 56 and expect 4,
        // while 1000143 and 1000291 leave 107 and expect 10.
        EXPECT_EQ(values.ReadLong(id, 0), id % 148 == 1000092 % 148 ? 4 : 10) << id << " travels as a long";
    }
    EXPECT_EQ(values.ReadVector(1000220, {}).x, 0.25f) << "layer 2's diffuse colour";
    EXPECT_EQ(values.ReadReal(1000262, 0.0f), 1000.0f) << "layer 2's bump scale";
    EXPECT_EQ(values.ReadReal(1000007, 0.0f), 0.8f) << "the band distortion";

    // Everything read, changed and set again into another record comes back; layer 2's ids reach
    // layer 2 alone.
    BaseContainer distinct;
    testing_support::PutDistinctValues(values, distinct);
    ShaderInstanceData& other = NewInstance();
    ASSERT_EQ(Send(other, 112000, distinct), 1);
    BaseContainer out;
    Send(other, 112001, out);
    EXPECT_TRUE(halvex::v7::SameContents(*out.Handle(), *distinct.Handle()));
    const FendoSettings& s = SettingsOf(other);
    // The expected numbers follow the ids: layer 2's diffuse colour, 1000220, holds 220, and its
    // layer 1 counterpart, 148 lower, holds 72.
    EXPECT_EQ(s.layer1.diffuseColour.x, 72.0f);
    EXPECT_EQ(s.layer2.diffuseColour.x, 220.0f);
    EXPECT_EQ(s.layer2.anisotropyRuntime, 301);
    EXPECT_EQ(s.layer1.reflectionRuntime, 99.5f);
    EXPECT_EQ(s.blendMixContrast, 13.5f);
}

TEST_F(FendoParametersTest, IdsOfNoParameterPassAndOtherMessages) {
    ShaderInstanceData& block = NewInstance();
    FendoSettings& s = SettingsOf(block);
    const FendoSettings before = Snapshot(s);
    BaseContainer empty;
    ASSERT_EQ(Send(block, 112000, empty), 1);
    EXPECT_TRUE(SameBytes(s, before));

    BaseContainer step;
    step.WriteLong(1000002, 5);
    step.WriteVector(1000220, {0.5f, 0.5f, 0.5f});
    step.WriteLong(1000023, 5);
    // One past the highest id, 1000309; the two other ids of no parameter lie inside the range.
    step.WriteLong(1000310, 5);
    // The step is stored as given and is not derived again from the sample count.
    step.WriteReal(1000093, 0.125f);
    ASSERT_EQ(Send(block, 112000, step), 1);
    FendoSettings expected = before;
    expected.layer2.diffuseColour = {0.5f, 0.5f, 0.5f};
    expected.layer1.reflectionSampleStep = 0.125f;
    EXPECT_TRUE(SameBytes(s, expected)) << "two parameters set; ids of no parameter pass";

    BaseContainer untouched;
    untouched.WriteLong(1000001, 0);
    // A message outside the handled ones still answers 1, but neither side changes: the record
    // does not take the 0 and the container keeps its single entry.
    EXPECT_EQ(Send(block, 111999, untouched), 1);
    EXPECT_EQ(s.layerBlend, 1);
    EXPECT_EQ(ContainerValues(untouched).size(), 1u);

    ShaderInstanceData none{};
    EXPECT_EQ(Send(none, 112001, untouched), 0) << "no record";
    EXPECT_EQ(Send(none, 112004, untouched), 0);
}

}  // namespace
