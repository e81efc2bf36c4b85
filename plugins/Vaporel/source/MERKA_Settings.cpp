#include "MERKA_Settings.h"

#include "shader_Precompute.h"

namespace vaporel::merka {
namespace {

constexpr int32_t kMerkaShaderFlags = 0x2312032;

// Two knots, dark orange at 0 and brown at 1, blended by the spline; the second drawn first.
constexpr GradientKnot kStartingKnots[] = {{{0.5f, 0.2f, 0.067f}, 0.0f, 0.5f}, {{0.15f, 0.077f, 0.028f}, 1.0f, 0.5f}};
constexpr int32_t kStartingDrawOrder[] = {1, 0};

// The derived values of a fresh record beyond the shared ones: the gradient and the reflection's own
// jitter.
void DeriveConstructionValues(MerkaSettings& s) {
    DeriveSharedDefaults(s);
    StartGradient(s.gradient, kStartingKnots, kStartingDrawOrder, GradientSpline);
    RefillJitter(s, kReflectionJitter);
}

}  // namespace

MerkaSettings& ConstructMerkaSettings(void* memory) {
    return ConstructSettingsRecord(memory, &DeriveConstructionValues);
}

int32_t AllocSettings(ShaderInstanceData* block) { return AllocSettingsRecord(block, &ConstructMerkaSettings); }

void FreeSettings(ShaderInstanceData* block) { FreeSettingsRecord<MerkaSettings>(block); }

int32_t GetShaderFlags() { return kMerkaShaderFlags; }

}  // namespace vaporel::merka
