/*
 * Creates group nodes through the shared component template, passing both arguments on unchanged.
 */
#include "scx/scene/group_node.h"

namespace scx {

ResultCode CreateGroup(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXGroup>(interfaceId, out);
}

}  // namespace scx
