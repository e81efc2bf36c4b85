#pragma once
// SkinMeshAdapter: the skin's view of a mesh group, one mesh at a time: counts, and the position,
// normal and faces of the selected mesh.

#include <cstddef>
#include <cstdint>

#include "scx/foundation/vector.h"
#include "scx/scene/mesh_group.h"

namespace scx {

class SkinMeshAdapter {
public:
    static constexpr uint32_t kNoMesh = 999999999;

    // Looks at `group` (not owned); no mesh selected.
    void SetGroup(SCXMeshGroup* group);
    SCXMeshGroup* Group() const { return group_; }
    uint32_t MeshCount() const { return group_ ? group_->count : 0; }

    // Selects mesh `index`; false (nothing selected) for an index beyond the group, an empty entry
    // or a mesh without positions.
    bool SelectMesh(uint32_t index);
    uint32_t CurrentMesh() const { return current_; }
    SCXMesh* Mesh() const { return mesh_; }

    // Of the selected mesh: vertices and faces in use (never above the allocated ones) and
    // allocated.
    uint32_t VertexCount() const { return VerticesInUse(mesh_); }
    uint32_t AllocatedVertexCount() const { return mesh_ ? mesh_->GetMaxVertexCount() : 0; }
    uint32_t FaceCount() const { return FacesInUse(mesh_); }
    uint32_t AllocatedFaceCount() const { return mesh_ ? mesh_->GetMaxFaceCount() : 0; }
    void SetVertexCount(uint32_t count) { mesh_->SetVertexCount(count); }

    // The position and normal of vertex v of the selected mesh (v below the allocated count); the
    // normal is null for a mesh without normals.
    float* Position(uint32_t v) const { return vertexData_ + std::size_t(v) * stride_ + positionOffset_; }
    float* Normal(uint32_t v) const {
        return hasNormals_ ? vertexData_ + std::size_t(v) * stride_ + normalOffset_ : nullptr;
    }
    Vector3 PositionOf(uint32_t v) const;
    // (0, 0, 0) for a mesh without normals.
    Vector3 NormalOf(uint32_t v) const;
    const MeshFace& Face(uint32_t f) const { return faces_[f]; }

private:
    SCXMeshGroup* group_ = nullptr;
    uint32_t current_ = kNoMesh;
    SCXMesh* mesh_ = nullptr;
    float* vertexData_ = nullptr;
    uint32_t stride_ = 0;  // in floats
    uint32_t positionOffset_ = 0;
    uint32_t normalOffset_ = 0;
    bool hasNormals_ = false;
    const MeshFace* faces_ = nullptr;
};

}  // namespace scx
