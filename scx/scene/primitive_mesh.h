#pragma once
// PrimitiveMeshWriter: makes one mesh of a primitive shape (positions, normals and one texture
// layer) and fills it vertex by vertex and face by face.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/scx_mesh.h"

namespace scx {

// Generated meshes carry positions, normals and one texture layer.
inline constexpr uint32_t kPrimitiveAttributes = 0x13;

// Texture coordinates of generated meshes stay inside [kUvLow, kUvHigh].
inline constexpr float kUvLow = 0.0001f;
inline constexpr float kUvHigh = 0.9999f;

class PrimitiveMeshWriter {
public:
    PrimitiveMeshWriter() = default;
    PrimitiveMeshWriter(const PrimitiveMeshWriter&) = delete;
    PrimitiveMeshWriter& operator=(const PrimitiveMeshWriter&) = delete;
    ~PrimitiveMeshWriter() { delete mesh_; }

    // A new mesh of the factory with room for exactly these counts. No factory: ResultInvalidPointer;
    // counts beyond 32 bits: ResultOutOfRange; otherwise ResultOutOfMemory or the mesh's answer.
    ResultCode Create(MeshFactory* factory, uint64_t vertices, uint64_t faces);

    void SetVertex(uint32_t index, const Vector3& position, const Vector3& normal, float u, float v);
    // Appends the next face.
    void AddFace(uint32_t a, uint32_t b, uint32_t c);

    // Hands the mesh to the caller.
    SCXMesh* Release();

private:
    SCXMesh* mesh_ = nullptr;
    MeshAttributeIterator positions_, normals_, texCoords_, faces_;
    uint32_t nextFace_ = 0;
};

}  // namespace scx
