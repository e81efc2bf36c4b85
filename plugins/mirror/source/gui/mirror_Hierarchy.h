#pragma once
// Mirroring one object of a document, and its subtree when the settings ask for it.

#include <cstdint>

#include "halvex/scene.h"
#include "mirror_Matrix.h"

namespace rigflip {

// The plane of the last run: what the mirror command keeps between runs.
struct MirrorPlane {
    Vector origin{0, 0, 0};
    int32_t axis = 0;
};

// Mirrors the source with the document's mirror settings: the copies go right after the source,
// named, placed and with their tags, links, maps and weights repaired; each is recorded for undo
// in the caller's undo step. A stored axis other than X, Y or Z, or a host that cannot make the
// holder object, ends the run with nothing changed. Answers 1.
int32_t MirrorHierarchy(MirrorPlane& plane, halvex::HostElement* document, halvex::HostElement* source);

}  // namespace rigflip
