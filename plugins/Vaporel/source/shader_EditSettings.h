#pragma once
// Slot 7 of the shaders that hand ten host-material values to the material when their dialog closes
// with OK: the dialog edits a working copy, which OK copies back into the instance.

#include <array>
#include <cstdint>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_document.h"
#include "_api_v7/hvx_general.h"
#include "_api_v7/hvx_material.h"
#include "_api_v7/hvx_memory.h"
#include "shader_Dialog.h"
#include "shader_DialogPosition.h"
#include "shader_FieldGroups.h"

namespace vaporel {

// The ids of the host-material values in the order they are handed to the material.
using MaterialValueOrder = std::array<int32_t, 10>;
inline constexpr MaterialValueOrder kMaterialValueOrder{1100, 1101, 1102, 1108, 1109, 1110, 1111, 1112, 1113, 1114};
// GRUVA hands 1112 after 1102.
inline constexpr MaterialValueOrder kGruvaMaterialValueOrder{1100, 1101, 1102, 1112, 1108,
                                                             1109, 1110, 1111, 1113, 1114};

// The record's host-material values go to the material being edited (the one the host makes active
// for the element), in the given order.
template <typename Settings>
void HandMaterialValues(const Settings& s, v7::ElementObject* element, const MaterialValueOrder& order) {
    constexpr const MaterialValues<Settings>& m = kMaterialValuesOf<Settings>;
    hvx7::BaseContainer values;
    for (const int32_t id : order) {
        switch (id) {
            case 1100: values.WriteBool(id, s.*m.flag1100 != 0); break;
            case 1101: values.WriteBool(id, s.*m.flag1101 != 0); break;
            case 1102: values.WriteReal(id, s.*m.value1102); break;
            case 1108: values.WriteBool(id, s.*m.flag1108 != 0); break;
            case 1109: values.WriteBool(id, s.*m.flag1109 != 0); break;
            case 1110: values.WriteReal(id, s.*m.value1110); break;
            case 1111: values.WriteLong(id, s.*m.value1111); break;
            case 1112: values.WriteReal(id, s.*m.value1112); break;
            case 1113: values.WriteReal(id, s.*m.value1113); break;
            case 1114: values.WriteReal(id, s.*m.value1114); break;
            default: break;
        }
    }
    hvx7::BaseMaterial::ChannelOf(hvx7::BaseDocument::SetActiveElement(element), values);
}

// What a shader's edit does beyond the shared steps; none: nothing.
template <typename Settings>
struct EditSteps {
    // The working copy, before the dialog opens, takes the element being edited.
    void (*opened)(Settings& working, v7::ElementObject* element) = nullptr;
    // Releases what the working copy holds besides the environment channel.
    void (*release)(Settings& working) = nullptr;
    // After OK, before the working copy goes back into the instance's record.
    void (*accepted)(Settings& edited) = nullptr;
};

// 1 after OK, 0 after cancel, when the dialog did not open, when the instance holds no record or
// its preview scene cannot be loaded; -100 when no working copy can be made. The dialog (Dialog,
// made on the working record and the scene) is destroyed, its preview ended, before the working
// copy is freed.
template <typename Dialog, ShaderSettingsHeader Settings>
int32_t EditShaderSettings(ShaderInstanceData* block, v7::ElementObject* element, const ShaderDialogKind& kind,
                           Settings& (*construct)(void* memory),
                           const MaterialValueOrder& order = kMaterialValueOrder,
                           const EditSteps<Settings>& steps = {}) {
    Settings* edited = SettingsOf<Settings>(block);
    if (!edited) return 0;
    v7::ElementObject* scene = LoadPreviewScene(kind, edited->previewShape);
    if (!scene) return 0;
    void* memory = hvx7::MemAlloc(sizeof(Settings));
    if (!memory) {
        hvx7::FreeElement(&scene);
        hvx7::GeneralCall160();
        return -100;
    }
    Settings& working = construct(memory);
    // The working copy with the channels it holds, whether or not the dialog opened.
    const auto freeWorking = [&] {
        if (steps.release) steps.release(working);
        hvx7::BaseChannel::ReleaseHandle(&EnvironmentChannelOf(working));
        hvx7::MemFree(memory);
    };
    ShaderInstanceData copy{&working, nullptr, 0, 0};
    if (!kind.copySettings(block, &copy)) {
        freeWorking();
        hvx7::FreeElement(&scene);
        hvx7::GeneralCall160();
        return -100;
    }
    working.previewActive = 1;
    working.sourceRecord = edited;
    if (steps.opened) steps.opened(working, element);

    int32_t answer = 0;
    {
        Dialog dialog(working, scene);
        int32_t left = -1, top = -1;
        LoadDialogPosition(&left, &top);
        if (dialog.OpenModal(left, top)) {
            working.previewActive = 0;
            if (steps.accepted) steps.accepted(*edited);
            if (kind.copySettings(&copy, block)) {
                HandMaterialValues(working, element, order);
                answer = 1;
            }
        }
    }
    freeWorking();
    return answer;
}

}  // namespace vaporel
