// TOVRA's render preparation, the filling of the thread record before each sample, and the release.
#include "TOVRA_Render.h"

#include "_api_v7/hvx_shading.h"
#include "TOVRA_NoiseScale.h"
#include "shader_Precompute.h"
#include "shader_Render.h"

namespace vaporel::tovra {

void PrecomputeTovraSettings(TovraSettings& s) {
    // The copy is refreshed only when the shared sections report success; otherwise it keeps its
    // previous value.
    if (PrecomputeSections(s)) s.reflectionTraceModeCopy = s.reflectionTraceMode;
    PrecomputeDiffuseLayer(s, kSecondDiffuseLayer);
    // With transparency off the surface counts as fully opaque: a stored opacity of 0.4 then
    // becomes 1.
    s.surfaceOpacityEffective = s.transparencyEnabled ? s.surfaceOpacity : 1.0f;
    s.bumpActive = s.bumpEnabled && !IsZero(s.noiseType) && !IsZero(s.noiseParam1) && !IsZero(s.noiseDetail) &&
                           !IsZero(s.bumpStrength)
                       ? 1
                       : 0;
}

int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    const auto fill = [](const TovraSettings& s, const v7::HostRenderContext& context, ShaderThreadData* records,
                         int32_t count) {
        const v7::HostRenderDescription* description = hvx7::RenderOutput(&context);
        // Without a render description the trace depth limit falls back to 0.
        const int32_t depthLimit = description ? description->traceDepthLimit : 0;
        // A plain product of three factors: 2 filter pixels, a render scale of 1.5 and a context
        // scale of 0.5 give 1.5.
        const double filterScale =
            static_cast<float>(context.filterPixels) * (double{s.renderScale} * context.filterScale);
        const bool noise = s.bumpEnabled && s.noiseType != 0;
        for (int32_t i = 0; i < count; ++i) {
            ShaderThreadData& record = records[i];
            record.traceBaseDepth = -1;
            record.jitterCursor = 0;
            record.traceDepthLimit = depthLimit;
            record.noiseFilterScale = static_cast<float>(filterScale);
            // Bump and tint are decided separately, so either can run alone. PerturbNormal
            // branches on these two flags, not on bumpActive, which also requires noiseParam1 and
            // noiseDetail to be non-zero.
            record.renderBump = noise && s.bumpStrength != 0.0f ? 1 : 0;
            record.renderNoiseTint = noise && s.noiseTintStrength != 0.0f ? 1 : 0;
        }
    };
    // Works on the settings, while fill works on the thread records. The noise scale is mapped
    // here as well, so rendering does not depend on the dialog having derived it.
    const auto precompute = [](TovraSettings& s) {
        PrecomputeTovraSettings(s);
        NoiseScaleMapping(s, s.noiseType, s.noiseDetail);
    };
    // FreeRender is handed over along with the two steps, so the shared slot code has this
    // shader's own release at hand.
    return InitRenderSlot<ShaderThreadData, TovraSettings>(block, renderInfo, fill, precompute, 1, &FreeRender);
}

void FreeRender(ShaderInstanceData* block) { EndRender<TovraSettings>(block); }

void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode) {
    PrepareThreadRecord<ShaderThreadData>(block, sample, mode);
}

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) { EditorColorSlot<TovraSettings>(block, out); }

}  // namespace vaporel::tovra
