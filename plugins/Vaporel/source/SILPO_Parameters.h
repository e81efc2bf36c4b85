#pragma once
// SILPO's parameters by id in the host's settings containers (slot 9).

#include <cstdint>

#include "SILPO_Settings.h"

namespace vaporel::silpo {

// Slot 9: 112000 sets the parameters the container holds (a knot count kept within 0..50, the draw
// order and active knot kept valid), 112001 puts every parameter's value, 112003 every parameter's
// kind, 112004 hands the container to the environment channel and answers its answer; any other
// message answers 1. On a block without record nothing is touched and 112004 answers 0.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

}  // namespace vaporel::silpo
