/*
 * Hooks the host's general table and registers a tag and a scene saver through the library,
 * checking what the host receives. RecordRegistration copies each record while the call is running
 * and then forwards it, so the tests can compare the library's side in g_registrations with the
 * entry kept in PluginRegistry. PluginInstance then makes objects from those entries and runs
 * their callbacks. The hooks have no context argument and therefore report through globals, which
 * the fixture resets before the hooks go in. Names and non-empty descriptions need the plugin's
 * resources loaded first, so most tests begin with that load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host_bitmap.h"
#include "host_values.h"
#include "hvx_hostlibrary.h"
#include "hvx_register.h"
#include "plugin_folder_fixture.h"
#include "plugin_registry.h"
#include "support/recording_block.h"

namespace {

using halvex::HostElement;
using halvex::PluginInstance;
using halvex::PluginRegistrationRecord;
using halvex::Word;
using hvx::String;

// What the library handed to general slot 236, read during the call: afterwards the record, the
// name and what they point to are gone.
struct Registration {
    int32_t api = 0, kind = 0, id = 0, size = 0;
    std::string name, suffix;
    int32_t iconWidth = 0;
    PluginRegistrationRecord record{};
};
// In order of calls. An entry is added before the host answers, so a registration the host refuses
// is counted too, and an empty list proves that the library stopped before asking.
std::vector<Registration> g_registrations;

int32_t RecordRegistration(int32_t api, int32_t kind, int32_t id, const halvex::HostString* name, void* record,
                           int32_t size) {
    Registration seen;
    seen.api = api;
    seen.kind = kind;
    seen.id = id;
    seen.size = size;
    seen.name = halvex::StringUtf8(name);
    // Copies the bytes only. Pointers inside the copy, such as the icon, must not be followed
    // after the call, so the suffix and the icon width are taken out here.
    std::memcpy(&seen.record, record, sizeof seen.record);
    // The kind decides which part of kindPart may be read. The saver's suffix means nothing in a
    // tag's record.
    if (kind == halvex::kPluginKindSceneSaver) seen.suffix = halvex::StringUtf8(seen.record.kindPart.saver.suffix);
    if (kind == halvex::kPluginKindTag && seen.record.icon) seen.iconWidth = halvex::BitmapImage(seen.record.icon).width;
    g_registrations.push_back(seen);
    // Forwards to the function that was in the table before the hook. Going through the hooked
    // table would call this function again without end.
    const auto registerPlugin = testing_support::RecordingBlock::Original().General()->Get<halvex::general::RegisterPlugin>();
    return registerPlugin(api, kind, id, name, record, size);
}

int g_lookups = 0;
// Counts before forwarding, so a search that finds nothing counts as well.
halvex::HostPlugin* CountLookup(int32_t id, int32_t kind) {
    ++g_lookups;
    return testing_support::RecordingBlock::Original().General()->Get<halvex::general::FindPlugin>()(id, kind);
}

// A tag and a scene saver with the layer's default operations; the saver keeps what Save was given.
class PlainTag final : public hvx::TagPluginData {};
class RefusingTag final : public hvx::TagPluginData {
public:
    bool Init(HostElement*) override { return false; }
};

// Save stores its arguments here because the test holds no pointer to the saver object itself.
// SetUp does not reset it, so read it only after a Save in the same test.
struct SaveCall {
    HostElement* node = nullptr;
    const halvex::HostFilePath* fileName = nullptr;
    HostElement* document = nullptr;
    int32_t flags = 0;
} g_save;

class PlainSaver final : public hvx::SceneSaverPluginData {
public:
    int32_t Save(HostElement* node, const halvex::HostFilePath* fileName, HostElement* document, int32_t flags) override {
        g_save = {node, fileName, document, flags};
        // Differs from the 0 and 1 that the default operations answer, so a test can tell that
        // this value came back unchanged.
        return -105;
    }
};

// Each T gives its own plain function, whose address can go into a record and be compared there.
// The new object is handed over to the caller, and the record's destroy callback is what deletes
// it.
template <typename T>
halvex::PluginObject* Allocate() {
    return hvx::ToHost(new T);
}

constexpr int32_t kTagId = 1010321;
constexpr int32_t kSaverId = 1004152;

class Registering : public testing_support::PluginFolderTest {
protected:
    // The counters are cleared and the hook is set after the base set-up, so nothing done there is
    // recorded. The optional lets the recording block start here and not when the fixture is
    // constructed.
    void SetUp() override {
        PluginFolderTest::SetUp();
        g_registrations.clear();
        g_lookups = 0;
        recording_.emplace();
        recording_->General().Set<halvex::general::RegisterPlugin>(&RecordRegistration);
    }

    static bool RegisterTag(const char* description, const char* icon, hvx::PluginAllocator allocate = &Allocate<PlainTag>) {
        // The name is read from the resources at the moment of the call. Before a load it is
        // empty, which does not stop the registration.
        return hvx::RegisterTagPlugin(kTagId, hvx::LoadResourceString(10004), 1, allocate, String(description),
                                      String(icon), 0);
    }
    static bool RegisterSaver(const char* description) {
        return hvx::RegisterSceneSaverPlugin(kSaverId, hvx::LoadResourceString(10002), 0, &Allocate<PlainSaver>,
                                             String(description), String("w3d"), 0);
    }
    // Call it only after a registration that succeeded. ASSERT_NE cannot be used in a function
    // that returns a value, so a missing plugin is reported but does not end the function before
    // the dereference.
    static const halvex::RegisteredPlugin& Registered(int32_t kind, int32_t id) {
        const halvex::RegisteredPlugin* plugin = halvex::PluginRegistry::Instance().Registered(kind, id);
        EXPECT_NE(plugin, nullptr);
        return *plugin;
    }

    std::optional<testing_support::RecordingBlock> recording_;
};

// Every word the record does not name is zero.
void ExpectUnnamedWordsZero(const PluginRegistrationRecord& record) {
    for (Word word : record.unused8) EXPECT_EQ(word, 0);
    EXPECT_EQ(record.unused36, 0);
    EXPECT_EQ(record.unused44, 0);
    for (Word word : record.unused108) EXPECT_EQ(word, 0);
    for (Word word : record.unused172) EXPECT_EQ(word, 0);
}

TEST_F(Registering, TagHandsTheHostItsValuesIconAndCallbacks) {
    ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
    ASSERT_TRUE(RegisterTag("Ts3ddoublesided", "TagDoubleSided.tif"));

    // Must stop the test on failure, because the next line takes element 0.
    ASSERT_EQ(g_registrations.size(), 1u);
    const Registration& seen = g_registrations[0];
    EXPECT_EQ(seen.api, 7950);
    EXPECT_EQ(seen.kind, 10);
    EXPECT_EQ(seen.id, kTagId);
    EXPECT_EQ(seen.name, "W3D Double-Sided");
    EXPECT_EQ(seen.size, static_cast<int32_t>(sizeof(PluginRegistrationRecord)));
    const PluginRegistrationRecord& record = seen.record;
    EXPECT_EQ(record.info, 1);
    EXPECT_EQ(record.destroy, &hvx::DeletePluginData);
    EXPECT_EQ(record.value32, 0);
    EXPECT_EQ(record.value40, 0);
    EXPECT_EQ(seen.iconWidth, 32) << "the icon is loaded while the host registers the tag";
    EXPECT_EQ(record.allocate, &Allocate<PlainTag>);
    // The callbacks have different function types, so they are cast to plain pointers to fit one
    // list. Only their presence is checked here; their answers are tested through PluginInstance
    // below.
    for (const void* callback :
         {(void*)record.init, (void*)record.operation2, (void*)record.operation3, (void*)record.operation4,
          (void*)record.operation6, (void*)record.message, (void*)record.operation8, (void*)record.operation7,
          (void*)record.operation10, (void*)record.operation11, (void*)record.operation13, (void*)record.operation12,
          (void*)record.operation9, (void*)record.kindPart.tag.operation14, (void*)record.kindPart.tag.operation15,
          (void*)record.kindPart.tag.operation16})
        EXPECT_NE(callback, nullptr);
    ExpectUnnamedWordsZero(record);

    // The host's own entry is checked apart from the record, since the description is not among
    // the values the hook receives.
    const halvex::RegisteredPlugin& tag = Registered(halvex::kPluginKindTag, kTagId);
    EXPECT_EQ(tag.name, "W3D Double-Sided");
    EXPECT_EQ(tag.description, "Ts3ddoublesided");
    ASSERT_TRUE(tag.icon);
    EXPECT_EQ(tag.icon->width, 32);
    EXPECT_EQ(tag.icon->height, 32);
    EXPECT_EQ(tag.info, 1);
}

TEST_F(Registering, SceneSaverHandsTheHostItsValuesSuffixAndSave) {
    ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
    ASSERT_TRUE(RegisterSaver("Fsw3dexport"));

    ASSERT_EQ(g_registrations.size(), 1u);
    const Registration& seen = g_registrations[0];
    EXPECT_EQ(seen.kind, 25);
    EXPECT_EQ(seen.id, kSaverId);
    EXPECT_EQ(seen.name, "W3D");
    EXPECT_EQ(seen.suffix, "w3d");
    const PluginRegistrationRecord& record = seen.record;
    EXPECT_EQ(record.info, 0);
    // A saver brings no icon, so the pointer is null in the record and the host's entry has none
    // either.
    EXPECT_EQ(record.icon, nullptr);
    EXPECT_EQ(record.value32, 0);
    EXPECT_EQ(record.value40, 0);
    EXPECT_NE(record.kindPart.saver.save, nullptr);
    EXPECT_EQ(record.kindPart.saver.unused168, 0);
    ExpectUnnamedWordsZero(record);

    const halvex::RegisteredPlugin& saver = Registered(halvex::kPluginKindSceneSaver, kSaverId);
    EXPECT_EQ(saver.name, "W3D");
    EXPECT_EQ(saver.description, "Fsw3dexport");
    EXPECT_EQ(saver.suffix, "w3d");
    EXPECT_FALSE(saver.icon);
}

TEST_F(Registering, DefaultOperationsAnswerWithoutLookingAtTheirArguments) {
    // With empty descriptions no resource load is needed. The tag's icon is still found, so it
    // does not depend on the loaded strings.
    ASSERT_TRUE(RegisterTag("", "TagDoubleSided.tif"));
    ASSERT_TRUE(RegisterSaver(""));
    const PluginInstance tag(Registered(halvex::kPluginKindTag, kTagId));
    const PluginInstance saver(Registered(halvex::kPluginKindSceneSaver, kSaverId));
    ASSERT_TRUE(tag.Made());
    ASSERT_TRUE(saver.Made());

    // The part of the record before kindPart is shared by both kinds, so one loop covers the tag
    // and the saver. Operations 14 to 16 belong to tags alone and follow after it.
    for (const PluginInstance* instance : {&tag, &saver}) {
        const PluginRegistrationRecord& r = instance->Record();
        halvex::PluginObject* self = instance->Object();
        // Passed for every word argument, whatever the operation takes it for. It is not the
        // address of anything made here, so the fixed answers must come without following it.
        const Word w = 0x5A5A;
        EXPECT_EQ(r.init(self, nullptr), 1);
        r.operation2(self, w);
        EXPECT_EQ(r.operation3(self, w, w, w), 1);
        EXPECT_EQ(r.operation4(self, w, w), 1);
        EXPECT_EQ(r.message(self, nullptr, 20, nullptr), 1);
        // An unlisted message number and a non-null data pointer get the same answer as message 20
        // with null.
        EXPECT_EQ(r.message(self, nullptr, -7, &g_save), 1);
        EXPECT_EQ(r.operation6(self, w, w, w, w, w), 1);
        r.operation7(self, w, w);
        EXPECT_EQ(r.operation8(self, w), 0);
        EXPECT_EQ(r.operation9(self, w, w, w), 0);
        EXPECT_EQ(r.operation10(self, w, w, w), 1);
        EXPECT_EQ(r.operation11(self, w, w, w, w), 1);
        EXPECT_EQ(r.operation12(self, w, w, w, w, w), 1);
        EXPECT_EQ(r.operation13(self, w, w, w, w), 1);
    }
    const halvex::TagOperations& tagOperations = tag.Record().kindPart.tag;
    EXPECT_EQ(tagOperations.operation14(tag.Object(), 1, 2, 3, 4), 1);
    EXPECT_EQ(tagOperations.operation15(tag.Object(), 1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(tagOperations.operation16(tag.Object(), 1, 2), 0);

    // Save reaches the saver's own operation with its arguments unchanged.
    int node = 0, document = 0;
    // The integers only lend two distinct addresses. PlainSaver stores the pointers without
    // reading through them, so no real elements are needed.
    auto* nodeElement = reinterpret_cast<HostElement*>(&node);
    auto* documentElement = reinterpret_cast<HostElement*>(&document);
    // Named and not a temporary, because its storage pointer is kept in g_save and compared after
    // the call.
    const hvx::FilePath fileName(String("scene.w3d"));
    EXPECT_EQ(saver.Save(nodeElement, fileName.Storage(), documentElement, 3), -105);
    EXPECT_EQ(g_save.node, nodeElement);
    EXPECT_EQ(g_save.fileName, fileName.Storage());
    EXPECT_EQ(g_save.document, documentElement);
    EXPECT_EQ(g_save.flags, 3);
}

TEST_F(Registering, CallbacksReachTheObjectsOwnOperations) {
    // RefusingTag overrides Init alone. The false answer shows that the callback reaches the
    // override, and the true answer to Message shows that the rest keeps its default.
    ASSERT_TRUE(RegisterTag("", "TagDoubleSided.tif", &Allocate<RefusingTag>));
    const PluginInstance tag(Registered(halvex::kPluginKindTag, kTagId));
    EXPECT_FALSE(tag.Init(nullptr));
    EXPECT_TRUE(tag.Message(nullptr, 1, nullptr));
}

TEST_F(Registering, DescriptionIsRegisteredFirstOrNothingIs) {
    // Without the library's resources the host has no description to register.
    EXPECT_FALSE(RegisterTag("Ts3ddoublesided", "TagDoubleSided.tif"));
    EXPECT_FALSE(RegisterSaver("Fsw3dexport"));
    EXPECT_TRUE(g_registrations.empty()) << "refused before the host was asked";

    // An empty description skips the step.
    EXPECT_TRUE(RegisterSaver(""));
    // Exactly one entry after three calls: the two refused ones left nothing behind.
    ASSERT_EQ(g_registrations.size(), 1u);
    EXPECT_EQ(Registered(halvex::kPluginKindSceneSaver, kSaverId).description, "");
    EXPECT_EQ(g_registrations[0].name, "") << "names read before the resources load are empty";
}

TEST_F(Registering, TagWithoutItsIconIsNotRegistered) {
    ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
    // The description can be registered here, so it is the icon that stops both calls. The first
    // file does not exist; the second exists but is not an image.
    EXPECT_FALSE(RegisterTag("Ts3ddoublesided", "missing.tif"));
    EXPECT_FALSE(RegisterTag("Ts3ddoublesided", "strings.txt"));
    EXPECT_TRUE(g_registrations.empty());
}

TEST_F(Registering, AllocationFailuresAreAnsweredCleanly) {
    ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
    // Made before the failure is armed, so that building the strings cannot use it up.
    const String name("tag"), description("Ts3ddoublesided"), icon("TagDoubleSided.tif");
    host().FailNthAllocation(1);  // the icon's bitmap
    EXPECT_FALSE(hvx::RegisterTagPlugin(kTagId, name, 1, &Allocate<PlainTag>, description, icon, 0));
    EXPECT_TRUE(g_registrations.empty());

    // The same arguments now succeed: the armed failure strikes once, and the refused attempt does
    // not block a later one.
    ASSERT_TRUE(hvx::RegisterTagPlugin(kTagId, name, 1, &Allocate<PlainTag>, description, icon, 0));
    host().FailNthAllocation(1);  // the tag object
    const PluginInstance tag(Registered(halvex::kPluginKindTag, kTagId));
    EXPECT_FALSE(tag.Made());
    // A null object must be accepted without a crash.
    hvx::DeletePluginData(nullptr);
}

TEST_F(Registering, HostLibraryIsLookedUpOnceAndCheckedOnEveryUse) {
    recording_->General().Set<halvex::general::FindPlugin>(&CountLookup);
    halvex::HostLibraryTable cache = nullptr;
    // Finds the library through the host and stores its table in the caller's cache. The second
    // argument is checked against the table's extent on each call: 8 lies within it, 104 and 4000
    // do not.
    const halvex::HostLibraryTable table = hvx::FindHostLibrary(halvex::kDescriptionLibraryId, 8, cache);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cache, table);
    EXPECT_EQ(hvx::FindHostLibrary(halvex::kDescriptionLibraryId, 8, cache), table);
    for (const int32_t beyond : {104, 4000}) {
        EXPECT_EQ(hvx::FindHostLibrary(halvex::kDescriptionLibraryId, beyond, cache), nullptr) << beyond;
        EXPECT_EQ(cache, table) << "the cache stays for entries the table has";
    }
    // Four calls so far, one search: the cached table also serves the two calls that were answered
    // with null.
    EXPECT_EQ(g_lookups, 1);

    constexpr int32_t kNoLibrary = 1099999;
    halvex::HostLibraryTable missing = nullptr;
    EXPECT_EQ(hvx::FindHostLibrary(kNoLibrary, 140, missing), nullptr);
    // A null result is not cached, so both calls search and the count goes from 1 to 3.
    EXPECT_EQ(hvx::FindHostLibrary(kNoLibrary, 140, missing), nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(g_lookups, 3) << "a missing library is asked for again";

    ASSERT_TRUE(RegisterSaver(""));
    // The saver is registered under this id, but it is no library, so it has no table to give.
    EXPECT_EQ(hvx::HostPluginTable(hvx::FindHostPlugin(kSaverId, halvex::kPluginKindSceneSaver)), nullptr);
}

}  // namespace
