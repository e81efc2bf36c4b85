/*
 * Connects the exporter to the host's start, message and end calls. Start registers the
 * double-sided tag and the scene saver, and the end call destroys the preview dialogs before it
 * releases the component index.
 */
#include "exporter/exporter_plugin.h"

#include "exporter/export_filter.h"
#include "exporter/preview_dialog.h"
#include "halvex/entry.h"
#include "hvx_register.h"
#include "hvx_resource.h"
#include "scx/foundation/component_registry.h"

namespace {

constexpr int32_t kTagInfo = 1;
constexpr int32_t kFilterInfo = 0;

}  // namespace

bool ExporterPluginStart() {
    ClearPreviewDialogs();
    hvx::RegisterTagPlugin(kDoubleSidedTagId, hvx::LoadResourceString(kDoubleSidedTagNameString), kTagInfo,
                           &DoubleSidedTagAllocator, hvx::String("Ts3ddoublesided"), hvx::String("TagDoubleSided.tif"),
                           0);
    // Only the saver's registration decides the answer; the result of the tag's registration is
    // not looked at.
    return hvx::RegisterSceneSaverPlugin(kExportFilterId, hvx::LoadResourceString(kExportFilterNameString),
                                         kFilterInfo, &ExportFilterAllocator, hvx::String("Fsw3dexport"),
                                         hvx::String("w3d"), 0);
}

bool ExporterPluginMessage(int32_t id, void*) {
    // False tells the host that the message was not handled here.
    if (id != halvex::kMessageLoadResources) return false;
    return hvx::GlobalResource().LoadFromPluginDirectory();
}

// The component index lives in host memory, which the host takes back at unload.
void ExporterPluginEnd() {
    DestroyPreviewDialogs();
    scx::ReleaseComponentRegistryIndex();
}
