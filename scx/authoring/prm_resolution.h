#pragma once
// Moving an intermediate mesh between the resolutions of its update set.

#include <cstdint>

#include "scx/authoring/imesh.h"
#include "scx/authoring/prm_update_records.h"

namespace scx {

// Applies records forwards (up to min(target, record count) vertices) or backwards (down to target);
// the mesh's vertex count is its current resolution.
void SetMeshResolution(const PRMUpdateSet* set, IMESH* mesh, uint32_t vertexCount);

// Texture coordinates a and b of the mesh are equal in u and v (neither smaller nor greater); an
// index beyond the coordinates (a corner without one) equals only itself.
bool SameTexCoord(const IMESH& mesh, uint32_t a, uint32_t b);

}  // namespace scx
