#pragma once
// FENDO's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// and the render preparation and release.

#include <cstdint>

#include "FENDO_Settings.h"
#include "halvex/v7/sample.h"

namespace vaporel::fendo {

// One per host render thread, in one array in word 1 of the instance block.
struct ShaderThreadData {
    int32_t buffersAllocated;  // the per-light buffers exist
    Vector* lightBuffers[4];   // per-light colours of the multipass outputs: diffuse and highlight of each layer
    int32_t workingWord;
    float renderWidth, renderHeight, renderDepth;
    Matrix3x4 inverseCamera;  // world to camera
    Vector viewDirection;     // the camera's viewing direction
    int32_t jitterIndex;      // next entry of the environment jitter tables
    int32_t threadCount;      // records in the array
    float bumpFilter1, bumpFilter2;  // the layers' bump filter scales times the render's filter values
};

// Slot 10: 1 ready, 0 out of memory, -100 cannot render (also for a block without record). Without a
// render context only the derived values and the bump steps.
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11: the records with their buffers, and the environment channel's sampling ended.
void FreeRender(ShaderInstanceData* block);

}  // namespace vaporel::fendo
