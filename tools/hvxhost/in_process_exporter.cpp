// hvxhost view links the exporter's code into the program itself, where the host never starts it
// as a plug-in library: the plug-in functions its entry names are never called.
#include "hvx_main.h"

bool PluginStart() { return false; }
bool PluginMessage(int32_t, void*) { return false; }
void PluginEnd() {}
