#pragma once
// TOVRA's registration with the host.

#include <cstdint>

namespace vaporel::tovra {

// Registers "Quillfen TOVRA" with its callback table; the host's answer, non-zero when it took it.
int32_t RegisterTovraShader();

}  // namespace vaporel::tovra
