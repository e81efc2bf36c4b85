/*
 * Binds the shared two-layer templates to FENDO's record, giving the exchange its construct, copy
 * and free functions.
 */
#include "FENDO_LayerCopy.h"

#include "FENDO_Stored.h"

namespace vaporel::fendo {

bool ExchangeLayers(FendoSettings& settings) {
    return ExchangeRecordLayers(settings, {&ConstructFendoSettings, &CopySettings, &FreeSettings});
}

void CopyOtherLayer(FendoSettings& settings) { CopyOtherRecordLayer(settings, false); }

}  // namespace vaporel::fendo
