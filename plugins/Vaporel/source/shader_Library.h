#pragma once
// The library's entry and its start and end: the host's tables and path are kept, the shaders
// registered, and the state the noise library shares prepared.

#include <cstdint>
#include <span>

#include "shader_Register.h"

namespace vaporel {

// hvx_main's body. Action 1 keeps the host's tables and the library's path (once), 2 starts, 3 ends
// when the last action 1 is matched, 4 answers 2; others answer -1.
int32_t HostMain(int32_t action, void* first, void* second, void* third);

// Loads the resources, checks the host's version, registers the shaders in the given order until
// one is refused, then prepares the host noise object, the random tables and the shared generator.
// 1 when every shader was registered and the noise state prepared, else 0.
int32_t PluginStart(std::span<const ShaderRegistration> registrations = ShaderRegistrations());
// Frees the host noise object.
void PluginEnd();

// For tests: back to the state at load (count 0, no path, no resources, no noise object).
void ResetLibraryForTests();

}  // namespace vaporel
