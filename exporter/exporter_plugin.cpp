#include "exporter/exporter_plugin.h"

// The export filter and the double-sided tag are registered here once the registration layer
// exists; until then the library starts with nothing registered.
bool ExporterPluginStart() { return false; }

bool ExporterPluginMessage(int32_t, void*) { return false; }

void ExporterPluginEnd() {}
