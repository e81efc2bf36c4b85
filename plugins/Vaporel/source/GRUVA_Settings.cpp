#include "GRUVA_Settings.h"

#include "shader_Precompute.h"

namespace vaporel::gruva {
namespace {

constexpr int32_t kGruvaShaderFlags = 0x2212033;

// The derived values of a fresh record beyond the shared ones: the reflection's jitter.
void DeriveConstructionValues(GruvaSettings& s) {
    DeriveSharedDefaults(s);
    RefillJitter(s, kReflectionJitter);
}

}  // namespace

GruvaSettings& ConstructGruvaSettings(void* memory) {
    return ConstructSettingsRecord(memory, &DeriveConstructionValues);
}

int32_t AllocSettings(ShaderInstanceData* block) { return AllocSettingsRecord(block, &ConstructGruvaSettings); }

void FreeSettings(ShaderInstanceData* block) { FreeSettingsRecord<GruvaSettings>(block); }

int32_t GetShaderFlags() { return kGruvaShaderFlags; }

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) { EditorColorSlot<GruvaSettings>(block, out); }

}  // namespace vaporel::gruva
