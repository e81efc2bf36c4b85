#pragma once
// What the shared dialog code needs of one shader: its constants, and the fields of its working
// record, reached through pointers wherever the shader's record keeps them.

#include <cstdint>

#include "shader_Protocol.h"

namespace vaporel {

struct ShaderDialogKind {
    const char* name;            // "TOVRA": the About box's title
    int32_t pluginId;            // the material the preview renders is of this plug-in
    int32_t layoutId;            // the dialog resource
    int32_t previewGadget;       // the preview's gadget; +1 the quality switch, +2 the shape
    int32_t environmentGadgets;  // the first of the environment channel's ten gadget ids
    const char* titleBitmap;     // the banner's title picture
    const char* planeScene;      // the preview scene of the plane
    int32_t restartDelay;        // milliseconds after the last restart before an edit restarts the preview
    // The shader's copy operation (slot 3).
    int32_t (*copySettings)(ShaderInstanceData* source, ShaderInstanceData* destination);
};

// The fields of a dialog's working record that the shared code reads and writes.
struct WorkingRecord {
    void* record = nullptr;
    int32_t* previewActive = nullptr;
    int32_t* changed = nullptr;
    int32_t* changeTime = nullptr;
    int32_t* previewQuality = nullptr;
    int32_t* previewShape = nullptr;
    v7::ChannelObject** environmentChannel = nullptr;
};

template <ShaderSettingsHeader Settings>
WorkingRecord WorkingRecordOf(Settings& settings) {
    return {&settings,        &settings.previewActive,  &settings.changed,           &settings.changeTime,
            &settings.previewQuality, &settings.previewShape, &EnvironmentChannelOf(settings)};
}

}  // namespace vaporel
