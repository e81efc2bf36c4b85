/*
 * Creates CSCXShaderData instances for the component registry.
 */
#include "scx/scene/shader_data.h"

namespace scx {

ResultCode CreateShaderData(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXShaderData>(interfaceId, out);
}

}  // namespace scx
