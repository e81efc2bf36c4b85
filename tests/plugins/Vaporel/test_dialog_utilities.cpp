#include <fstream>
#include <iterator>

#include "_api_v7/hvx_channel.h"
#include "dialog_fixture.h"
#include "shader_DialogPosition.h"
#include "shader_Utilities.h"

namespace {

using hvx7::String;
using testing_support::ShaderDialogTest;

class DialogPositionTest : public ShaderDialogTest {
protected:
    // Binary mode keeps the bytes as given. The temporary stream is closed at the end of the
    // statement, so the file is complete before Load reads it.
    void WriteFile(const std::string& bytes) const { std::ofstream(Preferences(), std::ios::binary) << bytes; }
    // Starts from 0, 0, so a result of -1, -1 shows that the default was really written and not
    // just left there.
    std::pair<int32_t, int32_t> Load() const {
        int32_t left = 0, top = 0;
        vaporel::LoadDialogPosition(&left, &top);
        return {left, top};
    }
};

// The frame taken off is 6 to the left and 22 at the top: 100 - 6 = 94 and 200 - 22 = 178.
// Platform 2 takes off the same, so 3, 10 becomes -3, -12, and negative positions must survive the
// way back.
TEST_F(DialogPositionTest, StoredWithoutTheWindowFrameAndReadBack) {
    EXPECT_EQ(Load(), std::make_pair(-1, -1)) << "no file yet";
    vaporel::SaveDialogPosition(100, 200);
    EXPECT_EQ(PreferencesBytes(), "94\r178\r");
    EXPECT_EQ(Load(), std::make_pair(94, 178));
    edition().platformKind = 2;
    vaporel::SaveDialogPosition(3, 10);
    EXPECT_EQ(PreferencesBytes(), "-3\r-12\r");
    EXPECT_EQ(Load(), std::make_pair(-3, -12));
    edition().platformKind = 3;
    vaporel::SaveDialogPosition(3, 10);
    EXPECT_EQ(PreferencesBytes(), "") << "another platform writes the file empty";
    EXPECT_EQ(Load(), std::make_pair(-1, -1));
    EXPECT_TRUE(edition().Messages().empty());
}

// Both numbers need their closing return, so "94\r178" fails though its digits are complete. One
// bad number discards the pair. 4294967296 is 2^32 and would become 0 if it were cut to 32 bits;
// it is refused instead.
TEST_F(DialogPositionTest, ShortOrMalformedFilesGiveTheDefaultPosition) {
    for (const char* bytes : {"94\r", "94\r178", "94", "\r\r", "abc\r12\r", "12\rx7\r", "99999999999999999\r1\r",
                              "1e3\r5\r", "4294967296\r1\r"}) {
        WriteFile(bytes);
        EXPECT_EQ(Load(), std::make_pair(-1, -1)) << bytes;
    }
}

// The first save succeeds and leaves a file to compare with. After the plugin path is moved away,
// the save and the load report one error each, which makes the two messages.
TEST_F(DialogPositionTest, WithoutResourcesNothingIsWrittenAndNothingRead) {
    vaporel::SaveDialogPosition(100, 200);
    ASSERT_TRUE(hvx7::StorePluginPath("/nonexistent/Vaporel.so"));
    vaporel::SaveDialogPosition(50, 50);
    EXPECT_EQ(Load(), std::make_pair(-1, -1));
    ASSERT_EQ(edition().Messages().size(), 2u);
    EXPECT_EQ(halvex::v7::ToUtf8(edition().Messages()[0].text), "ERROR: 9127");
    EXPECT_EQ(edition().Messages()[0].type, 0);
    EXPECT_EQ(PreferencesBytes(), "94\r178\r") << "the file in the library's folder is left as it was";
}

// Just the first match goes, wherever it stands: "2-3" becomes "23" and "--4" keeps one minus. The
// answer tells whether anything was removed.
TEST_F(DialogPositionTest, RemovingOneCharacter) {
    struct Case {
        const char* text;
        int32_t answer;
        const char* after;
    };
    for (const Case& c : {Case{"-1.5", 1, "1.5"}, Case{"2-3", 1, "23"}, Case{"12", 0, "12"}, Case{"--4", 1, "-4"},
                          Case{"", 0, ""}}) {
        // The text is changed in place, so a case needs its own.
        String text(c.text);
        EXPECT_EQ(vaporel::RemoveMinusSign(text), c.answer) << c.text;
        EXPECT_EQ(Text(text), c.after) << c.text;
    }
    String text("12.5 %");
    EXPECT_EQ(vaporel::RemoveFirstChar('%', text), 1);
    EXPECT_EQ(vaporel::RemoveFirstChar(' ', text), 1);
    EXPECT_EQ(Text(text), "12.5");
}

// A null channel and an empty one are passed over without a message. Once the channel holds data,
// the notification and the query send one message each, so the id is recorded twice.
TEST_F(DialogPositionTest, ChannelShaderMessages) {
    EXPECT_EQ(vaporel::QueryChannelShader(nullptr), 0);
    vaporel::NotifyChannelShader(nullptr);
    halvex::v7::ChannelObject* channel = hvx7::BaseChannel::Create();
    vaporel::NotifyChannelShader(channel);
    EXPECT_EQ(vaporel::QueryChannelShader(channel), 0);
    EXPECT_TRUE(channel->notified.empty()) << "an empty channel is not asked";
    hvx7::BaseContainer colour;
    colour.WriteVector(1000, {1.0f, 0.0f, 0.0f});
    hvx7::BaseChannel::WriteData(channel, colour);
    vaporel::NotifyChannelShader(channel);
    EXPECT_EQ(vaporel::QueryChannelShader(channel), 0) << "the stand-in's channels hold no shader to answer";
    EXPECT_EQ(channel->notified, (std::vector<int32_t>{1009532, 1009532}));
    // The test created the channel and owns it, so it has to release it.
    hvx7::BaseChannel::ReleaseHandle(&channel);
}

// The wave rises from 0.1 to 0.2, holds, and falls from 0.5 to 0.6. Halfway up, 0.15 gives 0.5.
// With the period 1, -0.85 is wrapped to 0.15 and 1.3 to 0.3, so they give the same values as
// those.
TEST(PulseWave, RisesHoldsAndFallsOncePerPeriod) {
    struct Case {
        float x, expected;
    };
    for (const Case& c : {Case{0.05f, 0.0f}, Case{0.15f, 0.5f}, Case{0.3f, 1.0f}, Case{0.55f, 0.5f}, Case{0.7f, 0.0f},
                          Case{-0.85f, 0.5f}, Case{1.3f, 1.0f}}) {
        EXPECT_NEAR(vaporel::PulseWave(0.1f, 0.2f, 0.5f, 0.6f, 1.0f, c.x), c.expected, 1e-5) << c.x;
    }
    EXPECT_EQ(vaporel::PulseWave(0.1f, 0.2f, 0.5f, 0.6f, 0.0f, 0.3f), 1.0f) << "no period: no wrapping";
    // With both edges at 0.5 there is no width to divide by; the edge itself already counts as 1,
    // and 0.4999 is still 0.
    EXPECT_EQ(vaporel::PulseWave(0.5f, 0.5f, 2.0f, 2.0f, 0.0f, 0.5f), 1.0f) << "equal edges: a hard step";
    EXPECT_EQ(vaporel::PulseWave(0.5f, 0.5f, 2.0f, 2.0f, 0.0f, 0.4999f), 0.0f);
}

}  // namespace
