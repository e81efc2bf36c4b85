#pragma once
// The dialog's two actions on the layers of its working record: exchanging them, and copying the
// layer not shown onto the shown one. Neither recomputes derived values; the environment channel
// stays with the first layer and layer2AlphaOn with the head.

#include "FENDO_Settings.h"

namespace vaporel::fendo {

// The layers trade places, the bump scales and steps with them, through a fresh record that takes
// a copy of the record (FENDO's copy, which leaves the scaled diffuse colours at their construction
// value 0). False, with "Could Not Complete Task" shown and the record unchanged, when that record
// cannot be made.
bool ExchangeLayers(FendoSettings& settings);

// With the first layer shown (editedLayer 0) the second is copied onto it, its bump scale and step
// included; else the first onto the second, whose bump scale and step stay.
void CopyOtherLayer(FendoSettings& settings);

}  // namespace vaporel::fendo
