#pragma once
// The registry's factory of CSCXRenderLayerSW, the software render layer.

#include "scx/foundation/component_guid.h"
#include "scx/foundation/result_code.h"

namespace scx {

ResultCode CreateRenderLayerSW(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
