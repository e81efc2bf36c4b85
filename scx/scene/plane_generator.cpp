/*
 * Creates a plane generator and hands it out as the requested interface.
 */
#include "scx/scene/plane_generator.h"

namespace scx {

ResultCode CreatePlaneGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPlaneGenerator>(interfaceId, out);
}

}  // namespace scx
