#pragma once
// TOVRA's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// the render preparation and release, and the sampling slots and lighting models the host calls.

#include <cstdint>

#include "TOVRA_Settings.h"
#include "halvex/v7/sample.h"

namespace vaporel::tovra {

using v7::HostRay;
using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block.
struct ShaderThreadData {
    int32_t traceBaseDepth;  // depth of the first sample of the open chain of reflection traces, -1 none
    int32_t traceDepthLimit;
    float noiseValue;    // 0 to 1
    int32_t jitterCursor;  // next jitter table entry
    float footprint;     // the sample's size in noise space
    Vector footprintPoints[4];  // hit point and auxiliary points, in object space when known
    int32_t renderNoiseTint;
    int32_t renderBump;
    Vector toViewer;
    Vector shadingNormal;  // on the viewer's side
    Vector facingNormal;   // geometric normal turned to the viewer
    float facingRatio;
    Vector tangent;        // of the anisotropic highlight
    Vector specularColor;  // weighted, unshadowed
    Vector specularSum;    // unweighted, unshadowed
    const TovraSettings* settings;
    float noiseFilterScale;
};

}  // namespace vaporel::tovra

template <>
constexpr vaporel::ThreadFields<vaporel::tovra::ShaderThreadData> vaporel::ThreadFieldsOf() {
    return TovraNamedThreadFields<tovra::ShaderThreadData>();
}

namespace vaporel::tovra {

// Recomputes the derived fields of the record from its parameters.
void PrecomputeTovraSettings(TovraSettings& settings);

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
// Slot 18.
void EvaluateTransparency(ShaderInstanceData* block, HostSample* sample);
// Slot 13: the diffuse colour followed by six zero words.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

}  // namespace vaporel::tovra
