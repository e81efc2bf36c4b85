/*
 * Registers made-up plug-ins through the host's function table and checks what the registry then
 * keeps, finds, drives and destroys. The callbacks are plain functions, so what they are asked is
 * counted in the global g_calls, and the one object they hand out is the address of g_object. The
 * registry is a single shared instance, so SetUp resets the host and clears the counts before each
 * fixture test; ids can then be reused from test to test. A test that provokes a fault on purpose
 * checks the count and resets the host again before it ends.
 */
#include <gtest/gtest.h>

#include "halvex/table_block.h"
#include "hvx_string.h"
#include "plugin_registry.h"
#include "support/host_fixture.h"

namespace {

using halvex::PluginInstance;
using halvex::PluginRegistrationRecord;
using halvex::PluginRegistry;

// A plug-in as a library would give it: plain functions that count what the host asks of them.
struct Calls {
    int made = 0, destroyed = 0, saves = 0;
    // Makes Allocate return null without counting, so a test can follow a plug-in whose object
    // could not be made.
    bool allocatorFails = false;
} g_calls;
// Only its address matters: it stands for the plug-in's object and its value is never read.
int g_object = 0;

halvex::PluginObject* Allocate() {
    if (g_calls.allocatorFails) return nullptr;
    ++g_calls.made;
    return reinterpret_cast<halvex::PluginObject*>(&g_object);
}
// Adds 1 only for the pointer Allocate hands out, so a count of 1 shows both that Destroy ran and
// that it got the right object.
void Destroy(halvex::PluginObject* object) { g_calls.destroyed += object == reinterpret_cast<halvex::PluginObject*>(&g_object); }
int32_t Init(halvex::PluginObject*, halvex::HostElement*) { return 1; }
// Answers 1 for id 20 and 0 for any other, which shows that the id goes in and the answer comes
// back.
int32_t Message(halvex::PluginObject*, halvex::HostElement*, int32_t id, void*) { return id == 20; }
// Nonzero flags give 0 and zero flags give -4, so a test can tell that the flags arrive and the
// result returns unchanged.
int32_t Save(halvex::PluginObject*, halvex::HostElement*, const halvex::HostFilePath*, halvex::HostElement*,
             int32_t flags) {
    ++g_calls.saves;
    return flags ? 0 : -4;
}

class PluginRegistryTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        host().Reset();
        HostTest::SetUp();
        g_calls = {};
        general_ = host().Block7950()->General();
    }

    // The record starts zeroed, so a callback not set here is null. These four are enough for a
    // tag to be accepted.
    static PluginRegistrationRecord TagRecord() {
        PluginRegistrationRecord record{};
        record.destroy = &Destroy;
        record.allocate = &Allocate;
        record.init = &Init;
        record.message = &Message;
        return record;
    }
    // Adds the two fields a scene saver needs. The record holds the string's storage, not an
    // hvx::String, so the string has to live through the Register call; a temporary passed in the
    // same expression does.
    static PluginRegistrationRecord SaverRecord(const hvx::String& suffix) {
        PluginRegistrationRecord record = TagRecord();
        record.kindPart.saver.suffix = suffix.Storage();
        record.kindPart.saver.save = &Save;
        return record;
    }

    // The record comes by value and the registry is given the address of that copy, which is gone
    // on return. Whatever must last has to be copied during the call. The defaulted api and size
    // are accepted values, which a test overrides to provoke a refusal.
    int32_t Register(int32_t kind, int32_t id, PluginRegistrationRecord record,
                     int32_t api = halvex::kRegistrationApi, int32_t size = sizeof(PluginRegistrationRecord)) {
        const hvx::String name("name");
        return general_->Get<halvex::general::RegisterPlugin>()(api, kind, id, name.Storage(), &record, size);
    }

    halvex::GeneralFunctions* general_ = nullptr;
};

TEST_F(PluginRegistryTest, RefusesWhatItCouldNotDrive) {
    const hvx::String suffix("w3d");
    PluginRegistrationRecord noAllocator = TagRecord();
    noAllocator.allocate = nullptr;
    PluginRegistrationRecord noMessage = TagRecord();
    noMessage.message = nullptr;
    PluginRegistrationRecord noSuffix = SaverRecord(suffix);
    noSuffix.kindPart.saver.suffix = nullptr;
    PluginRegistrationRecord noSave = SaverRecord(suffix);
    noSave.kindPart.saver.save = nullptr;

    // Each of these calls spoils one thing: the api number, the kind, the record size, a callback
    // or the suffix. The ids all differ, so no refusal can come from an id already taken.
    EXPECT_EQ(Register(halvex::kPluginKindTag, 1, TagRecord(), 7949), 0);
    EXPECT_EQ(Register(9, 2, TagRecord()), 0);
    EXPECT_EQ(Register(halvex::kPluginKindTag, 3, TagRecord(), halvex::kRegistrationApi, 192), 0);
    EXPECT_EQ(Register(halvex::kPluginKindTag, 4, noAllocator), 0);
    EXPECT_EQ(Register(halvex::kPluginKindTag, 5, noMessage), 0);
    EXPECT_EQ(Register(halvex::kPluginKindSceneSaver, 6, noSuffix), 0);
    EXPECT_EQ(Register(halvex::kPluginKindSceneSaver, 7, noSave), 0);
    // Checked before the first good registration, so it shows that a refusal leaves nothing
    // behind.
    EXPECT_TRUE(PluginRegistry::Instance().Plugins().empty());

    EXPECT_EQ(Register(halvex::kPluginKindTag, 8, TagRecord()), 1);
    EXPECT_EQ(Register(halvex::kPluginKindSceneSaver, 8, SaverRecord(suffix)), 0) << "an id is taken whatever the kind";
    EXPECT_EQ(PluginRegistry::Instance().Plugins().size(), 1u);
}

TEST_F(PluginRegistryTest, BothLookupSlotsFindRegisteredPluginsAndHostLibraries) {
    ASSERT_EQ(Register(halvex::kPluginKindSceneSaver, 1004152, SaverRecord(hvx::String("w3d"))), 1);
    // Both slots must give the same answers. Id and kind have to match together: the saver's id
    // asked for as a tag finds nothing.
    for (const auto find : {general_->Get<halvex::general::FindPlugin>(), general_->Get<halvex::general::FindPluginOfKind>()}) {
        halvex::HostPlugin* saver = find(1004152, halvex::kPluginKindSceneSaver);
        ASSERT_NE(saver, nullptr);
        EXPECT_EQ(saver->id, 1004152);
        EXPECT_EQ(find(1004152, halvex::kPluginKindTag), nullptr);
        EXPECT_EQ(find(1004153, halvex::kPluginKindTag), nullptr);
        EXPECT_NE(find(100001308, halvex::kPluginKindTag), nullptr) << "the host's own bone tag";
        EXPECT_NE(find(halvex::kDescriptionLibraryId, halvex::kPluginKindLibrary), nullptr);
    }

    const auto table = general_->Get<halvex::general::PluginTable>();
    void* words[3] = {};
    halvex::HostPlugin* library = general_->Get<halvex::general::FindPlugin>()(halvex::kDescriptionLibraryId,
                                                                                 halvex::kPluginKindLibrary);
    // The answer 1 means the three words were filled in; the third is the library's function
    // table.
    ASSERT_EQ(table(library, &words[0], &words[1], &words[2]), 1);
    const auto entries = static_cast<halvex::HostLibraryTable>(words[2]);
    EXPECT_EQ(halvex::LibraryTableSize(entries), 104);
    EXPECT_NE(halvex::LibraryEntry<halvex::description::Register>(entries), nullptr);

    words[2] = nullptr;
    EXPECT_EQ(table(general_->Get<halvex::general::FindPlugin>()(1004152, halvex::kPluginKindSceneSaver), &words[0],
                    &words[1], &words[2]), 0) << "a registered plug-in has no function table";
    EXPECT_EQ(table(nullptr, &words[0], &words[1], &words[2]), 0);
    EXPECT_EQ(host().Faults(), 0u);

    // A handle the registry never gave out is refused like null, but it also counts as a fault,
    // while null does not.
    halvex::HostPlugin stranger;
    EXPECT_EQ(table(&stranger, &words[0], &words[1], &words[2]), 0);
    EXPECT_EQ(host().Faults(), 1u);
    host().Reset();  // the fault was the point
}

TEST_F(PluginRegistryTest, MakesDrivesAndDestroysObjectsThroughTheRecord) {
    ASSERT_EQ(Register(halvex::kPluginKindSceneSaver, 1004152, SaverRecord(hvx::String("w3d"))), 1);
    // This refers to the registry's own entry, not to a copy, so the plug-in must stay registered
    // while it is used.
    const halvex::RegisteredPlugin& saver = *PluginRegistry::Instance().Registered(halvex::kPluginKindSceneSaver, 1004152);
    EXPECT_EQ(saver.suffix, "w3d");
    EXPECT_EQ(saver.record.kindPart.saver.suffix, nullptr) << "the caller's string is not kept";
    {
        // The inner scope ends the instance before the counts are read, since its destructor is
        // what calls Destroy.
        const PluginInstance instance(saver);
        ASSERT_TRUE(instance.Made());
        EXPECT_TRUE(instance.Init(nullptr));
        EXPECT_TRUE(instance.Message(nullptr, 20, nullptr));
        EXPECT_FALSE(instance.Message(nullptr, 21, nullptr));
        EXPECT_EQ(instance.Save(nullptr, nullptr, nullptr, 1), 0);
        EXPECT_EQ(instance.Save(nullptr, nullptr, nullptr, 0), -4);
    }
    EXPECT_EQ(g_calls.made, 1);
    EXPECT_EQ(g_calls.destroyed, 1);

    // Without an object nothing may reach the callbacks. Save then answers 0, which the callback
    // also returns for flags 1, so only the count of saves, still 2 from the first instance, shows
    // that it was not called.
    g_calls.allocatorFails = true;
    {
        const PluginInstance instance(saver);
        EXPECT_FALSE(instance.Made());
        EXPECT_FALSE(instance.Init(nullptr));
        EXPECT_EQ(instance.Save(nullptr, nullptr, nullptr, 1), 0);
    }
    EXPECT_EQ(g_calls.destroyed, 1) << "nothing made, nothing destroyed";
    EXPECT_EQ(g_calls.saves, 2);
}

TEST_F(PluginRegistryTest, SaveIsAskedOnlyOfSceneSavers) {
    ASSERT_EQ(Register(halvex::kPluginKindTag, 1010321, TagRecord()), 1);
    {
        const PluginInstance tag(*PluginRegistry::Instance().Registered(halvex::kPluginKindTag, 1010321));
        // A tag's record has no save callback. Asking anyway answers 0 and counts one fault.
        EXPECT_EQ(tag.Save(nullptr, nullptr, nullptr, 1), 0);
    }
    EXPECT_EQ(host().Faults(), 1u);
    EXPECT_EQ(g_calls.saves, 0);
    host().Reset();  // the fault was the point
}

TEST_F(PluginRegistryTest, ForgetsPluginsOnRemovalAndResetButKeepsItsLibraries) {
    ASSERT_EQ(Register(halvex::kPluginKindTag, 1, TagRecord()), 1);
    ASSERT_EQ(Register(halvex::kPluginKindTag, 2, TagRecord()), 1);
    PluginRegistry& registry = PluginRegistry::Instance();
    registry.Remove(registry.Registered(halvex::kPluginKindTag, 1));
    // Asserted rather than expected because the next line reads element 0.
    ASSERT_EQ(registry.Plugins().size(), 1u);
    EXPECT_EQ(registry.Plugins()[0]->handle.id, 2);
    EXPECT_EQ(Register(halvex::kPluginKindTag, 1, TagRecord()), 1) << "a removed id is free again";

    host().Reset();
    EXPECT_TRUE(registry.Plugins().empty());
    EXPECT_NE(registry.Find(halvex::kDescriptionLibraryId, halvex::kPluginKindLibrary), nullptr);
}

// Execute adds 10 and Restore adds 20, so swapped callbacks would show: argument 1 gives 11 from
// the first, argument 2 gives 22 from the second.
int32_t Execute(halvex::PluginObject*, halvex::Word argument) { return 10 + static_cast<int32_t>(argument); }
int32_t State(halvex::PluginObject*, halvex::Word) { return 0x40000000; }
int32_t Restore(halvex::PluginObject*, halvex::Word argument) { return 20 + static_cast<int32_t>(argument); }

// A command arrives with its object already made, so there is no allocator. The registry destroys
// that object on removal, but not when it refuses the registration: the count is still 0 after the
// refused calls.
TEST_F(PluginRegistryTest, CommandsAreDrivenAndTheirObjectDestroyedWhenForgotten) {
    const hvx::String name("Mirror"), help("Mirrors");
    halvex::CommandRegistrationRecord record{};
    record.destroy = &Destroy;
    record.object = reinterpret_cast<halvex::PluginObject*>(&g_object);
    record.help = help.Storage();
    record.execute = &Execute;
    record.state = &State;
    record.restoreLayout = &Restore;
    const auto registerCommand = [&](int32_t id, halvex::CommandRegistrationRecord command, int32_t size) {
        return general_->Get<halvex::general::RegisterPlugin>()(halvex::kRegistrationApi, halvex::kPluginKindCommand,
                                                                 id, name.Storage(), &command, size);
    };
    halvex::CommandRegistrationRecord noObject = record, noRestore = record;
    noObject.object = nullptr;
    noRestore.restoreLayout = nullptr;
    EXPECT_EQ(registerCommand(1, noObject, sizeof record), 0);
    EXPECT_EQ(registerCommand(2, noRestore, sizeof record), 0);
    // Four bytes short of the full record is enough to be refused.
    EXPECT_EQ(registerCommand(3, record, sizeof record - 4), 0);
    ASSERT_EQ(registerCommand(4, record, sizeof record), 1);
    EXPECT_EQ(registerCommand(4, record, sizeof record), 0) << "the id is taken";

    PluginRegistry& registry = PluginRegistry::Instance();
    const halvex::RegisteredPlugin& command = *registry.Registered(halvex::kPluginKindCommand, 4);
    EXPECT_EQ(halvex::DescribePlugin(command), "command 4 \"Mirror\"");
    EXPECT_EQ(command.help, "Mirrors");
    EXPECT_EQ(halvex::ExecuteCommand(command, 1), 11);
    EXPECT_EQ(halvex::CommandState(command), 0x40000000);
    EXPECT_EQ(halvex::RestoreCommandLayout(command, 2), 22);
    EXPECT_EQ(g_calls.destroyed, 0);
    registry.Remove(&command);
    EXPECT_EQ(g_calls.destroyed, 1);
    EXPECT_TRUE(registry.Plugins().empty());
}

TEST_F(PluginRegistryTest, TheHostsBoneTagCanBeWithdrawnUntilTheNextReset) {
    PluginRegistry& registry = PluginRegistry::Instance();
    registry.WithdrawHostPlugin(100001308, halvex::kPluginKindTag);
    EXPECT_EQ(registry.Find(100001308, halvex::kPluginKindTag), nullptr);
    // The reset is what brings the tag back, and it also leaves the shared registry whole for
    // later tests.
    host().Reset();
    EXPECT_NE(registry.Find(100001308, halvex::kPluginKindTag), nullptr);
}

// The entries are filled in by hand, without the registry, so no fixture is needed. Only parts
// that are set appear in the text: the saver has no icon or description and shows neither.
TEST(DescribePlugin, NamesWhatTheHostKnows) {
    halvex::RegisteredPlugin tag;
    tag.handle = {halvex::kPluginKindTag, 1010321, nullptr};
    tag.name = "W3D Double-Sided";
    tag.description = "Ts3ddoublesided";
    tag.icon = halvex::Image::Blank(32, 16, false);
    EXPECT_EQ(halvex::DescribePlugin(tag), "tag 1010321 \"W3D Double-Sided\", description Ts3ddoublesided, icon 32x16");

    halvex::RegisteredPlugin saver;
    saver.handle = {halvex::kPluginKindSceneSaver, 1004152, nullptr};
    saver.name = "W3D";
    saver.suffix = "w3d";
    EXPECT_EQ(halvex::DescribePlugin(saver), "scene saver 1004152 \"W3D\", suffix w3d");
}

}  // namespace
