#include "TOVRA_Settings.h"

#include "shader_Precompute.h"

namespace vaporel::tovra {
namespace {

constexpr int32_t kTovraShaderFlags = 0x2312037;

// The derived values of a fresh record beyond the shared ones: the second diffuse layer's terms and
// the transparency colour.
void DeriveConstructionValues(TovraSettings& s) {
    DeriveSharedDefaults(s);
    DeriveDiffuseLayer(s, kSecondDiffuseLayer);
    s.transparencyColorScaled = Scaled(s.transparencyColor, s.transparencyColorIntensity);
}

}  // namespace

TovraSettings& ConstructTovraSettings(void* memory) {
    return ConstructSettingsRecord(memory, &DeriveConstructionValues);
}

int32_t AllocSettings(ShaderInstanceData* block) { return AllocSettingsRecord(block, &ConstructTovraSettings); }

void FreeSettings(ShaderInstanceData* block) { FreeSettingsRecord<TovraSettings>(block); }

int32_t GetShaderFlags() { return kTovraShaderFlags; }

}  // namespace vaporel::tovra
