#pragma once
// FENDO's registration with the host.

#include <cstdint>

namespace vaporel::fendo {

// Registers "Quillfen FENDO" with its callback table; the host's answer, non-zero when it took it.
int32_t RegisterFendoShader();

}  // namespace vaporel::fendo
