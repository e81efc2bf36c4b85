#include "shader_Register.h"

#include <array>

#include "TOVRA_Main.h"

namespace vaporel {

// A shader joins the table, at its place in the order, once it is built.
std::span<const ShaderRegistration> ShaderRegistrations() {
    static constexpr std::array<ShaderRegistration, 1> kRegistrations{&tovra::RegisterTovraShader};
    return kRegistrations;
}

}  // namespace vaporel
