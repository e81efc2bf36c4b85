#include "shader_Register.h"

#include <array>

#include "FENDO_Main.h"
#include "GRUVA_Main.h"
#include "MERKA_Main.h"
#include "SILPO_Main.h"
#include "TOVRA_Main.h"
#include "ZORPA_Main.h"

namespace vaporel {

// A shader joins the table, at its place in the order, once it is built.
std::span<const ShaderRegistration> ShaderRegistrations() {
    static constexpr std::array<ShaderRegistration, 6> kRegistrations{
        &gruva::RegisterGruvaShader, &zorpa::RegisterZorpaShader, &fendo::RegisterFendoShader,
        &tovra::RegisterTovraShader, &silpo::RegisterSilpoShader, &merka::RegisterMerkaShader};
    return kRegistrations;
}

}  // namespace vaporel
