#pragma once
// GRUVA's parameters by id in the host's settings containers (slot 9).

#include <cstdint>

#include "GRUVA_Settings.h"

namespace vaporel::gruva {

// Slot 9: 112000 sets the parameters the container holds, 112001 puts every parameter's value,
// 112003 every parameter's kind, 112004 hands the container to the environment channel and answers
// its answer; any other message answers 1. A block without record answers 0 and nothing is touched.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

}  // namespace vaporel::gruva
