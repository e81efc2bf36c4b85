// A run with the command's plane, kept for the next run. In a file of its own, so that programs
// that run the mirroring without the command do not need the command's class.
#include "mirror_Command.h"
#include "mirror_Hierarchy.h"
#include "mirror_Run.h"

namespace rigflip {

int32_t MirrorHierarchy(MirrorCommand& command, halvex::HostElement* document, halvex::HostElement* source) {
    MirrorPlane plane{command.origin, command.axis};
    const int32_t answer = MirrorHierarchy(plane, document, source);
    command.origin = plane.origin;
    command.axis = plane.axis;
    return answer;
}

}  // namespace rigflip
