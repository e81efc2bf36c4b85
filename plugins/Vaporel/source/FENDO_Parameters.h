#pragma once
// FENDO's parameters by id in the host's settings containers (slot 9).

#include <cstdint>

#include "FENDO_Settings.h"

namespace vaporel::fendo {

// Slot 9: 112000 sets the parameters the container holds (ids 1000001 to 1000013 of the head,
// 1000014 to 1000161 of layer 1 and the same plus 148 of layer 2), 112001 puts every parameter's
// value, 112003 every parameter's kind, 112004 hands the container to the environment channel and
// answers its answer; any other message answers 1. A block without record touches nothing and answers 0.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

}  // namespace vaporel::fendo
