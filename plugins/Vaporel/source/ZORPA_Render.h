#pragma once
// ZORPA's rendering: the per-thread record (FENDO's, with what the QUORIN mask leaves for the later
// slots of a sample), the render preparation and release, and the sampling slots.

#include <cstdint>
#include <optional>

#include "FENDO_Render.h"
#include "ZORPA_Settings.h"

namespace vaporel::zorpa {

using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block. FENDO's part: its
// `noisePoints` are the sample point and its three footprint points, its `layerMix` the mask's
// layer weight w.
struct ShaderThreadData : fendo::ShaderThreadData {
    int32_t sampleMode;        // the mode of the sample's preparation
    Vector texturePoint;       // the sample's texture-space point
    Vector hitPoint;
    Vector quorinPoints[4];    // the sample point and its neighbours in the mask's placement space
    Vector quorinUvw[4];       // those points through the mask's mapping record
    Vector quorinUvwDelta;     // filter size of the mask's lookups
    Vector quorinTexturePoint;
    Vector quorinFootprint;    // the footprint scaled by the placement's axis lengths
    float quorinChannelContext;  // channel context of the mask's lookups
    int32_t layer1Weighted, layer2Weighted;  // each layer takes part in the sample
    float quorinMaskValue;     // q, the mask's value 0 to 1
    float layer1Share, layer2Share;  // each layer's share; layer 1's is its weight in every blend
    float maskBandLow, maskBandHigh;
    Vector quorinNormal;       // the normal the mask pulls toward
    float quorinNormalWeight;
    uintptr_t quorinValue12000;   // the mask shader's per-thread blocks (first record); 0 for none
    int32_t quorinShaderState;    // above 0: the mask shader takes part (first record)
    int32_t quorinValue12001;     // bytes of one of its blocks (first record)
    float maskStepU, maskStepV;   // texel steps of the mask's image
    // First record only: the two mapping records of the mask, filled once per render by the first
    // sample that needs them; `quorinPrepared` 0 none, 1 being filled, 2 filled.
    v7::HostTextureSpace* shadingObject1;
    v7::HostTextureSpace* shadingObject2;
    int32_t quorinPrepared;
    float preparedChannelContext;  // the context every thread takes once the records are filled
};

}  // namespace vaporel::zorpa

template <>
constexpr vaporel::ThreadFields<vaporel::zorpa::ShaderThreadData> vaporel::ThreadFieldsOf() {
    return fendo::LayerThreadFields<zorpa::ShaderThreadData>();
}

namespace vaporel::zorpa {

// Both layers sample layer 1's environment channel.
inline bool EnvironmentWanted(const ZorpaSettings& s) { return s.layer1.environmentOn || s.layer2.environmentOn; }
inline void EnvironmentRefused(ZorpaSettings& s) { s.layer1.environmentActive = s.layer2.environmentActive = 0; }

// The mask shader's request codes, in its content element and in the record handed to it.
inline constexpr int32_t kPerturbRequest = 6;
inline constexpr int32_t kAlphaRequest = 1;
inline constexpr int32_t kPerturbRecordCode = 8427;
// The messages of the mask shader's questions and the ids of its answer.
inline constexpr int32_t kQuorinBlocksMessage = 1001257;
inline constexpr int32_t kQuorinBlocksId = 12000;
inline constexpr int32_t kQuorinStrideId = 12001;

// What ZORPA hands a sample to the mask shader with: 248 bytes, copied into the shader's block of the
// calling thread.
struct QuorinSampleRecord {
    Vector vectors[12];
    int32_t word144;
    Matrix3x4 first;
    Matrix3x4 second;
    int32_t requestCode;

    // Zero vectors and both matrices the identity; the two words are the caller's.
    QuorinSampleRecord& Reset();
};
static_assert(sizeof(QuorinSampleRecord) == 248);

// The record of the thread's sample: the mask points, footprint and coordinates, with the code.
QuorinSampleRecord MaskSampleRecord(const ShaderThreadData& thread, int32_t code);
// Copies the record into the mask shader's block of the thread with this index, when the shader
// answered blocks that can hold it (an address, a stride of at least 248 bytes, an index below the
// render's thread count). True when it was written.
bool HandToMaskShader(const ShaderInstanceData& block, int32_t threadIndex, const QuorinSampleRecord& record);
// The mask's lookup at the coordinates with the thread's filter and channel context.
Vector SampleMask(const ZorpaSettings& s, const ShaderThreadData& thread, const HostSample& sample, const Vector& uvw);

// What a sampling slot works on: the calling thread's record and the settings; none for a sample
// without view ray, a block without records or settings, or a thread without record.
struct SampleRecords {
    ShaderThreadData& thread;
    const ZorpaSettings& settings;
    ShaderThreadData& first;  // the record of the render's shared items
};
std::optional<SampleRecords> BeginSample(ShaderInstanceData* block, const HostSample* sample);

// Slot 10: 1 ready, 0 out of memory, -100 cannot render (also for a block without record). Without a
// render context only the derived values and the bump steps.
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11: the records with their buffers and mapping records, and the channels' sampling ended.
void FreeRender(ShaderInstanceData* block);
// Slot 14: the thread's record takes the sample's normals, view, points and the layers' start.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode);
// Slot 19: the sample's alpha; the mask's value, the layers' weight, shares and in-use flags.
void EvaluateAlpha(ShaderInstanceData* block, HostSample* sample);
// Slot 16: each layer's bump, blended by the shares and pulled toward the mask's normal.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample);
// Slot 17: both layers' surface under the mask, times the alpha.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample);

// The derived values of both layers (FENDO's rules, with the alpha flag) and the mask's placement.
void DeriveRenderValues(ZorpaSettings& settings);

}  // namespace vaporel::zorpa
