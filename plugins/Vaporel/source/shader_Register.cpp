#include "shader_Register.h"

#include <array>

namespace vaporel {

// A shader joins the table, at its place in the order, once it is built.
std::span<const ShaderRegistration> ShaderRegistrations() {
    static constexpr std::array<ShaderRegistration, 0> kRegistrations{};
    return kRegistrations;
}

}  // namespace vaporel
