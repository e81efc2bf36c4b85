/*
 * Tests the plumbing the shaders share, first on its own and then through real shaders. A small
 * settings record and a table of exchange functions exercise the settings messages, and a
 * two-field struct exercises the thread records, including zero counts and failed allocations. The
 * last two tests register the shaders and call them through their callback tables, the way a host
 * does, to show that repeated preparation leaks nothing and that large sample counts survive being
 * stored.
 */
#include <cstring>
#include <map>

#include "FENDO_Settings.h"
#include "GRUVA_Settings.h"
#include "MERKA_Settings.h"
#include "SILPO_Settings.h"
#include "TOVRA_Settings.h"
#include "ZORPA_Settings.h"
#include "_api_v7/hvx_channel.h"
#include "halvex/v7/sample.h"
#include "shader_Protocol.h"
#include "shader_Register.h"
#include "stored_stream.h"
#include "support/host7_fixture.h"

namespace {

namespace v7 = halvex::v7;
using hvx7::BaseContainer;
using vaporel::ShaderInstanceData;

// Just enough of a settings record to satisfy the ShaderSettingsHeader concept; the static_assert
// below stops the build if it no longer does. The tests look only at `parameter` and
// `environmentChannel`.
struct FakeSettings {
    float noiseScale;
    FakeSettings* sourceRecord;
    int32_t version, previewActive, changed, changeTime, previewQuality, previewShape;
    int32_t parameter;
    v7::ChannelObject* environmentChannel;
};
static_assert(vaporel::ShaderSettingsHeader<FakeSettings>);

constexpr int32_t kParameterId = 1000001;

// The entries are matched by position: the first takes values in for message 112000, the second
// gives them out for 112001, the third tells their kinds for 112003, and the last names the
// channel that gets 112004.
const vaporel::ParameterExchange<FakeSettings> kExchange = {
    [](FakeSettings& settings, const BaseContainer& values) {
        // The present value is the fallback, so a container without this id leaves the record as
        // it was.
        settings.parameter = values.ReadLong(kParameterId, settings.parameter);
    },
    [](const FakeSettings& settings, BaseContainer& values) { values.WriteLong(kParameterId, settings.parameter); },
    [](BaseContainer& kinds) { kinds.WriteLong(kParameterId, 1); },
    [](const FakeSettings& settings) { return settings.environmentChannel; },
};

class ShaderProtocolTest : public testing_support::Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        settings_.environmentChannel = hvx7::BaseChannel::Create();
    }
    void TearDown() override {
        // The channel was created after the base fixture's setup, so it is released before the
        // base tears the host down.
        hvx7::BaseChannel::ReleaseHandle(&settings_.environmentChannel);
        // Some tests move the thread index, even out of range; it is reset so the next test starts
        // at 0.
        halvex::v7::SetRenderThreadIndex(0);
        Host7Test::TearDown();
    }

    // The container is const only on this side: the handler works through its handle and fills it
    // for messages such as 112001.
    int32_t Send(ShaderInstanceData* block, int32_t message, const BaseContainer& container) {
        return vaporel::HandleSettingsMessage(block, message, container.Handle(), kExchange);
    }

    FakeSettings settings_{};
    // The block points at the record above, so a test can read a message's effect straight from
    // settings_.
    ShaderInstanceData instance_{&settings_, nullptr, 0, 0};
};

TEST_F(ShaderProtocolTest, SettingsMessagesReachTheShader) {
    BaseContainer in;
    in.WriteLong(kParameterId, 7);
    EXPECT_EQ(Send(&instance_, 112000, in), 1);
    EXPECT_EQ(settings_.parameter, 7);

    BaseContainer values, kinds;
    EXPECT_EQ(Send(&instance_, 112001, values), 1);
    EXPECT_EQ(values.ReadLong(kParameterId, 0), 7);
    EXPECT_EQ(Send(&instance_, 112003, kinds), 1);
    EXPECT_EQ(kinds.ReadLong(kParameterId, 0), 1);

    EXPECT_EQ(Send(&instance_, 112004, in), 1) << "the channel's answer";
    EXPECT_EQ(settings_.environmentChannel->notified, (std::vector<int32_t>{112004}));

    BaseContainer untouched;
    // Ids between and beyond the known ones are answered with 1 as well, so the answer alone does
    // not show that a message was handled.
    for (const int32_t message : {0, 112002, 112005}) EXPECT_EQ(Send(&instance_, message, untouched), 1) << message;
    // An id of -1 at index 0 means the container is empty.
    EXPECT_EQ(untouched.IdAtIndex(0), -1);
    EXPECT_EQ(settings_.environmentChannel->notified.size(), 1u);
}

TEST_F(ShaderProtocolTest, BlockWithoutSettingsRecordTouchesNothing) {
    ShaderInstanceData empty{};
    BaseContainer container;
    container.WriteLong(kParameterId, 9);
    // The cast gives both list elements the same type; a bare nullptr would keep the list's type
    // from being deduced.
    for (ShaderInstanceData* block : {&empty, static_cast<ShaderInstanceData*>(nullptr)}) {
        for (const int32_t message : {112000, 112001, 112003, 7}) EXPECT_EQ(Send(block, message, container), 1);
        // This answer comes from the channel, and without a record there is none to ask, hence 0
        // where the other messages give 1.
        EXPECT_EQ(Send(block, 112004, container), 0);
    }
    // The container went in with one entry, so index 1 must still be past the end.
    EXPECT_EQ(container.IdAtIndex(1), -1) << "nothing put into the container";
    EXPECT_TRUE(settings_.environmentChannel->notified.empty());
}

struct ThreadRecord {
    int32_t traceBaseDepth;
    float noiseValue;
};

// The record is picked by the render thread index set on the host. With three records the indices
// 0 to 2 give successive elements; 3, the first one past the end, and -1 give null, so callers
// must be ready for a null record.
TEST_F(ShaderProtocolTest, ThreadRecordsAreFoundOnlyWithinTheArray) {
    ShaderInstanceData block{};
    ThreadRecord* records = vaporel::AllocateThreadRecords<ThreadRecord>(block, 3);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(block.threadData, records);
    EXPECT_EQ(block.threadCount, 3);
    for (int32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(records[index].traceBaseDepth, 0);
        halvex::v7::SetRenderThreadIndex(index);
        EXPECT_EQ(vaporel::ThreadRecordOf<ThreadRecord>(block, nullptr), records + index);
    }
    for (const int32_t outside : {3, 4, -1}) {
        halvex::v7::SetRenderThreadIndex(outside);
        EXPECT_EQ(vaporel::ThreadRecordOf<ThreadRecord>(block, nullptr), nullptr) << outside;
    }
    vaporel::FreeThreadRecords(block);
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_EQ(block.threadCount, 0);
    halvex::v7::SetRenderThreadIndex(0);
    EXPECT_EQ(vaporel::ThreadRecordOf<ThreadRecord>(block, nullptr), nullptr);
    // A second release is allowed, because the first one cleared both the pointer and the count.
    vaporel::FreeThreadRecords(block);
}

TEST_F(ShaderProtocolTest, NoThreadRecordsWithoutThreadsOrMemory) {
    ShaderInstanceData block{};
    const uint64_t allocations = host().AllocationCount();
    EXPECT_EQ(vaporel::AllocateThreadRecords<ThreadRecord>(block, 0), nullptr);
    // A count of 0 returns before any memory is requested, so null here does not mean that an
    // allocation failed.
    EXPECT_EQ(host().AllocationCount(), allocations);
    host().FailNthAllocation(1);
    EXPECT_EQ(vaporel::AllocateThreadRecords<ThreadRecord>(block, 2), nullptr);
    // After a failed allocation the block must look empty; a count of 2 beside a null pointer
    // would make later lookups index into nothing.
    EXPECT_EQ(block.threadData, nullptr);
    EXPECT_EQ(block.threadCount, 0);
}

TEST_F(ShaderProtocolTest, EditorColorIsTheColourAndSixZeroWords) {
    v7::EditorColor out;
    // Filled with ones first, so the zero words pass only if WriteEditorColor really writes them.
    std::memset(&out, 0xFF, sizeof out);
    vaporel::WriteEditorColor(out, {1.0f, 0.01f, 0.01f});
    EXPECT_EQ(out.color.x, 1.0f);
    EXPECT_EQ(out.color.z, 0.01f);
    for (const int32_t word : out.zeroWords) EXPECT_EQ(word, 0);
}

// Each shader prepared for a render a second time before its release: the second preparation
// releases what the first made (the thread records, with the per-light buffers a sample with
// multipass buffers gave FENDO's and ZORPA's), so that one release leaves nothing behind.
TEST_F(ShaderProtocolTest, APreparationAgainReleasesTheEarlierRender) {
    for (const vaporel::ShaderRegistration registration : vaporel::ShaderRegistrations()) ASSERT_NE(registration(), 0);
    v7::HostRenderContext context{1, 1.0f};
    const v7::HostRenderInfo info{&context};
    v7::HostRay view, transmission, reflection;
    // A head-on hit along z: with the view direction at 1 and the normal at -1, the mirrored
    // direction is 1 - 2 * (1 * -1) * -1 = -1.
    view.direction[2] = transmission.direction[2] = 1.0;
    reflection.direction[2] = -1.0;
    halvex::Vector3Value diffuseLight{}, specularLight{};
    halvex::Vector3Value* diffuseLights[] = {&diffuseLight};
    halvex::Vector3Value* specularLights[] = {&specularLight};
    v7::HostPassBuffers buffers{};
    buffers.diffuseLightBuffers = diffuseLights;
    buffers.specularLightBuffers = specularLights;
    // One light with one buffer of each sort is enough to make the shaders that keep per-light
    // buffers allocate them.
    buffers.diffuseLightCount = buffers.specularLightCount = 1;
    for (const halvex::RegisteredPlugin* shader : Registered()) {
        const v7::ShaderCallbackTable& slots = shader->shader;
        ShaderInstanceData block{};
        ASSERT_EQ(slots.AllocSettings(&block), 1) << shader->name;
        // Counted after the settings record exists, so only blocks made by the render preparations
        // and samples can raise the number.
        const std::size_t blocks = host().LiveBlocks();
        // InitRender runs twice with no FreeRender in between; the sample of the first round makes
        // sure there are buffers for the second preparation to release.
        for (int render = 0; render < 2; ++render) {
            ASSERT_EQ(slots.InitRender(&block, &info), 1) << shader->name;
            v7::HostSample sample{};
            sample.viewRay = &view;
            sample.transmissionRay = &transmission;
            sample.reflectionRay = &reflection;
            sample.normal = sample.geometricNormal = sample.orientation = {0.0f, 0.0f, -1.0f};
            sample.normalSide = 1.0f;
            sample.passBuffers = &buffers;
            // This slot and EvaluateAlpha are optional and may be null, while PerturbNormal and
            // EvaluateSurface are called unchecked, so a shader has to supply them.
            if (slots.PrepareSample) slots.PrepareSample(&block, &sample, 0);
            if (slots.EvaluateAlpha) slots.EvaluateAlpha(&block, &sample);
            slots.PerturbNormal(&block, &sample);
            slots.EvaluateSurface(&block, &sample);
        }
        slots.FreeRender(&block);
        EXPECT_EQ(host().LiveBlocks(), blocks) << shader->name;
        slots.FreeSettings(&block);
    }
}

// A sample count far beyond what a render takes is kept as it comes: each shader's parameters give
// it back, and so do they after its record was written and read again.
TEST_F(ShaderProtocolTest, SampleCountsAreKeptAsTheyCome) {
    for (const vaporel::ShaderRegistration registration : vaporel::ShaderRegistrations()) ASSERT_NE(registration(), 0);
    // Each shader's (first layer's) environment sample count, or its jitter steps.
    const std::map<int32_t, int32_t> countIds{
        {vaporel::gruva::GRUVA_SHADER_ID, 1000132}, {vaporel::zorpa::ZORPA_SHADER_ID, 1000162},
        {vaporel::fendo::FENDO_SHADER_ID, 1000143}, {vaporel::tovra::TOVRA_SHADER_ID, 1000153},
        {vaporel::silpo::SILPO_SHADER_ID, 1000162}, {vaporel::merka::MERKA_SHADER_ID, 1000148}};
    // Still fits a signed 32-bit integer, whose maximum is 2147483647, but doubling it would
    // already overflow.
    constexpr int32_t kCount = 2000000000;
    for (const halvex::RegisteredPlugin* shader : Registered()) {
        const v7::ShaderCallbackTable& slots = shader->shader;
        // at() throws for an unknown id, so a newly registered shader needs an entry in countIds
        // before this test can pass.
        const int32_t id = countIds.at(shader->handle.id);
        // Reads the count back through the shader's own message instead of its record, so one
        // helper serves shaders with different record types.
        const auto countOf = [&](ShaderInstanceData& block) {
            BaseContainer values;
            EXPECT_EQ(slots.HandleSettingsMessage(&block, 112001, values.Handle()), 1);
            return values.ReadLong(id, 0);
        };
        ShaderInstanceData block{}, read{};
        ASSERT_EQ(slots.AllocSettings(&block), 1);
        ASSERT_EQ(slots.AllocSettings(&read), 1);
        BaseContainer count;
        count.WriteLong(id, kCount);
        ASSERT_EQ(slots.HandleSettingsMessage(&block, 112000, count.Handle()), 1);
        EXPECT_EQ(countOf(block), kCount) << shader->name;
        // The stream goes into a second, freshly allocated record, so the value found there can
        // only have come from the stream.
        const std::vector<uint8_t> stream = testing_support::WrittenStream(slots.WriteSettings, block);
        ASSERT_EQ(testing_support::ReadStream(slots.ReadSettings, read, stream), 1) << shader->name;
        EXPECT_EQ(countOf(read), kCount) << shader->name << ", read back";
        slots.FreeSettings(&block);
        slots.FreeSettings(&read);
    }
}

}  // namespace
