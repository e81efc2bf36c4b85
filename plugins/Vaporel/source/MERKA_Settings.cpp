#include "MERKA_Settings.h"

#include "shader_Precompute.h"

namespace vaporel::merka {
namespace {

constexpr int32_t kMerkaShaderFlags = 0x2312032;
// Where a knot's blend stands at one half, for the knots of a fresh record.
constexpr float kStartingMidpoint = 0.5f;

// Two knots, dark orange at 0 and brown at 1, blended by the spline; the second drawn first.
void StartGradient(Gradient& gradient) {
    for (GradientKnot& knot : gradient.knots) knot.midpoint = kStartingMidpoint;
    gradient.knots[0].color = {0.5f, 0.2f, 0.067f};
    gradient.knots[0].position = 0.0f;
    gradient.knots[1].color = {0.15f, 0.077f, 0.028f};
    gradient.knots[1].position = 1.0f;
    gradient.drawOrder[0] = 1;
    gradient.drawOrder[1] = 0;
    gradient.mode = GradientSpline;
    gradient.knotCount = 2;
    gradient.activeKnot = 0;
}

// The derived values of a fresh record beyond the shared ones: the gradient and the reflection's own
// jitter.
void DeriveConstructionValues(MerkaSettings& s) {
    DeriveSharedDefaults(s);
    StartGradient(s.gradient);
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
