/*
 * Creates a mesh and gives it its factory before returning it.
 */
#include "scx/scene/mesh_factory.h"

namespace scx {

SCXMesh* MeshFactory::CreateMesh() {
    SCXMesh* mesh = new SCXMesh();
    if (mesh) mesh->SetMeshFactory(this);
    return mesh;
}

}  // namespace scx
