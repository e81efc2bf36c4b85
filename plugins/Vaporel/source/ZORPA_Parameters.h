#pragma once
// ZORPA's parameters by id in the host's settings containers (slot 9).

#include <cstdint>

#include "ZORPA_Settings.h"

namespace vaporel::zorpa {

// Slot 9: as FENDO's, with ZORPA's ids (1000001 to 1000030 of the head, 1000032 to 1000181 of layer 1
// and the same plus 150 of layer 2); under 1000031 travel the mask channel's own parameters, which
// the channel is sent (112000) or asked for (112001, 112003) in a container of their own.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

}  // namespace vaporel::zorpa
