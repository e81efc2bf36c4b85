#pragma once
// Shader dialogs on a fresh stand-in host: the library lives in a folder of its own holding a copy
// of Vaporel's resources (the dialogs write their position file there), its resources are loaded,
// and TOVRA is registered, so that the preview renders TOVRA materials.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "TOVRA_Main.h"
#include "_api_v7/hvx_resource.h"
#include "_api_v7/hvx_tables.h"
#include "halvex/scene.h"
#include "host_v7_dialog.h"
#include "host_v7_document.h"
#include "shader_Library.h"
#include "support/temp_folder.h"
#include "tovra_fixture.h"

namespace testing_support {

class ShaderDialogTest : public TovraTest {
protected:
    void SetUp() override {
        TovraTest::SetUp();
        vaporel::ResetLibraryForTests();
        std::filesystem::copy(VAPOREL_FOLDER "/Resources", Resources());
        ASSERT_TRUE(hvx7::StorePluginPath((folder_.Path() / "Vaporel.so").c_str()));
        ASSERT_TRUE(hvx7::LibraryResource().LoadFromPluginDirectory());
        ASSERT_NE(vaporel::tovra::RegisterTovraShader(), 0);
    }
    void TearDown() override {
        vaporel::ResetLibraryForTests();
        TovraTest::TearDown();
    }

    std::filesystem::path Resources() const { return folder_.Path() / "Resources"; }
    std::string Preferences() const { return (Resources() / "Preferences").string(); }
    std::string PreferencesBytes() const {
        std::ifstream file(Preferences(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

private:
    TempFolder folder_;
};

// Edits of a material's settings: a document whose active material takes the host-material values,
// and a host renderer that counts the preview's renders instead of drawing them.
class ShaderEditTest : public ShaderDialogTest {
protected:
    void SetUp() override {
        ShaderDialogTest::SetUp();
        edition().documentRenderer = [this](halvex::v7::ElementObject&, halvex::v7::BitmapObject&,
                                             const halvex::v7::ContainerObject*, const std::function<bool()>&) {
            ++renders_;
            return 0;
        };
        using halvex::v7::ElementKind;
        document_ = halvex::v7::MakeElement(ElementKind::kDocument, 0, "scene");
        material_ = halvex::v7::MakeElement(ElementKind::kMaterial, halvex::kTypeStandardMaterial, "Edited");
        halvex::v7::AttachElement(*document_, *material_);
        document_->activeMaterial = material_;
    }
    void TearDown() override {
        halvex::v7::FreeElement(document_);
        ShaderDialogTest::TearDown();
    }

    std::atomic<int> renders_{0};
    halvex::v7::ElementObject* document_ = nullptr;
    halvex::v7::ElementObject* material_ = nullptr;
};

}  // namespace testing_support
