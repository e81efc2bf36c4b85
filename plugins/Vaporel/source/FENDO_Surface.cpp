// FENDO's surface: the two layers blended by the weight of the normal perturbation's blend pattern.
#include "FENDO_Layers.h"

namespace vaporel::fendo {

void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const FendoSettings* settings = SettingsOf<FendoSettings>(block);
    if (!thread || !settings) return;
    const double m = thread->layerMix;
    EvaluateLayers(block, sample, *thread, *settings, {.m = m, .inUse = {m > 0.0001, m < 0.9999}});
}

}  // namespace vaporel::fendo
