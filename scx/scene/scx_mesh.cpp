/*
 * Keeps a triangle mesh in two heap blocks, interleaved vertices and indexed faces, and allocates,
 * grows, copies and recolours them. An attribute byte is turned into offsets and a stride, and
 * vertex access goes through these, so the layout has to be set before the vertex block is sized
 * or read. Copies read the source through its virtual getters, then either move vertices in bulk
 * or pick out the attributes both meshes share. The maximum counts describe the blocks and bound
 * the loops; the counts in use are separate numbers on which no block size depends.
 */
#include "scx/scene/scx_mesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace scx {
namespace {

using namespace mesh_attribute;

// A block of `count` units of `unitSize` bytes; null when it does not fit in 32 bits or memory is
// short.
void* AllocateBlock(uint32_t unitSize, uint32_t count) {
    // The product is formed in 64 bits so it cannot wrap before the check: 134217728 vertices of
    // 32 bytes make 4294967296, one more than UINT32_MAX, and give null, not a tiny block.
    const uint64_t bytes = uint64_t(unitSize) * count;
    return bytes > UINT32_MAX ? nullptr : MemAlloc(uint32_t(bytes));
}

// Copies, for `count` vertices from `first`, the attributes both layouts have: position, normal,
// diffuse colour and the common texture layers (specular colours are not copied).
void CopyCommonAttributes(const VertexDescriptor& target, const VertexDescriptor& source, uint32_t first,
                          uint32_t count) {
    // The offset is a pointer to member because the same attribute may lie at different places in
    // the two layouts; one table entry then serves both sides.
    struct Part {
        uint32_t bit;
        uint8_t VertexLayout::*offset;
        uint32_t size;
    };
    static constexpr Part kParts[] = {{kPosition, &VertexLayout::positionOffset, 12},
                                      {kNormal, &VertexLayout::normalOffset, 12},
                                      {kDiffuse, &VertexLayout::diffuseOffset, 4}};
    // Layers are contiguous, so the shared ones are a single run: 2 layers against 1 copies 8
    // bytes. Further layers of the target keep their old contents.
    const uint32_t layerBytes = 8 * std::min(LayerCount(target.attributes), LayerCount(source.attributes));
    // Vertex i goes to vertex i, so the caller must keep first + count within both blocks.
    for (uint32_t i = first; i < first + count; ++i) {
        uint8_t* to = target.vertexData + std::size_t(i) * target.stride;
        const uint8_t* from = source.vertexData + std::size_t(i) * source.stride;
        for (const Part& part : kParts) {
            // Both sides must have the bit: an absent attribute's offset equals that of whatever
            // follows it, and copying there would overwrite other data.
            if (target.attributes & source.attributes & part.bit)
                std::memcpy(to + target.layout.*part.offset, from + source.layout.*part.offset, part.size);
        }
        if (layerBytes) std::memcpy(to + target.layout.texCoordOffset, from + source.layout.texCoordOffset, layerBytes);
    }
}

}  // namespace

// Each offset is the previous one plus the previous attribute's size if present. Attributes 0x13
// (position, normal, one layer) give normal 12, diffuse, specular and texture 24, stride 32. The
// largest stride, with everything and 15 layers, is 32 + 120 = 152, which still fits the 8-bit
// fields.
VertexLayout VertexLayout::FromAttributes(uint32_t attributes) {
    VertexLayout layout;
    layout.normalOffset = (attributes & kPosition) ? 12 : 0;
    layout.diffuseOffset = layout.normalOffset + ((attributes & kNormal) ? 12 : 0);
    layout.specularOffset = layout.diffuseOffset + ((attributes & kDiffuse) ? 4 : 0);
    layout.texCoordOffset = layout.specularOffset + ((attributes & kSpecular) ? 4 : 0);
    layout.stride = uint8_t(layout.texCoordOffset + 8 * LayerCount(attributes));
    return layout;
}

// With normals only the presence of layers matters, without them their exact number: 0x13 gives 3,
// 0x11 gives 2, 0x21 gives 0.
uint32_t VertexFormatOf(uint32_t attributes) {
    if (!(attributes & kPosition)) return 0;
    const uint32_t layers = LayerCount(attributes);
    if (attributes & kNormal) return layers == 0 ? 1 : 3;
    return layers == 1 ? 2 : 0;
}

bool IsSCXMesh(SCXMesh* mesh) {
    void* answer = nullptr;
    return mesh && mesh->QueryInterface(SCXMesh::kQueryNumber, &answer) == ResultOk;
}

SCXMesh::~SCXMesh() { FreeBlocks(); }

void SCXMesh::FreeBlocks() {
    MemFreeAndClear(&vertexData_);
    MemFreeAndClear(&faceData_);
}

// The attributes and the layout derived from them change together; the vertex format is left to
// the caller.
void SCXMesh::SetLayout(uint32_t attributes) {
    attributes_ = attributes;
    layout_ = VertexLayout::FromAttributes(attributes);
}

ResultCode SCXMesh::GetFaceIterator(MeshAttributeIterator* out) {
    return CopyOut(out, {sizeof(MeshFace), reinterpret_cast<uint8_t*>(faceData_)});
}

MeshFaceArray FaceArrayOf(SCXMesh* mesh) {
    MeshAttributeIterator faces;
    // A mesh without a face block gives the empty array, so At answers null for every index.
    if (!mesh || Failed(mesh->GetFaceIterator(&faces)) || !faces.next) return {};
    return {faces.At<MeshFace>(0), mesh->GetMaxFaceCount()};
}

ResultCode SCXMesh::GetVertexDescriptor(VertexDescriptor* out) {
    return CopyOut(out, {layout_.stride, vertexData_, attributes_, layout_});
}

// A missing block gives a null pointer, not null plus an offset, so callers can test `next`.
ResultCode SCXMesh::AttributeIterator(MeshAttributeIterator* out, std::size_t offset) const {
    return CopyOut(out, {layout_.stride, vertexData_ ? vertexData_ + offset : nullptr});
}

ResultCode SCXMesh::GetPositionIterator(MeshAttributeIterator* out) {
    return AttributeIterator(out, layout_.positionOffset);
}

ResultCode SCXMesh::GetNormalIterator(MeshAttributeIterator* out) { return AttributeIterator(out, layout_.normalOffset); }

ResultCode SCXMesh::GetDiffuseIterator(MeshAttributeIterator* out) {
    return AttributeIterator(out, layout_.diffuseOffset);
}

ResultCode SCXMesh::GetTexCoordIterator(MeshAttributeIterator* out, uint32_t layer) {
    // For attributes 0x23 the layers start at 24, so layer 1 is at 32 within a stride of 40.
    return AttributeIterator(out, layout_.texCoordOffset + 8 * std::size_t(layer));
}

ResultCode SCXMesh::Allocate(uint32_t attributes, uint32_t vertices, uint32_t faces) {
    maxVertexCount_ = vertexCount_ = vertices;
    maxFaceCount_ = faceCount_ = faces;
    // Must precede the vertex allocation, which takes its unit size from the new stride.
    SetLayout(attributes);
    vertexFormat_ = VertexFormatOf(attributes);
    // The old blocks go before the new ones are requested, so the previous contents are lost even
    // when allocation fails.
    FreeBlocks();
    vertexData_ = static_cast<uint8_t*>(AllocateBlock(layout_.stride, vertices));
    faceData_ = static_cast<MeshFace*>(AllocateBlock(sizeof(MeshFace), faces));
    if (vertexData_ && faceData_) return ResultOk;
    // One of the two allocations may have succeeded; it is released so that the mesh never keeps
    // just one block.
    FreeBlocks();
    maxVertexCount_ = vertexCount_ = maxFaceCount_ = faceCount_ = 0;
    return ResultOutOfMemory;
}

ResultCode SCXMesh::Reserve(uint32_t faces, uint32_t vertices) {
    if (maxFaceCount_ < faces) {
        auto* grown = static_cast<MeshFace*>(AllocateBlock(sizeof(MeshFace), faces));
        if (!grown) return ResultOutOfMemory;
        // The whole old block is copied, not just the count in use, which may be larger than the
        // block. The maximum is raised only afterwards, since it still gives the old size here.
        if (maxFaceCount_) std::memcpy(grown, faceData_, std::size_t(maxFaceCount_) * sizeof(MeshFace));
        MemFree(faceData_);
        faceData_ = grown;
        maxFaceCount_ = faces;
    }
    // Face growth is already complete at this point and stays in place if the vertex block cannot
    // grow.
    if (maxVertexCount_ < vertices) {
        auto* grown = static_cast<uint8_t*>(AllocateBlock(layout_.stride, vertices));
        if (!grown) return ResultOutOfMemory;
        if (maxVertexCount_) std::memcpy(grown, vertexData_, std::size_t(maxVertexCount_) * layout_.stride);
        MemFree(vertexData_);
        vertexData_ = grown;
        maxVertexCount_ = vertices;
    }
    return ResultOk;
}

// Goes face by face because the source's stride need not equal the size of a face. Vertex indices
// are copied unchanged, so they refer to the same vertex numbers here.
void SCXMesh::CopyFacesFrom(const MeshAttributeIterator& source, uint32_t first, uint32_t count) {
    for (uint32_t f = first; f < first + count; ++f) std::memcpy(&faceData_[f], source.At<uint8_t>(f), sizeof(MeshFace));
}

ResultCode SCXMesh::CopyRange(MeshCopyRange range) {
    SCXMesh* source = range.source;
    // A last index below the first means "none", as in first 1, last 0. The default 0 to 0 asks
    // for one element.
    bool wantVertices = range.lastVertex >= range.firstVertex;
    bool wantFaces = range.lastFace >= range.firstFace;
    if (!(wantVertices || wantFaces) || !IsSCXMesh(source)) return ResultOk;

    VertexDescriptor from;
    MeshAttributeIterator fromFaces;
    source->GetVertexDescriptor(&from);
    source->GetFaceIterator(&fromFaces);
    // A mesh with no vertices yet takes on the source's layout and colour state. This comes before
    // Reserve, which sizes the vertex block by the stride.
    if (!vertexData_) {
        attributes_ = from.attributes;
        layout_ = from.layout;
        vertexFormat_ = source->GetVertexFormat();
        factory_ = source->GetMeshFactory();
        diffuseSwapped_ = source->GetDiffuseSwapped();
        specularSwapped_ = source->GetSpecularSwapped();
    }

    const uint32_t sourceVertices = source->GetMaxVertexCount();
    const uint32_t sourceFaces = source->GetMaxFaceCount();
    // Ranges starting past the source's end are dropped here. That also covers an empty source,
    // for which the subtraction of 1 below wraps around and yields an unused value.
    wantVertices = wantVertices && range.firstVertex < sourceVertices;
    wantFaces = wantFaces && range.firstFace < sourceFaces;
    const uint32_t lastVertex = std::min(range.lastVertex, sourceVertices - 1);
    const uint32_t lastFace = std::min(range.lastFace, sourceFaces - 1);
    // Blocks must reach the last index copied, not merely hold the number of elements: vertices 10
    // to 500 of a source with 100 become 10 to 99, so room for 100 is needed and 90 are copied.
    if (Failed(Reserve(wantFaces ? lastFace + 1 : 0, wantVertices ? lastVertex + 1 : 0))) return ResultOk;

    if (wantFaces) CopyFacesFrom(fromFaces, range.firstFace, lastFace - range.firstFace + 1);
    if (wantVertices) {
        const uint32_t count = lastVertex - range.firstVertex + 1;
        VertexDescriptor to;
        GetVertexDescriptor(&to);
        // Only the low byte shapes the layout, so equal low bytes mean equal strides and one block
        // copy will do.
        if ((attributes_ & kByteMask) == (from.attributes & kByteMask)) {
            std::memcpy(vertexData_ + std::size_t(range.firstVertex) * layout_.stride,
                        from.vertexData + std::size_t(range.firstVertex) * from.stride, std::size_t(count) * layout_.stride);
        } else {
            CopyCommonAttributes(to, from, range.firstVertex, count);
        }
    }
    return ResultOk;
}

ResultCode SCXMesh::Copy(SCXMesh* source) {
    if (!source) return ResultInvalidPointer;
    VertexDescriptor from;
    MeshAttributeIterator fromFaces;
    source->GetVertexDescriptor(&from);
    source->GetFaceIterator(&fromFaces);
    const uint32_t sourceVertices = source->GetMaxVertexCount();
    const uint32_t sourceFaces = source->GetMaxFaceCount();
    const bool sameAttributes = (attributes_ & kByteMask) == (from.attributes & kByteMask);

    // Same layout and same block sizes: the existing blocks are overwritten in place, with no
    // allocation.
    if (vertexData_ && faceData_ && IsSCXMesh(source) && sameAttributes && sourceVertices == maxVertexCount_ &&
        sourceFaces == maxFaceCount_) {
        SetLayout(attributes_);
        vertexFormat_ = source->GetVertexFormat();
        if (maxVertexCount_) std::memcpy(vertexData_, from.vertexData, std::size_t(maxVertexCount_) * layout_.stride);
        CopyFacesFrom(fromFaces, 0, maxFaceCount_);
        return ResultOk;
    }

    // Lacking a block, this mesh is allocated anew with the source's attributes and maxima.
    if (!vertexData_ || !faceData_) {
        if (!from.vertexData || !fromFaces.next) return ResultInvalidPointer;
        const uint32_t vertexCount = source->GetVertexCount();
        const uint32_t faceCount = source->GetFaceCount();
        if (Failed(Allocate(from.attributes, sourceVertices, sourceFaces))) return ResultOutOfMemory;
        // Allocate set the counts in use to the maxima, so the source's own are put back: room for
        // 100 with 60 in use must end as 60, not 100.
        vertexCount_ = vertexCount;
        faceCount_ = faceCount;
        vertexFormat_ = source->GetVertexFormat();
        if (maxVertexCount_) std::memcpy(vertexData_, from.vertexData, std::size_t(maxVertexCount_) * layout_.stride);
        CopyFacesFrom(fromFaces, 0, maxFaceCount_);
        return ResultOk;
    }

    // Different sizes or layouts: counts limited to this mesh's maxima, common parts copied.
    vertexCount_ = std::min(source->GetVertexCount(), maxVertexCount_);
    faceCount_ = std::min(source->GetFaceCount(), maxFaceCount_);
    // What is copied depends on the block sizes, not on the counts in use; the smaller block sets
    // the limit and elements beyond it keep their contents.
    CopyFacesFrom(fromFaces, 0, std::min(maxFaceCount_, sourceFaces));
    VertexDescriptor to;
    GetVertexDescriptor(&to);
    CopyCommonAttributes(to, from, 0, std::min(maxVertexCount_, sourceVertices));
    return ResultOk;
}

ResultCode SCXMesh::QueryInterface(uint32_t number, void** out) {
    if (!out) return ResultInvalidPointer;
    *out = number == kQueryNumber ? this : nullptr;
    return *out ? ResultOk : ResultNotDefined;
}

ResultCode SCXMesh::SwapRedBlue(uint32_t colourBit, uint8_t offset, uint32_t* swapped) {
    if (!(attributes_ & colourBit)) return ResultOk;
    // Covers the whole block, not just the vertices in use, so that the single flag holds for
    // every vertex. A second call restores both the bytes and the flag.
    for (uint32_t i = 0; i < maxVertexCount_; ++i) {
        uint8_t* colour = vertexData_ + std::size_t(i) * layout_.stride + offset;
        std::swap(colour[0], colour[2]);
    }
    *swapped ^= 1;
    return ResultOk;
}

ResultCode SCXMesh::SwapDiffuseRedBlue() { return SwapRedBlue(kDiffuse, layout_.diffuseOffset, &diffuseSwapped_); }

ResultCode SCXMesh::SwapSpecularRedBlue() { return SwapRedBlue(kSpecular, layout_.specularOffset, &specularSwapped_); }

}  // namespace scx
