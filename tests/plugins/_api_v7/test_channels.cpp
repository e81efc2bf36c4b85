/*
 * Checks the wrappers around the host's channel object and the gadget that shows a channel in a
 * dialog. The fixture creates one channel for each test once the host is up. Tests put a colour
 * (id 1000) or an image path (id 1002) into a container, hand it over with WriteData and look
 * samples up between BeginSampling and EndSampling. The gadget tests attach that channel to a
 * recording dialog and look at the interface object behind it.
 */
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_dialog.h"
#include "dialog_recorder.h"
#include "halvex/v7/messages.h"
#include "host_v7_dialog.h"
#include "image_files.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::BaseContainer;
using hvx7::FilePath;
using hvx7::String;
using hvx7::Vector;
namespace channel = hvx7::BaseChannel;
using testing_support::Host7Test;

class ChannelTest : public Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        channel_ = channel::Create();
    }
    // The channel is released before the base takes the host down, the reverse of SetUp.
    void TearDown() override {
        channel::ReleaseHandle(&channel_);
        Host7Test::TearDown();
    }

    // The lookup for a sample (none here) with the record of `recordFor`.
    Vector SampleAt(float u, float v, const HostSample* recordFor = nullptr) {
        // Starting at -1 keeps a lookup that writes nothing from passing for the 0 that the tests
        // expect when sampling is refused.
        Vector colour{-1, -1, -1};
        const Vector uvw{u, v, 0}, footprint{};
        const ChannelSampleRecord record{{}, {}, 0, 0, recordFor};
        hvx7::HostSlot<halvex::v7::channel::Sample>()(&colour, channel_, nullptr, &uvw, &footprint, &record, 0, 0, 0, 0);
        return colour;
    }

    ChannelObject* channel_ = nullptr;
};

TEST_F(ChannelTest, SettingsCopiesAndEquality) {
    BaseContainer settings = channel::ReadData(channel_);
    // An id of -1 at index 0 means there are no entries, so a new channel starts with empty
    // settings.
    EXPECT_EQ(settings.IdAtIndex(0), -1);
    settings.WriteVector(1000, {1, 0, 0});
    channel::WriteData(channel_, settings);
    ChannelObject* copy = channel::Clone(channel_);
    EXPECT_EQ(channel::IsEqual(copy, channel_), 1);
    // The container still holds the colour, so entry 5 is the only difference between the two
    // channels.
    settings.WriteLong(5, 1);
    channel::WriteData(copy, settings);
    EXPECT_EQ(channel::IsEqual(copy, channel_), 0);
    EXPECT_EQ(channel::IsEqual(nullptr, channel_), 0);
    channel::ReleaseHandle(&copy);
    EXPECT_EQ(copy, nullptr);
    // The first release set the pointer to null, so this one checks that releasing null is
    // accepted.
    channel::ReleaseHandle(&copy);
}

TEST_F(ChannelTest, SamplingAColourAnImageOrNothing) {
    EXPECT_EQ(channel::HasContent(channel_), 0);
    // With neither colour nor image the answer is -101, distinct from the -1 for an image that
    // cannot be loaded, checked at the end.
    EXPECT_EQ(channel::BeginSampling(channel_, nullptr), -101);

    BaseContainer settings(0);
    settings.WriteVector(1000, {0.25f, 0.5f, 0.75f});
    channel::WriteData(channel_, settings);
    ASSERT_EQ(channel::BeginSampling(channel_, nullptr), 0);
    EXPECT_EQ(SampleAt(0.3f, 0.9f).y, 0.5f);
    // SampleAt passes a null sample, so a record that points at this one does not belong to the
    // lookup.
    const HostSample other{};
    EXPECT_EQ(SampleAt(0.3f, 0.9f, &other).y, 0.0f) << "the record of another sample";
    channel::EndSampling(channel_);
    EXPECT_EQ(SampleAt(0.3f, 0.9f).y, 0.0f) << "not sampling";

    testing_support::TemporaryDirectory folder;
    // The colour stays in the container, so the pixel values below also show that the image wins
    // over it.
    settings.WriteString(1002, String(testing_support::WriteGradientPng(folder.Path() / "environment.png", 4, 2).c_str()));
    channel::WriteData(channel_, settings);
    ASSERT_EQ(channel::BeginSampling(channel_, nullptr), 0);
    // u 0.5 times width 4 gives 2, and v 0.75 times height 2 gives 1.5, cut to 1. The gradient
    // stores x in red and y in green, hence 2/255 and 1/255.
    const Vector pixel = SampleAt(0.5f, 0.75f);  // column 2, row 1
    EXPECT_EQ(pixel.x, 2 / 255.0f);
    EXPECT_EQ(pixel.y, 1 / 255.0f);
    // -0.5 wraps to 0.5 and 1.75 to 0.75, which is the same pixel.
    EXPECT_EQ(SampleAt(-0.5f, 1.75f).x, pixel.x) << "coordinates wrap";
    channel::EndSampling(channel_);

    settings.WriteString(1002, String((folder.Path() / "missing.png").c_str()));
    channel::WriteData(channel_, settings);
    EXPECT_EQ(channel::BeginSampling(channel_, nullptr), -1);
}

// A container forwarded to the channel gives it its values: the host's way into a material's channel.
TEST_F(ChannelTest, ForwardedSettingsBecomeTheChannels) {
    BaseContainer forwarded(0);
    forwarded.WriteVector(1000, {0.25f, 0.5f, 0.75f});
    EXPECT_EQ(channel::Notify(channel_, 112004, forwarded.Handle()), 1);
    EXPECT_EQ(channel::ReadData(channel_).ReadVector(1000, {}).z, 0.75f);
    EXPECT_EQ(channel::Notify(channel_, 1009532, nullptr), 1) << "other messages are only noted";
    EXPECT_EQ(channel_->notified, (std::vector<int32_t>{112004, 1009532}));
}

TEST_F(ChannelTest, NullChannelCallsNothing) {
    ChannelObject* none = nullptr;
    EXPECT_EQ(channel::Clone(none), nullptr);
    EXPECT_EQ(channel::HasContent(none), 0);
    EXPECT_EQ(channel::Notify(none, 1009532, nullptr), 0);
    EXPECT_EQ(channel::ContentObject(none), nullptr);
    EXPECT_EQ(channel::ReadData(none).IdAtIndex(0), -1);
    channel::EndSampling(none);
}

TEST_F(ChannelTest, GadgetWithoutIdMakesTheInterfaceUnbound) {
    testing_support::RecordingDialog<hvx7::GuiDialog> dialog;
    hvx7::ChannelGadget gadget;
    const int32_t layout[6] = {44130, 44131, 44133, 44134, 44135, 44139};
    EXPECT_FALSE(gadget.Attach(nullptr, dialog, layout, 44137, 44136, 44132));
    // The 0 replaces the id 44137 of the call above, so there is no user area to bind and Handle
    // stays null, while the interface still gets its gadget ids.
    ASSERT_TRUE(gadget.Attach(channel_, dialog, layout, 0, 44136, 44132));
    EXPECT_EQ(gadget.Handle(), nullptr);
    EXPECT_EQ(gadget.Interface()->gadgetIds[0], 44130);
    EXPECT_EQ(gadget.Interface()->gadgetIds[8], 44132);
    gadget.Detach();
    EXPECT_EQ(gadget.Interface(), nullptr);
}

TEST_F(ChannelTest, GadgetMessagesGoToTheInterfaceFirst) {
    testing_support::RecordingDialog<hvx7::GuiDialog> dialog;
    hvx7::ChannelGadget gadget;
    const int32_t layout[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(gadget.Attach(channel_, dialog, layout, 44137, 8, 9));
    UserAreaObject* area = gadget.Handle();
    ASSERT_NE(area, nullptr);
    ResizeUserArea(*area, 20, 20);
    // Fills the canvas with a marker value, so that painting by the gadget would show in the pixel
    // read below.
    area->canvas.rgb.assign(area->canvas.rgb.size(), 7);
    PaintUserArea(*area);
    ASSERT_EQ(gadget.Interface()->forwarded.size(), 2u);
    EXPECT_EQ(gadget.Interface()->forwarded[1], message::kDraw);
    EXPECT_EQ(area->canvas.Pixel(5, 5)[0], 7) << "the gadget paints nothing";
    int32_t width = 0, height = 0;
    EXPECT_TRUE(gadget.QueryMinSize(&width, &height));
    EXPECT_EQ(width, 80);
}

}  // namespace
