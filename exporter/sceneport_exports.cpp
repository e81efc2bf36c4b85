// Sceneport's entries: the two exported functions, and the plug-in functions the host layer calls.
#include <cstdint>

#include "exporter/exporter_plugin.h"
#include "hvx_main.h"
#include "scx/foundation/component_registry.h"

// C linkage keeps the plain function name for lookup by name, and default visibility exports it
// even when the build hides symbols.
#define SCENEPORT_EXPORT extern "C" __attribute__((visibility("default")))

SCENEPORT_EXPORT int32_t hvx_main(int32_t action, void* first, void* second, void* third) {
    return hvx::HostMain(action, first, second, third);
}

SCENEPORT_EXPORT scx::ResultCode SCXCreateComponent(const scx::ComponentGuid* classId,
                                                    const scx::ComponentGuid* interfaceId, void** out) {
    return scx::CreateComponentFromRegistry(classId, interfaceId, out);
}

// These three are not exported: the host layer links to them by name and signature, so both must
// match its declarations.
bool PluginStart() { return ExporterPluginStart(); }
bool PluginMessage(int32_t id, void* data) { return ExporterPluginMessage(id, data); }
void PluginEnd() { ExporterPluginEnd(); }
