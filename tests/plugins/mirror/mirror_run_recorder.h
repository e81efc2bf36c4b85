#pragma once
// Stands in for the mirroring run in the command's tests: each run is recorded with the depth of
// the document's undo steps it ran in.

#include <vector>

#include "document.h"
#include "mirror_Command.h"

namespace testing_support {

struct MirrorRun {
    rigflip::MirrorCommand* command;
    halvex::Element* document;
    halvex::Element* source;
    int32_t undoDepth;
};

std::vector<MirrorRun>& MirrorRuns();

}  // namespace testing_support
