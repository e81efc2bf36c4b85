/*
 * Holds counted references to meshes in a fixed number of slots, which start null and are released
 * when the group is reallocated, deallocated or destroyed.
 */
#include "scx/authoring/author_mesh_group.h"

namespace scx {

ResultCode CSCXAuthorMeshGroup::Allocate(uint32_t n) {
    Deallocate();
    return slots_.Allocate(n, nullptr) ? ResultOk : ResultOutOfMemory;
}

ResultCode CSCXAuthorMeshGroup::Deallocate() {
    for (uint32_t slot = 0; slot < slots_.Size(); ++slot) ReleaseAndClear(slots_[slot]);
    slots_.Free();
    return ResultOk;
}

AuthorMeshInterface* CSCXAuthorMeshGroup::GetMesh(uint32_t index) {
    if (index >= slots_.Size() || !slots_[index]) return nullptr;
    slots_[index]->AddRef();
    return slots_[index];
}

AuthorMeshInterface* CSCXAuthorMeshGroup::SetMesh(uint32_t index, AuthorMeshInterface* mesh) {
    if (index >= slots_.Size()) return nullptr;
    // The new reference is taken before the old one is dropped: storing the mesh a slot already
    // holds could otherwise destroy it in between.
    if (mesh) mesh->AddRef();
    ReleaseAndClear(slots_[index]);
    slots_[index] = mesh;
    return mesh;
}

ResultCode CreateAuthorMeshGroup(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXAuthorMeshGroup>(interfaceId, out);
}

}  // namespace scx
