/*
 * Defines the destructor where MeshFactory is complete, as delete needs.
 */
#include "scx/scene/uv_map_params.h"

#include "scx/scene/mesh_factory.h"

namespace scx {

UVMapParams::~UVMapParams() { delete ownFactory; }

}  // namespace scx
