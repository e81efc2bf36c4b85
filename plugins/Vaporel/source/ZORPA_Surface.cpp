// ZORPA's surface: FENDO's two layers under the mask's shares and in-use flags, times the alpha.
#include "FENDO_Layers.h"
#include "ZORPA_Render.h"

namespace vaporel::zorpa {

// Leaves without evaluating a layer when BeginSample yields no records.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    const std::optional<SampleRecords> records = BeginSample(block, sample);
    if (!records) return;
    ShaderThreadData& t = records->thread;
    const ZorpaSettings& s = records->settings;
    // With layerBlend on, shownLayer is -1. With it off, an editedLayer of 0 gives layer 0 and any
    // other value layer 1, so a 2 from a file still names an existing layer.
    fendo::EvaluateLayers(block, sample, t, s,
                          {.m = t.layer1Share,
                           .inUse = {t.layer1Weighted != 0, t.layer2Weighted != 0},
                           .masked = true,
                           .alpha = sample->alpha,
                           .borderStrength = s.maskParam1,
                           .borderBalance = s.maskParam2,
                           .maskValue = t.quorinMaskValue,
                           .shownLayer = s.layerBlend ? -1 : (s.editedLayer == 0 ? 0 : 1)});
}

}  // namespace vaporel::zorpa
