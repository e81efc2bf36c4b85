#pragma once
// The geometry compiler's work on the author meshes before contraction: accepting them, merging a
// group of several into one mesh, and listing the vertices the host flagged.

#include <cstdint>

#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/author_vertex_map.h"
#include "scx/scene/host_array.h"

namespace scx {

// At least one mesh; every slot a triangle mesh with positions, faces and normals, no colour layers,
// at most one texture layer, no corner or face data, and every face index within its array.
// ResultUnsupported otherwise.
ResultCode ValidateAuthorMeshes(AuthorMeshGroupInterface* meshes);
// A new group of one mesh holding every mesh of `meshes` in slot order; `map` gets, for each mesh
// and vertex, the merged vertex it became.
ResultCode MergeAuthorMeshes(AuthorMeshGroupInterface* meshes, AuthorMeshGroupInterface** merged, AuthorVertexMap* map);
// The flagged vertices among the positions in use, in mesh order, then vertex order, numbered as in
// the merged mesh when a merge map is given; empty when no such vertex is flagged.
ResultCode CollectLockedVertices(AuthorMeshGroupInterface* meshes, const AuthorVertexMap* mergeMap,
                                 HostArray<int32_t>* out);

}  // namespace scx
