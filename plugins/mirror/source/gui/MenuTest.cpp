#include "MenuTest.h"

#include <new>

#include "halvex/entry.h"
#include "hvx_general.h"
#include "hvx_register.h"
#include "hvx_resource.h"
#include "mirror_Command.h"
#include "mirror_Dialog.h"
#include "mirror_Settings.h"

namespace rigflip {
namespace {

// The host's tag whose links and rest values a mirroring repairs; without it there is no command.
constexpr int32_t kBoneTagPluginId = 100001308;
constexpr int32_t kCommandNameString = 10025;
constexpr int32_t kCommandHelpString = 10026;
constexpr int32_t kCommandInfo = 0;
// What the library answers to the host's message 0.
constexpr int32_t kMessageValueAnswer = -1000;
// Open kind 1 is non-modal; -1 asks for the host's default position.
constexpr int32_t kNonModal = 1;

// A new object in host memory, the allocation marked with this file and the line; null when the
// host has no memory for it.
template <typename Object, typename... Arguments>
Object* NewTracked(int32_t line, Arguments&... arguments) {
    void* block = hvx::MemAllocDebug(sizeof(Object), line, __FILE__);
    return block ? ::new (block) Object(arguments...) : nullptr;
}

}  // namespace

MirrorCommand::~MirrorCommand() { delete dialog; }

bool MirrorCommand::MakeDialog() {
    if (!dialog) dialog = NewTracked<MirrorDialog>(__LINE__, *this);
    return dialog != nullptr;
}

int32_t MirrorCommand::Execute(hvx::Word) {
    if (MakeDialog()) dialog->OpenWindow(kNonModal, kMirrorPluginId, -1, -1, 0, 0, 0);
    return 1;
}

int32_t MirrorCommand::RestoreLayout(hvx::Word argument) {
    return MakeDialog() ? dialog->RestoreWindow(kMirrorPluginId, 0, argument) : 0;
}

bool RegisterMirrorCommand() {
    if (!hvx::FindPluginOfKind(kBoneTagPluginId, halvex::kPluginKindTag)) return false;
    MirrorCommand* command = NewTracked<MirrorCommand>(__LINE__);
    const hvx::String help = hvx::LoadResourceString(kCommandHelpString);
    const hvx::String iconFileName("icon.tif");
    const hvx::String name = hvx::LoadResourceString(kCommandNameString);
    return hvx::RegisterCommandPlugin(kMirrorPluginId, name, kCommandInfo, iconFileName, help, command);
}

bool MirrorPluginStart() { return RegisterMirrorCommand(); }

bool MirrorPluginMessage(int32_t message, void* data) {
    switch (message) {
        case halvex::kMessageValue:
            if (data) *static_cast<int32_t*>(data) = kMessageValueAnswer;
            return true;
        case halvex::kMessageLoadResources:
            return hvx::GlobalResource().LoadFromPluginDirectory();
        default:
            return false;
    }
}

void MirrorPluginEnd() {}

}  // namespace rigflip

bool PluginStart() { return rigflip::MirrorPluginStart(); }
bool PluginMessage(int32_t id, void* data) { return rigflip::MirrorPluginMessage(id, data); }

void PluginEnd() {
    rigflip::MirrorPluginEnd();
    hvx::ReleaseGlobalResource();
}
