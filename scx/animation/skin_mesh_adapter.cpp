/*
 * Gives the skinning code direct float access to one mesh of a group at a time. SelectMesh caches
 * the mesh's data pointer, stride and offsets, which the accessors then use unchecked, so it must
 * have returned true before they are called.
 */
#include "scx/animation/skin_mesh_adapter.h"

namespace scx {

void SkinMeshAdapter::SetGroup(SCXMeshGroup* group) {
    *this = SkinMeshAdapter{};
    group_ = group;
}

bool SkinMeshAdapter::SelectMesh(uint32_t index) {
    SCXMeshGroup* group = group_;
    // Clears the old selection but keeps the group, so each early return below leaves nothing
    // selected.
    SetGroup(group);
    SCXMesh* mesh = group ? group->GetMesh(index) : nullptr;
    VertexDescriptor vertices;
    MeshAttributeIterator faces;
    if (!mesh || Failed(mesh->GetVertexDescriptor(&vertices)) || Failed(mesh->GetFaceIterator(&faces))) return false;
    if (!(vertices.attributes & mesh_attribute::kPosition) || (vertices.stride % sizeof(float)) != 0) return false;
    current_ = index;
    mesh_ = mesh;
    vertexData_ = reinterpret_cast<float*>(vertices.vertexData);
    // Byte sizes become float counts: a stride of 32 bytes is stored as 8.
    stride_ = vertices.stride / uint32_t(sizeof(float));
    positionOffset_ = vertices.layout.positionOffset / uint32_t(sizeof(float));
    normalOffset_ = vertices.layout.normalOffset / uint32_t(sizeof(float));
    hasNormals_ = (vertices.attributes & mesh_attribute::kNormal) != 0;
    faces_ = reinterpret_cast<const MeshFace*>(faces.next);
    return true;
}

Vector3 SkinMeshAdapter::PositionOf(uint32_t v) const {
    const float* p = Position(v);
    return {p[0], p[1], p[2]};
}

Vector3 SkinMeshAdapter::NormalOf(uint32_t v) const {
    const float* n = Normal(v);
    return n ? Vector3{n[0], n[1], n[2]} : Vector3{};
}

}  // namespace scx
