/*
 * Replaces the mirroring run with one that appends its arguments and the current undo depth to a
 * shared list and answers 1.
 */
#include "mirror_run_recorder.h"

#include "mirror_Run.h"

namespace testing_support {

std::vector<MirrorRun>& MirrorRuns() {
    // One list serves the whole process, so the fixture clears it before each test.
    static std::vector<MirrorRun> runs;
    return runs;
}

}  // namespace testing_support

int32_t rigflip::MirrorHierarchy(MirrorCommand& command, halvex::HostElement* document, halvex::HostElement* source) {
    halvex::Element* element = halvex::AsElement(document);
    testing_support::MirrorRuns().push_back({&command, element, halvex::AsElement(source), element->undoDepth});
    return 1;
}
