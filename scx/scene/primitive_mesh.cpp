/*
 * Fills one generated mesh through iterators over its vertex attributes and faces. Create must
 * succeed before SetVertex or AddFace, because it allocates the arrays and points the iterators at
 * them. The writer owns the mesh until Release.
 */
#include "scx/scene/primitive_mesh.h"

namespace scx {

ResultCode PrimitiveMeshWriter::Create(MeshFactory* factory, uint64_t vertices, uint64_t faces) {
    if (!factory) return ResultInvalidPointer;
    // Checked before the old mesh is deleted, so a rejected call leaves the writer as it was.
    if (vertices > UINT32_MAX || faces > UINT32_MAX) return ResultOutOfRange;
    delete mesh_;
    nextFace_ = 0;
    mesh_ = factory->CreateMesh();
    if (!mesh_) return ResultOutOfMemory;
    const ResultCode allocated = mesh_->Allocate(kPrimitiveAttributes, uint32_t(vertices), uint32_t(faces));
    if (Failed(allocated)) {
        delete mesh_;
        mesh_ = nullptr;
        return allocated;
    }
    mesh_->GetPositionIterator(&positions_);
    mesh_->GetNormalIterator(&normals_);
    mesh_->GetTexCoordIterator(&texCoords_, 0);
    mesh_->GetFaceIterator(&faces_);
    return ResultOk;
}

void PrimitiveMeshWriter::SetVertex(uint32_t index, const Vector3& position, const Vector3& normal, float u,
                                    float v) {
    float* p = positions_.At<float>(index);
    p[0] = position.x;
    p[1] = position.y;
    p[2] = position.z;
    float* n = normals_.At<float>(index);
    n[0] = normal.x;
    n[1] = normal.y;
    n[2] = normal.z;
    float* uv = texCoords_.At<float>(index);
    uv[0] = u;
    uv[1] = v;
}

// Faces fill up in call order from 0, and no more may be added than Create was given.
void PrimitiveMeshWriter::AddFace(uint32_t a, uint32_t b, uint32_t c) {
    *faces_.At<MeshFace>(nextFace_++) = MeshFace{{a, b, c}};
}

SCXMesh* PrimitiveMeshWriter::Release() {
    SCXMesh* mesh = mesh_;
    // Without this the destructor would delete the mesh the caller now owns.
    mesh_ = nullptr;
    return mesh;
}

}  // namespace scx
