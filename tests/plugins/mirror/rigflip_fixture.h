#pragma once
// Rigflip loaded as the host loads it: its entry initialised with a library path in a fresh folder
// beside a copy of its resource folder, its resources loaded, an active document without objects.
// At the end the host forgets the command (destroying it) and the library ends.

#include <filesystem>
#include <string>

#include "document.h"
#include "halvex/entry.h"
#include "host_dialog.h"
#include "hvx_main.h"
#include "hvx_resource.h"
#include "mirror_Command.h"
#include "mirror_Dialog.h"
#include "mirror_Settings.h"
#include "mirror_run_recorder.h"
#include "plugin_registry.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace testing_support {

class RigflipTest : public HostTest {
protected:
    void SetUp() override {
        host().Reset();
        HostTest::SetUp();
        hvx::ResetHostEntryForTests();
        MirrorRuns().clear();
        std::filesystem::copy(RIGFLIP_RESOURCES, folder_.Path() / "res");
        std::string library = folder_.File("Rigflip.so");
        ASSERT_EQ(Entry(halvex::kActionInitialise, host().Block7950(), nullptr, library.data()), 1);
        ASSERT_EQ(Entry(halvex::kActionMessage, reinterpret_cast<void*>(halvex::kMessageLoadResources)), 1);
        document_ = halvex::NewDocument();
        halvex::SetActiveDocument(document_);
    }

    void TearDown() override {
        if (const halvex::RegisteredPlugin* command = Command()) halvex::PluginRegistry::Instance().Remove(command);
        Entry(halvex::kActionEnd);
        hvx::ClearGlobalResource();
        halvex::SetActiveDocument(nullptr);
        halvex::FreeElement(document_);
        HostTest::TearDown();
    }

    static int32_t Entry(int32_t action, void* first = nullptr, void* second = nullptr, void* third = nullptr) {
        return hvx::HostMain(action, first, second, third);
    }
    static int32_t Start() { return Entry(halvex::kActionStart); }

    static const halvex::RegisteredPlugin* Command() {
        return halvex::PluginRegistry::Instance().Registered(halvex::kPluginKindCommand, rigflip::kMirrorPluginId);
    }
    static rigflip::MirrorCommand& CommandObject() {
        return *static_cast<rigflip::MirrorCommand*>(hvx::FromHost(Command()->command.object));
    }

    // Starts the library and runs the command: its dialog is open.
    halvex::DialogWindow& OpenDialog() {
        EXPECT_EQ(Start(), 1);
        EXPECT_EQ(halvex::ExecuteCommand(*Command()), 1);
        return *halvex::WindowOf(Dialog().Handle());
    }
    static rigflip::MirrorDialog& Dialog() { return *CommandObject().dialog; }

    halvex::Element* AddObject(const char16_t* name) {
        halvex::Element* object = halvex::NewObject(halvex::kTypeNullObject, name);
        halvex::InsertObject(*document_, *object);
        return object;
    }

    TempFolder folder_;
    halvex::Element* document_ = nullptr;
};

}  // namespace testing_support
