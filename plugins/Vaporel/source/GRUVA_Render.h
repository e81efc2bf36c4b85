#pragma once
// GRUVA's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// the render preparation and release, the noise bump, and the surface with its own traced
// reflections.

#include <cstdint>

#include "GRUVA_Settings.h"
#include "halvex/v7/sample.h"
#include "shader_Triple.h"

namespace vaporel::gruva {

using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block.
struct GruvaThreadData {
    float noiseValue;       // the sample's colour noise, 0 to 1
    int32_t tracing;        // 1 while the surface traces its own blurred reflection rays
    int32_t jitterIndex;    // next entry of the jitter tables
    float noiseFilter;      // the sample's footprint in noise space, the noise's filter width
    Vector noisePoints[4];  // the sample's point and its three neighbours in noise space
    Vector view;            // toward the viewer
    Vector normal;          // the shading normal, bumped, on the viewer's side
    Vector facingNormal;    // the geometric normal turned to the viewer
    float edgeFactor;       // 1 - the cosine of view and normal; 1 from behind
    Vector anisotropyTangent;
    Vector specularColor;  // weighted, unshadowed
    Vector specularLight;  // unweighted, unshadowed
    const GruvaSettings* settings;
    float noisePixelFactor;
};

}  // namespace vaporel::gruva

template <>
constexpr vaporel::ThreadFields<vaporel::gruva::GruvaThreadData> vaporel::ThreadFieldsOf() {
    return SilpoNamedThreadFields<gruva::GruvaThreadData>();
}

namespace vaporel::gruva {

// Recomputes the derived fields of the record from its parameters.
void Precompute(GruvaSettings& settings);

// Slot 10: 1 ready, 0 out of memory, -100 cannot render (also for a block without record).
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11.
void FreeRender(ShaderInstanceData* block);
// Slot 14.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode);
// Slot 16: the colour noise of the sample and, with the bump on, its bumped normal.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample);
// Slot 17.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample);

// The colour of the reflection the surface traces itself along the mirrored direction `reflected`:
// sharp, in a Gaussian cone or along a blurred line, faded by distance; (0, 0, 0) while the thread
// traces already or deeper than the sharp trace goes.
Triple TracedReflection(GruvaThreadData& thread, const GruvaSettings& s, const HostSample& sample, const Triple& view,
                        const Triple& reflected);

// Four unit directions around the reflected one for the Gaussian cone of the blur's width, each kept
// on the viewer's side of the facing normal.
void BlurConeDirections(const GruvaThreadData& thread, const Triple& view, const Triple& reflected, float blur,
                        Triple (&directions)[4]);

}  // namespace vaporel::gruva
