#pragma once
// MERKA's parameter exchange: slot 9 reads, sets and classifies each parameter and each knot of the
// gradient under its fixed id.

#include <cstdint>

#include "MERKA_Settings.h"

namespace vaporel::merka {

// Slot 9. 112000 sets the parameters and knot values whose ids the container holds (the knot count
// limited to 0..50, the draw order kept a permutation of the knots in use), 112001 puts every
// parameter's value and every knot's colour, position and midpoint and 112003 their kinds (1 integer
// or switch, 2 real or vector) into it, 112004 hands it to the environment channel and answers the
// channel's answer; the rest answer 1.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

}  // namespace vaporel::merka
