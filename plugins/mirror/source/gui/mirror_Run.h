#pragma once
// One mirroring run of the mirror command.

#include <cstdint>

#include "halvex/scene.h"

namespace rigflip {

class MirrorCommand;

// Mirrors the source object (and its subtree when the document's mirror settings ask for it) about
// the plane the settings choose, inserts the copies right after the source and repairs the copies'
// tags, links and maps. Uses and empties the command's work lists; keeps its origin and axis for the
// next run. Every change is recorded for undo in the caller's undo step. Answers 1.
int32_t MirrorHierarchy(MirrorCommand& command, halvex::HostElement* document, halvex::HostElement* source);

}  // namespace rigflip
