#pragma once
// A host test whose library lives in a fresh folder beside a copy of Sceneport's resource folder;
// the entry has been initialised with the library's path there. The global resource is given back
// and cleared at the end of each test.

#include <filesystem>
#include <string>

#include "halvex/entry.h"
#include "hvx_main.h"
#include "hvx_resource.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace testing_support {

class PluginFolderTest : public HostTest {
protected:
    void SetUp() override {
        host().Reset();
        HostTest::SetUp();
        hvx::ResetHostEntryForTests();
        std::filesystem::copy(HALVEX_SOURCE_DIR "/exporter/res", folder_.Path() / "res");
        std::string library = folder_.File("Sceneport.so");
        ASSERT_EQ(hvx::HostMain(halvex::kActionInitialise, host().Block7950(), nullptr, library.data()), 1);
    }

    void TearDown() override {
        hvx::ReleaseGlobalResource();
        hvx::ClearGlobalResource();
        HostTest::TearDown();
    }

    TempFolder folder_;
};

}  // namespace testing_support
