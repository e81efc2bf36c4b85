#pragma once
// SILPO's registration with the host.

#include <cstdint>

namespace vaporel::silpo {

// Registers "Quillfen SILPO" with its callback table; the host's answer, non-zero when it took it.
int32_t RegisterSilpoShader();

}  // namespace vaporel::silpo
