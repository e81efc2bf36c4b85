#pragma once
// Rigflip's start, messages and end, which the library's entry calls, and the registration of the
// mirror command.

#include <cstdint>

namespace rigflip {

// Registers the mirror command when the host has the bone tag the mirroring works with; false,
// with nothing registered, otherwise or when the command or its icon cannot be made.
bool RegisterMirrorCommand();

bool MirrorPluginStart();
// Message 0 fills in the library's value, message 1 loads the resource folder; any other is not
// handled (false).
bool MirrorPluginMessage(int32_t message, void* data);
void MirrorPluginEnd();

}  // namespace rigflip
