#include "SILPO_Settings.h"

#include "shader_Precompute.h"

namespace vaporel::silpo {
namespace {

constexpr int32_t kSilpoShaderFlags = 0x2212037;

// The colour over the facing cosine: white head-on, light blue, dark blue at the silhouette.
constexpr GradientKnot kColorKnots[] = {
    {{1.0f, 1.0f, 1.0f}, 0.0f, 0.5f}, {{0.53f, 0.72f, 1.0f}, 0.3f, 0.5f}, {{0.0f, 0.0f, 0.2f}, 1.0f, 0.5f}};
constexpr int32_t kColorDrawOrder[] = {2, 1, 0};
// The transparency: clear head-on, opaque at the silhouette.
constexpr GradientKnot kTransparencyKnots[] = {{{1.0f, 1.0f, 1.0f}, 0.0f, 0.5f}, {{0.0f, 0.0f, 0.0f}, 1.0f, 0.5f}};
constexpr int32_t kTransparencyDrawOrder[] = {1, 0};

// The derived values of a fresh record beyond the shared ones: the two gradients and the
// reflection's jitter. The second diffuse layer stays zero.
void DeriveConstructionValues(SilpoSettings& s) {
    DeriveSharedDefaults(s);
    RefillJitter(s, kReflectionJitter);
    StartGradient(s.angleColorGradient, kColorKnots, kColorDrawOrder, GradientSpline);
    StartGradient(s.angleTransparencyGradient, kTransparencyKnots, kTransparencyDrawOrder, GradientBezier);
}

}  // namespace

SilpoSettings& ConstructSilpoSettings(void* memory) {
    return ConstructSettingsRecord(memory, &DeriveConstructionValues);
}

int32_t AllocSettings(ShaderInstanceData* block) { return AllocSettingsRecord(block, &ConstructSilpoSettings); }

void FreeSettings(ShaderInstanceData* block) { FreeSettingsRecord<SilpoSettings>(block); }

int32_t GetShaderFlags() { return kSilpoShaderFlags; }

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) { EditorColorSlot<SilpoSettings>(block, out); }

}  // namespace vaporel::silpo
