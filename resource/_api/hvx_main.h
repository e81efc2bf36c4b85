#pragma once
// The library's entry: keeps the host's table block and path, and dispatches the start, message
// and end notices to the plug-in's own functions.

#include <cstdint>

namespace hvx {

// hvx_main's body; each library exports hvx_main and forwards here.
int32_t HostMain(int32_t action, void* first, void* second, void* third);

// The path handed over with the first accepted action 1, "" before it.
const char* PluginPath();

// For tests: back to the state at load (no block, count 0, empty path).
void ResetHostEntryForTests();

}  // namespace hvx

// Supplied by each library that links the layer.
bool PluginStart();
bool PluginMessage(int32_t id, void* data);
void PluginEnd();
