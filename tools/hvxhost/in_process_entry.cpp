// hvxhost and the benchmarks run a library's code (the mirror tool's) in their own process, over
// the host interface layer every library links. That layer's entry is never called there: the
// program is the host, not a loaded library, so these are the functions of an entry that registers
// nothing.
#include "hvx_main.h"

bool PluginStart() { return false; }
bool PluginMessage(int32_t, void*) { return false; }
void PluginEnd() {}
