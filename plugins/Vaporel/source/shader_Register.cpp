#include "shader_Register.h"

#include <array>

#include "GRUVA_Main.h"
#include "MERKA_Main.h"
#include "SILPO_Main.h"
#include "TOVRA_Main.h"

namespace vaporel {

// A shader joins the table, at its place in the order, once it is built.
std::span<const ShaderRegistration> ShaderRegistrations() {
    static constexpr std::array<ShaderRegistration, 4> kRegistrations{
        &gruva::RegisterGruvaShader, &tovra::RegisterTovraShader, &silpo::RegisterSilpoShader,
        &merka::RegisterMerkaShader};
    return kRegistrations;
}

}  // namespace vaporel
