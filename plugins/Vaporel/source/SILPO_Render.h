#pragma once
// SILPO's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// the render preparation and release, the noise bump, the surface and the transparency query.

#include <cstdint>

#include "SILPO_Settings.h"
#include "halvex/v7/sample.h"

namespace vaporel::silpo {

using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block.
struct SilpoThreadData {
    float noiseValue;             // the sample's noise, 0 to 1: the tint's value
    int32_t jitterIndex;          // next entry of the environment's jitter table
    float noiseFilter;            // the sample's footprint in noise space, the noise's filter width
    Vector noisePoints[4];        // the sample's point and its three neighbours in noise space
    int32_t noiseTransparencyOn;  // the noise tints the transparency
    int32_t traceDepthLimit;      // deepest ray that still starts a traced reflection
    Vector view;                  // toward the viewer
    Vector normal;                // the shading normal, bumped, on the viewer's side
    Vector facingNormal;          // the geometric normal turned to the viewer
    float edgeFactor;             // 1 - the cosine of view and normal; 1 from behind
    Vector anisotropyTangent;
    Vector specularColor;  // weighted, unshadowed
    Vector specularLight;  // unweighted, unshadowed
    const SilpoSettings* settings;
    float noisePixelFactor;
};

}  // namespace vaporel::silpo

template <>
constexpr vaporel::ThreadFields<vaporel::silpo::SilpoThreadData> vaporel::ThreadFieldsOf() {
    return SilpoNamedThreadFields<silpo::SilpoThreadData>();
}

namespace vaporel::silpo {

// Recomputes the derived fields of the record from its parameters.
void DeriveRenderValues(SilpoSettings& settings);

// Slot 10: 1 ready, 0 out of memory, -100 cannot render (also for a block without record).
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11.
void FreeRender(ShaderInstanceData* block);
// Slot 14.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode);
// Slot 16: the noise value of the sample and, with the bump on, its bumped normal.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample);
// Slot 17.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample);
// Slot 18: how much light passes the surface, from the angle gradients, the amount and the noise
// tint; a sample without render records or view ray gets the colour (0, 1, 0) and nothing else.
void EvaluateTransparency(ShaderInstanceData* block, HostSample* sample);

}  // namespace vaporel::silpo
