/*
 * Holds the two process-wide callback pointers, which start null so that nothing is reported or
 * timed.
 */
#include "scx/animation/stage_timer.h"

namespace scx {

BonesProgressFunction BonesProgressCallback = nullptr;
BonesStageTimerFunction BonesStageTimer = nullptr;

}  // namespace scx
