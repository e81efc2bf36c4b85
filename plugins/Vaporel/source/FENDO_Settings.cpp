/*
 * Fills in the computed fields of a FENDO record and supplies the entry points that create, free
 * and describe it. Construction runs only the shared derivations on the two layers, while
 * DeriveRenderValues runs the fuller DeriveLayerValues on both and then settles which layers are
 * in use. The bump steps lie in the head rather than in a layer, so neither path computes them
 * here: ComputeBumpSteps is a separate call.
 */
#include "FENDO_Settings.h"

#include "shader_Precompute.h"

namespace vaporel::fendo {
namespace {

constexpr int32_t kFendoShaderFlags = 0x221203B;

// The derived values of a fresh layer: the shared ones (the reflection's step is a default).
void DeriveConstructionValues(FendoSettings& s) {
    DeriveSharedDefaults(s.layer1);
    DeriveSharedDefaults(s.layer2);
}

}  // namespace

void DeriveLayerValues(FendoLayer& l) {
    if (PrecomputeSections(l)) {
        l.reflectionSampleStep = JitterStepSize(l.reflectionSamples);
        l.reflectionDistanceActive = l.reflectionDistanceOn;
    }
    // Strength or amount alone is enough: with strength 0 and the default amount 0.1 the layer
    // still counts as bumped, but noise type 0, scale 0 or detail 0 switches it off.
    const bool bumped = l.bumpOn && l.bumpNoiseType != 0 && !IsZero(l.bumpScale) && !IsZero(l.bumpNoiseDetail) &&
                        (!IsZero(l.bumpStrength) || !IsZero(l.bumpAmount));
    l.bumpActive = bumped ? 1 : 0;
    // Also reached when PrecomputeSections returns false; any nonzero switch becomes exactly 1.
    if (l.reflectionDistanceOn) l.reflectionDistanceActive = 1;
}

// Fields not set here keep the FendoLayer initialisers, so a default changed there changes both
// layers.
FendoLayer SecondLayerDefaults() {
    FendoLayer l;
    l.diffuseColour = {0.25f, 0.0f, 0.05f};
    l.diffuseAmount = 1.1f;
    l.specular1FacingIntensity = 1.0f;
    l.specular2Colour = l.specular2SecondColour = {1.0f, 1.0f, 0.5f};
    l.specular2FacingIntensity = 0.1f;
    l.specular2EdgeIntensity = 0.25f;
    l.specular3Colour = {0.75f, 0.0f, 0.25f};
    l.specular3FacingIntensity = 0.05f;
    l.specular3Size = 0.85f;
    l.specular3SecondColour = {1.0f, 0.0f, 1.0f};
    l.specular3EdgeIntensity = 0.25f;
    l.reflectionEdgeAmount = 0.75f;
    l.bumpScale = 1000.0f;
    l.bumpAmount = 0.2f;
    l.bumpActive = 1;
    l.bumpFilterScale = 1.0f;
    return l;
}

FendoSettings& ConstructFendoSettings(void* memory) {
    return ConstructSettingsRecord(memory, &DeriveConstructionValues);
}

void DeriveRenderValues(FendoSettings& s) {
    DeriveLayerValues(s.layer1);
    DeriveLayerValues(s.layer2);
    DeriveLayerUse(s);
}

void ComputeBumpSteps(FendoSettings& s) {
    ComputeLayerBumpStep(s, 1);
    ComputeLayerBumpStep(s, 2);
}

int32_t AllocSettings(ShaderInstanceData* block) { return AllocSettingsRecord(block, &ConstructFendoSettings); }

void FreeSettings(ShaderInstanceData* block) { FreeSettingsRecord<FendoSettings>(block); }

int32_t GetShaderFlags() { return kFendoShaderFlags; }

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) {
    const FendoSettings* settings = SettingsOf<FendoSettings>(block);
    if (out) WriteEditorColor(*out, settings ? settings->layer1.diffuseColour : FendoLayer{}.diffuseColour);
}

}  // namespace vaporel::fendo
