// SILPO's render preparation, the filling of the thread record before each sample, and the release.
#include "SILPO_Render.h"

#include "_api_v7/hvx_shading.h"
#include "shader_NoiseTypes.h"
#include "shader_Precompute.h"
#include "shader_Render.h"

namespace vaporel::silpo {

// Works in place on the record. Only when PrecomputeSections answers true is the reflection jitter
// refilled and reflectionDistanceActive set back to its switch; the steps after that run either
// way.
void DeriveRenderValues(SilpoSettings& s) {
    if (PrecomputeSections(s)) {
        RefillJitter(s, kReflectionJitter);
        s.reflectionDistanceActive = s.reflectionDistanceEnabled;
    }
    PrecomputeDiffuseLayer(s, kSecondDiffuseLayer);
    s.transparencyParam1Effective = s.transparencyEnabled ? s.transparencyParam1 : 1.0f;
    s.bumpActive = NoiseBumpActive(s);
    // Can only raise the flag, never clear it: a reflectionBlur of 0.25 with the distance switch
    // off still ends at 1.
    if ((s.anisotropyEnabled && s.reflectionLineBlur) || s.reflectionDistanceEnabled || s.reflectionBlur != 0.0f) {
        s.reflectionDistanceActive = 1;
    }
}

int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    const auto fill = [](const SilpoSettings& s, const v7::HostRenderContext& context, SilpoThreadData* records,
                         int32_t count) {
        const v7::HostRenderDescription* description = hvx7::RenderOutput(&context);
        // Without a render description the limit is 0, and as TracedReflection needs a depth below
        // the limit, a sample at depth 0 already traces nothing.
        const int32_t depthLimit = description ? description->traceDepthLimit : 0;
        const float pixelFactor = NoisePixelFactor(context, s.noisePixelScale);
        // Only a strength of exactly 0 turns the tint off; a negative one still counts.
        const bool noiseTints = s.noiseEnabled && s.noiseType != 0 && s.noiseColorStrength != 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            records[i].noisePixelFactor = pixelFactor;
            // Each record has its own index, so render threads share no counter.
            records[i].jitterIndex = 0;
            records[i].traceDepthLimit = depthLimit;
            records[i].noiseTransparencyOn = noiseTints ? 1 : 0;
        }
    };
    const auto derive = [](SilpoSettings& s) {
        DeriveRenderValues(s);
        // Depends on the noise type and detail, so a change to either takes effect at the next
        // render preparation.
        ComputeBumpStep(s, s.noiseType, s.noiseDetail);
    };
    return InitRenderSlot<SilpoThreadData, SilpoSettings>(block, renderInfo, fill, derive, kCannotRender,
                                                          &FreeRender);
}

void FreeRender(ShaderInstanceData* block) { EndRender<SilpoSettings>(block); }

void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode) {
    PrepareThreadRecord<SilpoThreadData>(block, sample, mode);
}

}  // namespace vaporel::silpo
