#pragma once
// The light a lighting mapper looks up: the next light node of the parameters' list, from the
// process-wide cursor on, whose light resource is not ambient.

#include "scx/scene/uv_map_params.h"

namespace scx {

class NodeInterface;

// The light node (no reference added), moving UVLightCursor past it. ResultNotDefined when no such
// light follows the cursor, or the view has no scene graph with a light palette.
ResultCode ChooseUVLight(const UVMapParams& params, NodeInterface** light);

}  // namespace scx
