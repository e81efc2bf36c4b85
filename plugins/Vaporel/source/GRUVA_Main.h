#pragma once
// GRUVA's registration with the host.

#include <cstdint>

namespace vaporel::gruva {

// Registers "Quillfen GRUVA" with its callback table; the host's answer, non-zero when it took it.
int32_t RegisterGruvaShader();

}  // namespace vaporel::gruva
