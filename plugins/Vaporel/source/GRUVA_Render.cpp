// GRUVA's render preparation, the filling of the thread record before each sample, the noise bump
// and the release.
#include "GRUVA_Render.h"

#include "shader_NoiseBump.h"
#include "shader_NoiseTypes.h"
#include "shader_Precompute.h"
#include "shader_Render.h"

namespace vaporel::gruva {

void Precompute(GruvaSettings& s) {
    if (PrecomputeSections(s)) RefillJitter(s, kReflectionJitter);
    s.bumpActive = NoiseBumpActive(s);
    // The line blur counts only while the anisotropy is switched on: with no fade, a blur of 0 and
    // the anisotropy off, reflectionTraced stays 0 even if reflectionLineBlur is 1.
    const bool lineBlur = s.anisotropyEnabled && s.reflectionLineBlur;
    s.reflectionTraced = s.reflectionFade || s.reflectionBlur != 0.0f || lineBlur ? 1 : 0;
}

int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    // Each thread's record starts with tracing at 0, since a leftover 1 would make every traced
    // reflection return black, and with jitterIndex at 0, a valid index into the jitter table. The
    // pixel factor is the same for all records, so it is computed once.
    const auto fill = [](const GruvaSettings& s, const v7::HostRenderContext& context, GruvaThreadData* records,
                         int32_t count) {
        const float pixelFactor = NoisePixelFactor(context, s.noisePixelScale);
        for (int32_t i = 0; i < count; ++i) {
            records[i].noisePixelFactor = pixelFactor;
            records[i].tracing = 0;
            records[i].jitterIndex = 0;
        }
    };
    const auto derive = [](GruvaSettings& s) {
        Precompute(s);
        ComputeBumpStep(s, s.noiseType, s.noiseDetail);
    };
    return InitRenderSlot<GruvaThreadData, GruvaSettings>(block, renderInfo, fill, derive, kCannotRender,
                                                          &FreeRender);
}

void FreeRender(ShaderInstanceData* block) { EndRender<GruvaSettings>(block); }

// Runs ahead of slots 16 and 17, which use the thread record filled here.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode) {
    PrepareThreadRecord<GruvaThreadData>(block, sample, mode);
}

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    PerturbNoiseNormal<GruvaThreadData, GruvaSettings>(block, sample, &NeighbourNoisePoints, 1.0);
}

}  // namespace vaporel::gruva
