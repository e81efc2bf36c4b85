#pragma once
// FENDO's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// and the render preparation and release.

#include <cstdint>

#include "FENDO_Settings.h"
#include "halvex/v7/sample.h"

namespace vaporel::fendo {

using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block.
struct ShaderThreadData {
    int32_t buffersAllocated;  // the per-light buffers exist
    Vector* lightBuffers[4];   // per-light colours of the multipass outputs: diffuse and highlight of each layer
    int32_t diffuseCapacity;   // lights the diffuse buffers (0 and 2) hold
    int32_t highlightCapacity; // lights the highlight buffers (1 and 3) hold
    int32_t workingWord;
    float renderWidth, renderHeight, renderDepth;
    Matrix3x4 inverseCamera;  // world to camera
    Vector viewDirection;     // the camera's viewing direction
    Vector noisePoints[4];    // the sample point and three footprint points, in texture space when there is one
    float bumpValue1, bumpValue2;  // each layer's noise value
    float filterWidth;        // the last footprint width of the sample's noise
    float layerMix;           // weight of layer 1 in every blend; layer 2 has 1 - this
    Vector shadingNormal;
    int32_t jitterIndex;      // next entry of the environment jitter tables
    int32_t threadCount;      // records in the array
    float bumpFilter1, bumpFilter2;  // the layers' bump filter scales times the render's filter values
    // What the lighting callbacks read and write for the layer being lit.
    const FendoLayer* settings;
    Vector view;             // toward the viewer
    Vector facingNormal;     // the geometric normal turned to the viewer
    float edgeFactor;        // 1 - the cosine of view and shading normal; 1 from behind
    Vector tangent;          // of the anisotropic highlight
    Vector highlight;        // weighted, unshadowed
    Vector highlightWeight;  // unweighted, unshadowed
};

// The thread records of FENDO and ZORPA; their diffuse model lights the sample's normal.
template <typename T>
constexpr ThreadFields<T> LayerThreadFields() {
    return {&T::shadingNormal, &T::view,      &T::facingNormal,    &T::bumpValue1,  &T::edgeFactor,
            &T::tangent,       &T::highlight, &T::highlightWeight, &T::filterWidth, &T::jitterIndex,
            true};
}

}  // namespace vaporel::fendo

template <>
constexpr vaporel::ThreadFields<vaporel::fendo::ShaderThreadData> vaporel::ThreadFieldsOf() {
    return fendo::LayerThreadFields<fendo::ShaderThreadData>();
}

namespace vaporel::fendo {

// Slot 10: 1 ready, 0 out of memory, -100 cannot render (also for a block without record). Without a
// render context only the derived values and the bump steps.
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11: the records with their buffers, and the environment channel's sampling ended.
void FreeRender(ShaderInstanceData* block);
// Slot 16: the layer weight from the blend pattern, each layer's noise value and bumped normal, and
// the blend of the two normals as the sample's normal.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample);
// The noise the normal perturbation evaluates: EvaluateNoise, or a stand-in with its signature.
using NoiseFunction = double (*)(int32_t type, float x, float y, float z, float detail, float time, int32_t fold,
                                 float footprint, float pixelScale);
// Slot 16 with the given noise.
void PerturbNormalWith(ShaderInstanceData* block, HostSample* sample, NoiseFunction evaluate);
// Slot 17: both layers' noise colour, diffuse, highlights, reflection colour, environment and edge
// colour, blended by the layer weight, into the sample's colour, its reflection and its multipass
// outputs.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample);

// The per-light buffers of the record, sized for the sample's light counts: made on the first sample
// with multipass outputs and made again, larger, when a sample has more lights. A buffer the host has
// no memory for stays null.
void ReserveLightBuffers(ShaderThreadData& thread, const v7::HostPassBuffers& buffers);

}  // namespace vaporel::fendo
