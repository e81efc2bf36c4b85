#pragma once
// Shader dialogs on a fresh stand-in host: the library lives in a folder of its own holding a copy
// of Vaporel's resources (the dialogs write their position file there), its resources are loaded,
// and the shaders with dialogs are registered, so that the preview renders their materials. `Instances` makes
// the instances of the shader under test.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "FENDO_Main.h"
#include "GRUVA_Main.h"
#include "MERKA_Main.h"
#include "SILPO_Main.h"
#include "TOVRA_Main.h"
#include "ZORPA_Main.h"
#include "_api_v7/hvx_resource.h"
#include "_api_v7/hvx_tables.h"
#include "halvex/scene.h"
#include "halvex/v7/messages.h"
#include "host_v7_dialog.h"
#include "host_v7_document.h"
#include "merka_fixture.h"
#include "shader_Library.h"
#include "support/temp_folder.h"
#include "tovra_fixture.h"

namespace testing_support {

template <typename Instances>
class ShaderDialogTestOn : public Instances {
protected:
    void SetUp() override {
        Instances::SetUp();
        vaporel::ResetLibraryForTests();
        std::filesystem::copy(VAPOREL_FOLDER "/Resources", Resources());
        ASSERT_TRUE(hvx7::StorePluginPath((folder_.Path() / "Vaporel.so").c_str()));
        ASSERT_TRUE(hvx7::LibraryResource().LoadFromPluginDirectory());
        ASSERT_NE(vaporel::tovra::RegisterTovraShader(), 0);
        ASSERT_NE(vaporel::merka::RegisterMerkaShader(), 0);
        ASSERT_NE(vaporel::silpo::RegisterSilpoShader(), 0);
        ASSERT_NE(vaporel::gruva::RegisterGruvaShader(), 0);
        ASSERT_NE(vaporel::fendo::RegisterFendoShader(), 0);
        ASSERT_NE(vaporel::zorpa::RegisterZorpaShader(), 0);
    }
    void TearDown() override {
        vaporel::ResetLibraryForTests();
        Instances::TearDown();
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
template <typename Instances>
class ShaderEditTestOn : public ShaderDialogTestOn<Instances> {
protected:
    void SetUp() override {
        ShaderDialogTestOn<Instances>::SetUp();
        this->edition().documentRenderer = [this](halvex::v7::ElementObject&, halvex::v7::BitmapObject&,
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
        ShaderDialogTestOn<Instances>::TearDown();
    }

    std::atomic<int> renders_{0};
    halvex::v7::ElementObject* document_ = nullptr;
    halvex::v7::ElementObject* material_ = nullptr;
};

// A shader's dialog opened through the shader's slot 7 on an instance of it.
template <typename Instances, typename Dialog, typename Settings,
          int32_t (*EditSettings)(vaporel::ShaderInstanceData*, halvex::v7::ElementObject*)>
class ShaderDialogDriveTest : public ShaderEditTestOn<Instances> {
protected:
    using DialogObject = halvex::v7::DialogObject;

    // `drive` acts on the window and the working record while the dialog is open.
    int32_t Edit(vaporel::ShaderInstanceData& block, std::function<void(DialogObject&, Settings&)> drive) {
        this->edition().modalDriver = [&drive](DialogObject& window) {
            auto& dialog = static_cast<Dialog&>(*static_cast<hvx7::GuiDialog*>(window.object));
            drive(window, *static_cast<Settings*>(dialog.Record().record));
        };
        return EditSettings(&block, this->document_);
    }
    // Opens the dialog on a new instance whose record `prepare` set up first; cancels at the end.
    void EditNew(std::function<void(Settings&)> prepare, std::function<void(DialogObject&, Settings&)> drive) {
        vaporel::ShaderInstanceData& block = this->NewInstance();
        prepare(this->SettingsOf(block));
        Edit(block, [&drive](DialogObject& window, Settings& s) {
            drive(window, s);
            halvex::v7::PressGadget(window, 2);
        });
    }
    // A key with its qualifier as the keyboard sends it; the dialog's answer.
    static int32_t Key(DialogObject& window, int32_t key, int32_t qualifier) {
        using namespace halvex::v7;
        return SendMessage(window, nullptr, message::kInput, [&](ContainerObject& message) {
            message.Store(field::kInputDevice, input::kKeyboard);
            message.Store(field::kInputChannel, key);
            message.Store(field::kInputQualifier, qualifier);
        });
    }
    static float Shown(DialogObject& window, int32_t gadget) { return halvex::v7::GadgetOf(window, gadget).realValue; }
    // A real the channel's interface shows, then its action.
    static void PressReal(DialogObject& window, int32_t gadget, float value) {
        halvex::v7::Gadget& g = halvex::v7::GadgetOf(window, gadget);
        g.hasValue = true;
        g.format = halvex::FourCc("vflt");
        g.realValue = value;
        halvex::v7::PressGadget(window, gadget);
    }
};

using ShaderDialogTest = ShaderDialogTestOn<TovraTest>;
using ShaderEditTest = ShaderEditTestOn<TovraTest>;

}  // namespace testing_support
