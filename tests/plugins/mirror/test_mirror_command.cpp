/*
 * Drives the library through its host entry: initialising, starting, messages, and running the
 * registered command. The fixture has already initialised it and loaded its resources, so most
 * tests begin with Start, which registers the command. Failures are provoked by an old host
 * version, a withdrawn host plug-in, a deleted icon or a refused allocation, and the tests then
 * check that no command was registered or no dialog made.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rigflip_fixture.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using testing_support::RigflipTest;

TEST_F(RigflipTest, EntryAnswersTheHostsActionsAndMessages) {
    int32_t value = 0;
    // The message number travels in the pointer argument itself, so it is cast and never points to
    // anything.
    EXPECT_EQ(Entry(halvex::kActionMessage, reinterpret_cast<void*>(halvex::kMessageValue), &value), 1);
    EXPECT_EQ(value, -1000);
    EXPECT_EQ(Entry(halvex::kActionMessage, reinterpret_cast<void*>(2), &value), -1) << "a message not handled";
    EXPECT_EQ(Entry(halvex::kActionQuery), 2);
    EXPECT_EQ(Entry(5), -1);
}

TEST_F(RigflipTest, HostBelowVersion7500IsRefused) {
    // The fixture has already initialised the entry, so it is reset before a second attempt. The
    // table is copied before its first word is changed to 7499, which leaves the host's own table
    // intact.
    hvx::ResetHostEntryForTests();
    halvex::HostFunctionTables old = *host().Block7950();
    old.words[0] = 7499;
    std::string library = folder_.File("Rigflip.so");
    EXPECT_EQ(Entry(halvex::kActionInitialise, &old, nullptr, library.data()), -3);
    // Puts the valid tables back, since TearDown still calls into the library after the refused
    // attempt.
    hvx::StoreHostTables(host().Block7950());
}

TEST_F(RigflipTest, StartRegistersTheCommandWithItsIconHelpAndState) {
    ASSERT_EQ(Start(), 1);
    const halvex::RegisteredPlugin* command = Command();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(halvex::DescribePlugin(*command), "command 1010122 \"Mirror Hierarchy...\", icon 32x32");
    EXPECT_EQ(command->info, 0);
    EXPECT_EQ(command->help.rfind("Mirrors the selected objects", 0), 0u) << command->help;
    EXPECT_EQ(halvex::CommandState(*command), 0x40000000);
    EXPECT_EQ(CommandObject().dialog, nullptr) << "the dialog is made on first use";
}

TEST_F(RigflipTest, WithoutTheHostsBoneTagNothingIsRegistered) {
    // Has to happen before Start, which looks for the tag while registering and answers 0 without
    // it.
    halvex::PluginRegistry::Instance().WithdrawHostPlugin(100001308, halvex::kPluginKindTag);
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Command(), nullptr);
    EXPECT_TRUE(halvex::PluginRegistry::Instance().Plugins().empty());
}

TEST_F(RigflipTest, WithoutItsIconTheCommandIsNotRegisteredAndNothingIsLeft) {
    // This deletes the copy in the test's own folder, so the real resources stay as they are.
    std::filesystem::remove(folder_.Path() / "res" / "icon.tif");
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Command(), nullptr);
}

// Every allocation of the start may fail: then nothing is registered and nothing is left behind.
TEST_F(RigflipTest, StartFailingForMemoryRegistersNothingAndLeavesNothing) {
    const std::size_t blocks = host().LiveBlocks();
    int32_t failing = 1;
    // The first pass fails allocation 1, the next allocation 2, and so on until a start gets
    // through. The limit of 100 ends the loop if none ever does.
    for (; failing < 100; ++failing) {
        host().FailNthAllocation(failing);
        const int32_t answer = Start();
        // Disarmed right after the start, so that a failure not yet reached cannot strike a later
        // allocation.
        host().FailNthAllocation(0);
        if (answer == 1) break;
        EXPECT_EQ(Command(), nullptr) << "allocation " << failing;
        EXPECT_EQ(host().LiveBlocks(), blocks) << "allocation " << failing;
    }
    // More than 1 means that at least one start really failed for memory, so the checks in the
    // loop were carried out.
    EXPECT_GT(failing, 1);
    EXPECT_NE(Command(), nullptr) << "registered once no allocation of the start fails";
}

TEST_F(RigflipTest, RunningAndRestoringTheCommandOpenOneNonModalDialog) {
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(halvex::ExecuteCommand(*Command()), 1);
    rigflip::MirrorDialog* dialog = CommandObject().dialog;
    ASSERT_NE(dialog, nullptr);
    halvex::DialogWindow& window = *halvex::WindowOf(dialog->Handle());
    EXPECT_TRUE(window.open);
    EXPECT_FALSE(window.modal);
    EXPECT_EQ(halvex::gui::TitleOf(window), "Mirror Hierarchy");

    // Running again and restoring the layout both reuse the dialog, so its address must not
    // change.
    EXPECT_EQ(halvex::ExecuteCommand(*Command()), 1);
    EXPECT_EQ(halvex::RestoreCommandLayout(*Command(), 0), 1);
    EXPECT_EQ(CommandObject().dialog, dialog) << "made once and kept";
    EXPECT_EQ(halvex::CommandState(*Command()), 0x40000000);
}

TEST_F(RigflipTest, WithoutMemoryForTheDialogRunningAnswers1AndRestoringAnswers0) {
    ASSERT_EQ(Start(), 1);
    // The first allocation of the run is the one refused, so no dialog comes about. Running still
    // answers 1, while restoring reports the same failure as 0. The failure is armed again because
    // the first call used it up.
    host().FailNthAllocation(1);
    EXPECT_EQ(halvex::ExecuteCommand(*Command()), 1);
    EXPECT_EQ(CommandObject().dialog, nullptr);
    host().FailNthAllocation(1);
    EXPECT_EQ(halvex::RestoreCommandLayout(*Command(), 0), 0);
    host().FailNthAllocation(0);
    EXPECT_EQ(halvex::RestoreCommandLayout(*Command(), 0), 1) << "made as soon as there is memory";
    EXPECT_TRUE(halvex::WindowOf(CommandObject().dialog->Handle())->open);
}

}  // namespace
