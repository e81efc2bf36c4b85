#pragma once
// MERKA's registration with the host.

#include <cstdint>

namespace vaporel::merka {

// Registers "Quillfen MERKA" with its callback table; the host's answer, non-zero when it took it.
int32_t RegisterMerkaShader();

}  // namespace vaporel::merka
