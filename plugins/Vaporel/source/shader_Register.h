#pragma once
// The shaders the library registers at its start.

#include <cstdint>
#include <span>

namespace vaporel {

// A shader's registration function: the host's answer, non-zero when it took the shader.
using ShaderRegistration = int32_t (*)();

// The shaders built so far, in the fixed order of the start: GRUVA, ZORPA, FENDO, TOVRA, SILPO,
// MERKA.
std::span<const ShaderRegistration> ShaderRegistrations();

}  // namespace vaporel
