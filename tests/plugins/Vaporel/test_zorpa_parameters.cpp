/*
 * Checks how the settings record travels through HandleSettingsMessage: 112001 copies the values
 * out, 112003 the kinds, 112000 sets the record from a container, and 112004 is passed on to the
 * environment channel. Each test makes an instance, sends messages with a container, and then
 * compares the container with the live record behind SettingsOf. The mask channel's own settings
 * travel as a container nested under one id, so the messages that channel received are checked
 * beside the values.
 */
#include <set>

#include "ZORPA_Parameters.h"
#include "host_v7_objects.h"
#include "parameter_container.h"
#include "zorpa_fixture.h"

namespace {

using hvx7::BaseContainer;
using testing_support::ContainerValues;
using testing_support::SameBytes;
using testing_support::Snapshot;
using vaporel::zorpa::ZorpaSettings;
namespace zorpa = vaporel::zorpa;

constexpr int32_t kMaskChannelId = 1000031;

// Stores both values under the same id in two otherwise empty containers, so that SameContents can
// compare them whatever type they hold. The ids have to match, or equal values would count as
// different contents.
bool SameValue(const halvex::v7::ContainerValue& a, const halvex::v7::ContainerValue& b) {
    halvex::v7::ContainerObject first(0), second(0);
    first.Store(1, a);
    second.Store(1, b);
    return halvex::v7::SameContents(first, second);
}

class ZorpaParametersTest : public testing_support::ZorpaTest {
protected:
    // The container is const here, yet 112001 and 112003 fill it: the handler writes through the
    // handle, not through this reference.
    static int32_t Send(ShaderInstanceData& block, int32_t message, const BaseContainer& container) {
        return zorpa::HandleSettingsMessage(&block, message, container.Handle());
    }
    // Refers to the channel's live list, which grows with each message. An expectation therefore
    // names everything the channel has received since its instance was made.
    static const std::vector<int32_t>& MaskMessages(ShaderInstanceData& block) {
        return SettingsOf(block).quorinChannel->notified;
    }
};

TEST_F(ZorpaParametersTest, KindsAndValuesOfBothLayersAndTheMaskChannel) {
    ShaderInstanceData& block = NewInstance();
    BaseContainer values, kinds;
    ASSERT_EQ(Send(block, 112001, values), 1);
    ASSERT_EQ(Send(block, 112003, kinds), 1);
    ASSERT_EQ(ContainerValues(values).size(), 242u);
    ASSERT_EQ(ContainerValues(kinds).size(), 242u);
    EXPECT_EQ(MaskMessages(block), (std::vector<int32_t>{112001, 112003})) << "the channel asked for its own";
    int32_t integerKinds = 0, realKinds = 0;
    std::set<int32_t> ids;
    for (const auto& [id, kind] : ContainerValues(kinds)) {
        ids.insert(id);
        // The mask channel announces a nested container instead of a number, so it is left out of
        // the two counts and its value is looked up separately below.
        if (id == kMaskChannelId) {
            EXPECT_TRUE(std::holds_alternative<halvex::v7::ContainerObject*>(kind));
            continue;
        }
        integerKinds += kinds.ReadLong(id, 0) == 1 ? 1 : 0;
        realKinds += kinds.ReadLong(id, 0) == 2 ? 1 : 0;
        EXPECT_NE(values.Handle()->Find(id), nullptr) << id;
    }
    // A set drops duplicates, so 242 ids here mean that no id is announced twice. The 54 integers,
    // the 187 reals and the one mask channel add up to the same 242, which leaves no id with
    // another kind.
    EXPECT_EQ(ids.size(), 242u);
    EXPECT_EQ(integerKinds, 54);
    EXPECT_EQ(realKinds, 187);
    EXPECT_TRUE(values.ReadContainer(kMaskChannelId).Handle()) << "the channel's values under 1000031";
    for (const int32_t id : {1000110, 1000162, 1000260, 1000312}) {
        EXPECT_EQ(kinds.ReadLong(id, 0), 2) << id << ": a count announced as a real";
        EXPECT_TRUE(std::holds_alternative<int32_t>(*values.Handle()->Find(id))) << id << " travels as a long";
    }
    EXPECT_EQ(testing_support::TypeOf(*values.Handle()->Find(1000005)), 'b') << "the mask switch is a flag";
    // Ids inside the covered range that must stay without a value; the last one is 1000195.
    for (const int32_t unnamed : {1000002, 1000045, 1000128, 1000182 + 13}) {
        EXPECT_EQ(values.Handle()->Find(unnamed), nullptr) << unnamed;
    }
    EXPECT_EQ(values.ReadVector(1000240, {}).x, SettingsOf(block).layer2.diffuseColour.x) << "layer 2's diffuse colour";
    EXPECT_EQ(values.ReadReal(1000133, -1.0f), SettingsOf(block).layer1.bumpStrength) << "FENDO's id plus 18";
    EXPECT_EQ(values.ReadReal(1000282, 0.0f), 1000.0f) << "layer 2's bump scale";
    EXPECT_EQ(values.ReadLong(1000041, -1), 0) << "layer 1's alpha switch";
    EXPECT_EQ(values.ReadReal(1000331, 0.0f), 1.0f) << "layer 2's alpha amount";

    // Everything read, changed and set again into another record comes back, the channel's part sent
    // to that record's channel.
    BaseContainer distinct;
    testing_support::PutDistinctValues(values, distinct);
    BaseContainer channelValues;
    channelValues.WriteLong(5, 55);
    distinct.WriteContainer(kMaskChannelId, channelValues);
    ShaderInstanceData& other = NewInstance();
    ASSERT_EQ(Send(other, 112000, distinct), 1);
    // Checked before the read-back, because the 112001 sent next would add a second entry to this
    // list.
    EXPECT_EQ(MaskMessages(other), std::vector<int32_t>{112000});
    BaseContainer out;
    Send(other, 112001, out);
    for (const auto& [id, value] : ContainerValues(distinct)) {
        // The nested container belongs to the channel and not to the record, so it is not compared
        // as a value.
        if (id == kMaskChannelId) continue;
        ASSERT_NE(out.Handle()->Find(id), nullptr) << id;
        EXPECT_TRUE(SameValue(value, *out.Handle()->Find(id))) << id;
    }
    const ZorpaSettings& s = SettingsOf(other);
    // Distinct values make a swapped id visible: layer 2's colour, set under 1000240, has to come
    // back as 240, and any other number would belong to another field.
    EXPECT_EQ(s.layer1.diffuseColour.x, 90.0f);
    EXPECT_EQ(s.layer2.diffuseColour.x, 240.0f);
    EXPECT_EQ(s.layer1.alphaAmount, 181.5f);
    EXPECT_EQ(s.layer2.bumpExtra, 284.5f);
    EXPECT_EQ(s.maskLayerParam4Layer2, 20.5f);
}

TEST_F(ZorpaParametersTest, LayerIdsChannelOnlyAndEnvironment) {
    ShaderInstanceData& block = NewInstance();
    ZorpaSettings& s = SettingsOf(block);
    // A copy, since s refers to the live record that the next message changes.
    const halvex::Vector3Value firstColour = s.layer1.diffuseColour;
    BaseContainer second;
    second.WriteVector(1000240, {0.5f, 0.5f, 0.5f});
    Send(block, 112000, second);
    EXPECT_EQ(s.layer2.diffuseColour.x, 0.5f);
    EXPECT_EQ(s.layer1.diffuseColour.x, firstColour.x) << "layer 1 untouched";

    const ZorpaSettings before = Snapshot(s);
    BaseContainer onlyChannel;
    onlyChannel.WriteContainer(kMaskChannelId, BaseContainer());
    Send(block, 112000, onlyChannel);
    EXPECT_TRUE(SameBytes(before, s));
    // Two 112000 messages were sent but the channel saw one. The first container had no entry
    // under 1000031, so the channel was not told about it.
    EXPECT_EQ(MaskMessages(block), std::vector<int32_t>{112000});

    BaseContainer forwarded;
    Send(block, 112004, forwarded);
    EXPECT_EQ(MaskMessages(block), std::vector<int32_t>{112000}) << "112004 goes to the environment alone";
    EXPECT_EQ(s.layer1.environmentChannel->notified, std::vector<int32_t>{112004});
}

}  // namespace
