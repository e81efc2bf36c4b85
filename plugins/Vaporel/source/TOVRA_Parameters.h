#pragma once
// TOVRA's parameter exchange: slot 9 reads, sets and classifies each parameter under its fixed id.

#include <cstdint>

#include "TOVRA_Settings.h"

namespace vaporel::tovra {

// Slot 9. 112000 sets the parameters whose ids the container holds, 112001 puts every parameter's
// value and 112003 every parameter's kind (1 integer or switch, 2 real or vector) into it, 112004
// hands it to the environment channel and answers the channel's answer; the rest answer 1.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

}  // namespace vaporel::tovra
