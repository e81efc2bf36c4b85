#include "exporter/exporter_plugin.h"

#include "halvex/entry.h"
#include "hvx_resource.h"

// The export filter and the double-sided tag are registered here once the export exists; until
// then the library starts with nothing registered.
bool ExporterPluginStart() { return false; }

bool ExporterPluginMessage(int32_t id, void*) {
    if (id != halvex::kMessageLoadResources) return false;
    return hvx::GlobalResource().LoadFromPluginDirectory();
}

void ExporterPluginEnd() {}
