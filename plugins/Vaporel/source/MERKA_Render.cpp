// MERKA's render preparation, the filling of the thread record before each sample, and the release.
#include "MERKA_Render.h"

#include "shader_Precompute.h"
#include "shader_Render.h"

namespace vaporel::merka {
namespace {

// The render's filter scale is taken a third larger for the pattern (the factor as the shader keeps
// it, not 4/3).
constexpr double kPatternFilterFactor = 1.33333;

}  // namespace

void PrecomputeMerkaSettings(MerkaSettings& s) {
    if (PrecomputeSections(s)) {
        s.reflectionTraceModeCopy = s.reflectionTraceMode;
        RefillJitter(s, kReflectionJitter);
    }
    s.bumpActive = s.bumpEnabled && !IsZero(s.noiseType) && !IsZero(s.noiseDetail) && !IsZero(s.bumpStrength) ? 1 : 0;
    if ((s.modulationEnabled && s.reflectionSpare) || s.reflectionTraceMode || s.reflectionJitterParam != 0.0f) {
        s.reflectionTraceModeCopy = 1;
    }
}

int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    const auto fill = [](const MerkaSettings& s, const v7::HostRenderContext& context, ShaderThreadData* records,
                         int32_t count) {
        const auto factors = static_cast<float>(double{context.filterScale} * kPatternFilterFactor * s.renderScale);
        for (int32_t i = 0; i < count; ++i) {
            records[i].jitterCursor = 0;
            records[i].noiseFilterScale = static_cast<float>(context.filterPixels * double{factors});
        }
    };
    return InitRenderSlot<ShaderThreadData, MerkaSettings>(block, renderInfo, fill, &PrecomputeMerkaSettings, 1,
                                                               &FreeRender);
}

void FreeRender(ShaderInstanceData* block) { EndRender<MerkaSettings>(block); }

void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode) {
    PrepareThreadRecord<ShaderThreadData>(block, sample, mode);
}

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) { EditorColorSlot<MerkaSettings>(block, out); }

}  // namespace vaporel::merka
