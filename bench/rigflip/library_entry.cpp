// The benchmark runs the mirror tool's code in its own process, over the host interface layer that
// every library links. That layer's entry is never called here: the benchmark is the host, not a
// loaded library, so these are the functions of an entry that registers nothing.
#include "hvx_main.h"

bool PluginStart() { return false; }
bool PluginMessage(int32_t, void*) { return false; }
void PluginEnd() {}
