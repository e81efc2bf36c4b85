#pragma once
// MERKA's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// the render preparation and release, the pattern with its bump, and the gradient-coloured surface.

#include <cstdint>

#include "MERKA_Settings.h"
#include "halvex/v7/sample.h"

namespace vaporel::merka {

using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block.
struct ShaderThreadData {
    float noiseValue;           // the pattern value, 0 to 1: the gradient's and the tint's parameter
    int32_t jitterCursor;       // next jitter table entry
    float footprint;            // the sample's size in pattern space
    Vector footprintPoints[4];  // hit point and auxiliary points in pattern space
    Vector toViewer;
    Vector shadingNormal;  // on the viewer's side
    Vector facingNormal;   // geometric normal turned to the viewer
    float facingRatio;
    Vector tangent;        // of the anisotropic highlight
    Vector specularColor;  // weighted, unshadowed
    Vector specularSum;    // unweighted, unshadowed
    const MerkaSettings* settings;
    float noiseFilterScale;  // the render's filter scale for the pattern
};

}  // namespace vaporel::merka

template <>
constexpr vaporel::ThreadFields<vaporel::merka::ShaderThreadData> vaporel::ThreadFieldsOf() {
    return TovraNamedThreadFields<merka::ShaderThreadData>();
}

namespace vaporel::merka {

// The eleven pattern parameters, in the record's order.
struct MerkaPatternParams {
    double ringFrequency, ringNoise, streakFrequency, warpAmount, warpFrequency, wobbleAmount, wobbleFrequency,
        distortionAmount, distortionFrequency, ringWeight, streakWeight;
};
MerkaPatternParams PatternParamsOf(const MerkaSettings& settings);

// The pattern value at (x, y, z) in pattern space: rings about the y axis, distorted and shaped by a
// pulse, under two octaves of streaks along y; the footprint, the extents of the sample along the
// axes and the pixel scale fade the detail the sample cannot show. Within 0..1 for ring and streak
// weights within 0..1; not clamped.
double MerkaPattern(double x, double y, double z, const MerkaPatternParams& params, double footprint, double extentX,
                    double extentY, double extentZ, double pixelScale);

// Recomputes the derived fields of the record from its parameters.
void PrecomputeMerkaSettings(MerkaSettings& settings);

// Slot 10: 1 ready, 0 out of memory, -100 cannot render.
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11.
void FreeRender(ShaderInstanceData* block);
// Slot 14.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode);
// Slot 16.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample);
// Slot 17.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample);
// Slot 13: the diffuse colour followed by six zero words.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

}  // namespace vaporel::merka
