/*
 * Calls the library's single entry point with the host's action numbers and checks the answers and
 * their effects. Initialise stores the function tables and the plug-in path and counts its calls,
 * while End takes the count down and runs the plug-in's own end at zero. Start and Message are
 * passed on to the recorded plug-in, whose prepared answers become return codes. The stored
 * tables, path and count outlive a single call, so tests reset them before they rely on a first
 * initialise.
 */
#include <cstring>
#include <string>

#include "halvex/entry.h"
#include "hvx_main.h"
#include "scx/foundation/hvx_tables.h"
#include "support/host_fixture.h"
#include "support/recorded_plugin.h"


namespace {

using halvex::HostFunctionTables;
using testing_support::Plugin;

class HostEntryTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Without this reset, the count left by an earlier test would turn the next Initialise
        // into a repeat that changes nothing. Word 0 of the block is the host version, and 7950
        // lies above the lowest accepted one.
        hvx::ResetHostEntryForTests();
        testing_support::Plugin() = {};
        block_.words[0] = 7950;
    }

    static int32_t Call(int32_t action, void* first = nullptr, void* second = nullptr, void* third = nullptr) {
        return hvx::HostMain(action, first, second, third);
    }
    // The path travels in the third pointer and the second stays null. The cast is needed because
    // the entry point takes plain void pointers.
    int32_t Initialise(HostFunctionTables* block, const char* path) {
        return Call(halvex::kActionInitialise, block, nullptr, const_cast<char*>(path));
    }

    HostFunctionTables block_;
};

TEST_F(HostEntryTest, InitialiseKeepsBlockAndPath) {
    EXPECT_EQ(Initialise(&block_, "/plugins/Sceneport/Sceneport.so"), 1);
    EXPECT_EQ(hvx::HostTables(), &block_);
    EXPECT_STREQ(hvx::PluginPath(), "/plugins/Sceneport/Sceneport.so");
}

TEST_F(HostEntryTest, InitialiseRefusals) {
    struct Case {
        const char* name;
        intptr_t version;
        bool withBlock;
        const char* path;
    };
    const std::string longPath(1024, 'p');
    const std::string longestPath(1023, 'p');
    const Case cases[] = {
        {"version below 7500", 7499, true, "/p.so"},
        {"no path", 7950, true, nullptr},
        {"no block", 0, false, "/p.so"},
        {"path of 1024 bytes", 7950, true, longPath.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused call counts as well, so each case needs a fresh start to be judged on its own
        // and not answered as a repeat.
        hvx::ResetHostEntryForTests();
        block_.words[0] = c.version;
        EXPECT_EQ(Initialise(c.withBlock ? &block_ : nullptr, c.path), -3);
        EXPECT_STREQ(hvx::PluginPath(), "");
        // The refused call was counted: a repeat answers 1 and changes nothing.
        EXPECT_EQ(Initialise(&block_, "/other.so"), 1);
        EXPECT_STREQ(hvx::PluginPath(), "");
    }
    // The accepted side of both limits: version 7500 passes where 7499 failed, and a path of 1023
    // bytes is kept whole where 1024 was refused.
    hvx::ResetHostEntryForTests();
    block_.words[0] = 7500;
    EXPECT_EQ(Initialise(&block_, longestPath.c_str()), 1);
    EXPECT_EQ(std::strlen(hvx::PluginPath()), 1023u);
}

TEST_F(HostEntryTest, SecondInitialiseChangesNothing) {
    HostFunctionTables other;
    other.words[0] = 8000;
    ASSERT_EQ(Initialise(&block_, "/first.so"), 1);
    EXPECT_EQ(Initialise(&other, "/second.so"), 1);
    EXPECT_EQ(hvx::HostTables(), &block_);
    EXPECT_STREQ(hvx::PluginPath(), "/first.so");
}

TEST_F(HostEntryTest, EndRunsWhenTheCountReachesZero) {
    // Two initialise calls bring the count to 2. The first End leaves 1 and runs nothing, the
    // second reaches 0 and runs the plug-in's end once.
    Initialise(&block_, "/p.so");
    Initialise(&block_, "/p.so");
    EXPECT_EQ(Call(halvex::kActionEnd), 1);
    EXPECT_EQ(Plugin().ends, 0);
    EXPECT_EQ(Call(halvex::kActionEnd), 1);
    EXPECT_EQ(Plugin().ends, 1);
    // Below zero nothing runs again.
    EXPECT_EQ(Call(halvex::kActionEnd), 1);
    EXPECT_EQ(Plugin().ends, 1);
}

TEST_F(HostEntryTest, ActionTable) {
    EXPECT_EQ(Call(halvex::kActionQuery), 2);  // also before action 1
    EXPECT_EQ(Call(5), -1);
    EXPECT_EQ(Call(0), -1);
    EXPECT_EQ(Call(7), -1);

    EXPECT_EQ(Call(halvex::kActionStart), 1);
    // A start that fails answers 0, unlike a message the plug-in declines, which answers -1
    // further down.
    Plugin().startAnswer = false;
    EXPECT_EQ(Call(halvex::kActionStart), 0);
    EXPECT_EQ(Plugin().starts, 2);

    int data = 0;
    // The message number is carried as an integer in the first pointer, and the second pointer is
    // handed to the plug-in unchanged.
    EXPECT_EQ(Call(halvex::kActionMessage, reinterpret_cast<void*>(intptr_t{1}), &data), 1);
    EXPECT_EQ(Plugin().lastMessage, 1);
    EXPECT_EQ(Plugin().lastData, &data);
    Plugin().messageAnswer = false;
    EXPECT_EQ(Call(halvex::kActionMessage, reinterpret_cast<void*>(intptr_t{9})), -1);
    EXPECT_EQ(Plugin().lastMessage, 9);
    EXPECT_EQ(Plugin().ends, 0);
}

}  // namespace
