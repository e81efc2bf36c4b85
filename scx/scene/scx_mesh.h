#pragma once
// SCXMesh: a compiled triangle mesh. One block of interleaved vertices whose layout an attribute
// byte chooses (positions, normals, two colours, up to fifteen texture-coordinate layers), and one
// block of faces of three 32-bit vertex indices. A mesh is not reference-counted: its owner deletes
// it through the virtual destructor.

#include <cstddef>
#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class MeshFactory;
class SCXMesh;

// Bits of the attribute byte; bits 4-7 count the texture-coordinate layers (8 bytes each).
namespace mesh_attribute {
inline constexpr uint32_t kPosition = 0x01;  // 3 floats
inline constexpr uint32_t kNormal = 0x02;    // 3 floats
inline constexpr uint32_t kDiffuse = 0x04;   // 4 bytes
inline constexpr uint32_t kSpecular = 0x08;  // 4 bytes
inline constexpr uint32_t kByteMask = 0xFF;
constexpr uint32_t LayerCount(uint32_t attributes) { return (attributes >> 4) & 0x0F; }
}  // namespace mesh_attribute

// Offsets inside one vertex and the vertex size. Attributes lie in the order position, normal,
// diffuse, specular, texture layers; absent ones take no room.
struct VertexLayout {
    uint8_t positionOffset = 0;
    uint8_t normalOffset = 0;
    uint8_t diffuseOffset = 0;
    uint8_t specularOffset = 0;
    uint8_t texCoordOffset = 0;
    uint8_t stride = 0;

    static VertexLayout FromAttributes(uint32_t attributes);
};

// 1: positions and normals, no layer; 3: positions, normals and layers; 2: positions, no normals,
// exactly one layer; 0 otherwise. The colour bits take no part.
uint32_t VertexFormatOf(uint32_t attributes);

// Three vertex indices: corners 0, 1, 2.
struct MeshFace {
    uint32_t vertex[3];
};

// One attribute of every vertex (or every face): the element at `next`, then every `stride` bytes.
struct MeshAttributeIterator {
    uint32_t stride = 0;
    uint8_t* next = nullptr;

    // The element `index` steps from `next`, as a T.
    template <typename T>
    T* At(uint32_t index) const {
        return reinterpret_cast<T*>(next + std::size_t(index) * stride);
    }
};

// The whole vertex layout of a mesh.
struct VertexDescriptor {
    uint32_t stride = 0;
    uint8_t* vertexData = nullptr;
    uint32_t attributes = 0;
    VertexLayout layout;
};

// Inclusive vertex and face ranges of another mesh, for CopyRange.
struct MeshCopyRange {
    SCXMesh* source = nullptr;
    uint32_t firstVertex = 0;
    uint32_t lastVertex = 0;
    uint32_t firstFace = 0;
    uint32_t lastFace = 0;
};

class SCXMesh : public HostAllocated {
public:
    // The one number QueryInterface answers.
    static constexpr uint32_t kQueryNumber = 7001;

    SCXMesh() = default;
    SCXMesh(const SCXMesh&) = delete;
    SCXMesh& operator=(const SCXMesh&) = delete;

    // Counts in use (not checked against the maxima) and the sizes of the two blocks.
    virtual uint32_t GetFaceCount() const { return faceCount_; }
    virtual void SetFaceCount(uint32_t count) { faceCount_ = count; }
    virtual uint32_t GetVertexCount() const { return vertexCount_; }
    virtual void SetVertexCount(uint32_t count) { vertexCount_ = count; }
    virtual uint32_t GetMaxVertexCount() const { return maxVertexCount_; }
    virtual uint32_t GetMaxFaceCount() const { return maxFaceCount_; }
    virtual uint32_t GetAttributes() const { return attributes_; }

    // Iterators and the descriptor stay valid until the next Allocate, Reserve, CopyRange or Copy.
    // Each answers ResultInvalidPointer for a null out. Layers are not validated.
    virtual ResultCode GetFaceIterator(MeshAttributeIterator* out);
    virtual ResultCode GetVertexDescriptor(VertexDescriptor* out);
    virtual ResultCode GetPositionIterator(MeshAttributeIterator* out);
    virtual ResultCode GetNormalIterator(MeshAttributeIterator* out);
    virtual ResultCode GetDiffuseIterator(MeshAttributeIterator* out);
    virtual ResultCode GetTexCoordIterator(MeshAttributeIterator* out, uint32_t layer);

    virtual void SetMeshFactory(MeshFactory* factory) { factory_ = factory; }
    virtual MeshFactory* GetMeshFactory() const { return factory_; }

    // New blocks for `vertices` vertices and `faces` faces (contents undefined); both counts in use
    // become the new maxima. ResultOutOfMemory leaves no blocks and all four counts 0.
    virtual ResultCode Allocate(uint32_t attributes, uint32_t vertices, uint32_t faces);
    // Grows the face block, then the vertex block, to at least the given sizes, keeping their
    // contents; counts in use are unchanged. A block that cannot grow answers ResultOutOfMemory
    // and stays as it was.
    virtual ResultCode Reserve(uint32_t faces, uint32_t vertices);
    // Copies vertex and face ranges of a mesh answering kQueryNumber to the same indices here,
    // growing the blocks as needed; counts in use are unchanged. Always ResultOk.
    virtual ResultCode CopyRange(MeshCopyRange range);
    // Copies another mesh: whole blocks when layouts and sizes agree, else attribute by attribute.
    virtual ResultCode Copy(SCXMesh* source);

    virtual ~SCXMesh();

    // kQueryNumber: *out = this mesh, ResultOk; any other number: *out = null, ResultNotDefined.
    virtual ResultCode QueryInterface(uint32_t number, void** out);

    virtual uint32_t GetVertexFormat() const { return vertexFormat_; }
    virtual uint32_t GetDiffuseSwapped() const { return diffuseSwapped_; }
    virtual uint32_t GetSpecularSwapped() const { return specularSwapped_; }
    // Exchanges bytes 0 and 2 of the colour of every allocated vertex and toggles the flag; a mesh
    // without that colour is left alone.
    virtual ResultCode SwapDiffuseRedBlue();
    virtual ResultCode SwapSpecularRedBlue();

private:
    void FreeBlocks();
    ResultCode AttributeIterator(MeshAttributeIterator* out, std::size_t offset) const;
    void SetLayout(uint32_t attributes);
    void CopyFacesFrom(const MeshAttributeIterator& source, uint32_t first, uint32_t count);
    ResultCode SwapRedBlue(uint32_t colourBit, uint8_t offset, uint32_t* swapped);

    uint32_t vertexCount_ = 0;
    uint8_t* vertexData_ = nullptr;
    uint32_t faceCount_ = 0;
    MeshFace* faceData_ = nullptr;
    uint32_t maxVertexCount_ = 0;
    uint32_t maxFaceCount_ = 0;
    MeshFactory* factory_ = nullptr;
    uint32_t attributes_ = 0;
    VertexLayout layout_;
    uint32_t vertexFormat_ = 0;
    uint32_t diffuseSwapped_ = 0;
    uint32_t specularSwapped_ = 0;
};

// True when the mesh answers kQueryNumber.
bool IsSCXMesh(SCXMesh* mesh);

// The counts in use, limited to the blocks' sizes; 0 for no mesh.
inline uint32_t VerticesInUse(const SCXMesh* mesh) {
    return !mesh ? 0 : mesh->GetVertexCount() < mesh->GetMaxVertexCount() ? mesh->GetVertexCount() : mesh->GetMaxVertexCount();
}
inline uint32_t FacesInUse(const SCXMesh* mesh) {
    return !mesh ? 0 : mesh->GetFaceCount() < mesh->GetMaxFaceCount() ? mesh->GetFaceCount() : mesh->GetMaxFaceCount();
}

// A mesh's faces as allocated, found once for a walk over many of them; none for no mesh or no
// face block. Valid while the mesh keeps its blocks.
struct MeshFaceArray {
    MeshFace* faces = nullptr;
    uint32_t count = 0;

    // Face `face`, or null beyond the faces allocated.
    MeshFace* At(uint32_t face) const { return face < count ? &faces[face] : nullptr; }
};
MeshFaceArray FaceArrayOf(SCXMesh* mesh);

}  // namespace scx
