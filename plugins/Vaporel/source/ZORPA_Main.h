#pragma once
// ZORPA's registration with the host.

#include <cstdint>

namespace vaporel::zorpa {

// Registers "Quillfen ZORPA" with its callback table; the host's answer, non-zero when it took it.
int32_t RegisterZorpaShader();

}  // namespace vaporel::zorpa
