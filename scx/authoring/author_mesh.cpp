/*
 * Keeps a mesh in flat arrays sized by one layout, with each face a fixed-size record of 32-bit
 * indices into them. Allocate comes first: it turns the layout into record offsets, makes the
 * arrays and sets the current counts, which the setters later change without reallocating. GetFace
 * and AuthorFaceTable hand out pointers straight into the records, so these last until the next
 * Allocate or Deallocate. Vertex flags and weight lists are optional and sized by the layout's
 * position count, not the current one.
 */
#include "scx/authoring/author_mesh.h"

namespace scx {
namespace {

// Packs the present items back to back. Every item is a multiple of 4 bytes, so stride / 4 is an
// exact word count. With 3 corners, positions, normals and one texture layer, the offsets are 0,
// 12 and 24, the material lies at 36 and the stride is 40, or 10 words.
AuthorFaceLayout FaceLayoutOf(const AuthorMeshLayout& layout) {
    AuthorFaceLayout face;
    face.corners = layout.cornersPerFace;
    const uint32_t run = 4 * face.corners;
    uint32_t offset = 0;
    auto place = [&offset](uint32_t* field, uint32_t size) {
        *field = offset;
        offset += size;
    };
    if (layout.positionCount) place(&face.positionOffset, run);
    if (layout.normalCount) place(&face.normalOffset, run);
    for (uint32_t layer = 0; layer < layout.colorLayerCount; ++layer) place(&face.colorOffsets[layer], run);
    for (uint32_t layer = 0; layer < layout.texCoordLayerCount; ++layer) place(&face.texCoordOffsets[layer], run);
    place(&face.materialOffset, 4);
    if (layout.cornerDataCount) place(&face.cornerDataOffset, run);
    if (layout.faceDataCount) place(&face.faceDataOffset, 4);
    face.stride = offset;
    return face;
}

}  // namespace

CSCXAuthorMesh::~CSCXAuthorMesh() { FreeWeightLists(); }

ResultCode CSCXAuthorMesh::Allocate(const AuthorMeshLayout* layout) {
    if (!layout) return ResultInvalidPointer;
    // The old contents go before the layer check, so a layout with too many layers still leaves
    // the mesh empty. The check must precede FaceLayoutOf, which would otherwise write past the
    // 16-entry offset arrays.
    Deallocate();
    if (layout->colorLayerCount > kMaxAuthorLayers || layout->texCoordLayerCount > kMaxAuthorLayers)
        return ResultOutOfRange;
    layout_ = *layout;
    faceLayout_ = FaceLayoutOf(layout_);

    if (!faces_.Allocate(uint64_t(faceLayout_.stride / 4) * layout_.faceCount)) return ResultOutOfMemory;
    faceCount_ = layout_.faceCount;
    if (layout_.positionCount) {
        if (!positions_.Allocate(layout_.positionCount)) return ResultOutOfMemory;
        positionCount_ = layout_.positionCount;
    }
    if (layout_.normalCount) {
        if (!normals_.Allocate(layout_.normalCount)) return ResultOutOfMemory;
        normalCount_ = layout_.normalCount;
    }
    for (uint32_t layer = 0; layer < layout_.colorLayerCount; ++layer) {
        if (!colors_[layer].Allocate(layout_.colorCounts[layer])) return ResultOutOfMemory;
        colorCounts_[layer] = layout_.colorCounts[layer];
    }
    colorLayerCount_ = layout_.colorLayerCount;
    for (uint32_t layer = 0; layer < layout_.texCoordLayerCount; ++layer) {
        if (!texCoords_[layer].Allocate(2 * uint64_t(layout_.texCoordCounts[layer]))) return ResultOutOfMemory;
        texCoordCounts_[layer] = layout_.texCoordCounts[layer];
    }
    texCoordLayerCount_ = layout_.texCoordLayerCount;
    // A count with size 0 makes no array and leaves the current count at 0, though the face record
    // still has room for the indices.
    if (layout_.cornerDataCount && layout_.cornerDataSize) {
        if (!cornerData_.Allocate(uint64_t(layout_.cornerDataCount) * layout_.cornerDataSize)) return ResultOutOfMemory;
        cornerDataCount_ = layout_.cornerDataCount;
    }
    if (layout_.faceDataCount && layout_.faceDataSize) {
        if (!faceData_.Allocate(uint64_t(layout_.faceDataCount) * layout_.faceDataSize)) return ResultOutOfMemory;
        faceDataCount_ = layout_.faceDataCount;
    }
    // Zeroing gives each vertex a null list of count 0. WeightList has no initialisers, and both
    // freeing and replacing a list read its pointer.
    if (layout_.hasWeights && !weights_.AllocateZeroed(layout_.positionCount)) return ResultOutOfMemory;
    if (layout_.hasVertexFlags && !vertexFlags_.AllocateZeroed(layout_.positionCount)) return ResultOutOfMemory;
    return ResultOk;
}

// Each list is a separate block reached through the pointer in its WeightList, so the lists must
// go before the array that holds them.
void CSCXAuthorMesh::FreeWeightLists() {
    for (uint32_t vertex = 0; vertex < weights_.Size(); ++vertex) MemFree(weights_[vertex].entries);
    weights_.Free();
}

ResultCode CSCXAuthorMesh::Deallocate() {
    FreeWeightLists();
    faces_.Free();
    positions_.Free();
    normals_.Free();
    for (auto& layer : colors_) layer.Free();
    for (auto& layer : texCoords_) layer.Free();
    cornerData_.Free();
    faceData_.Free();
    vertexFlags_.Free();
    // layout_ and faceLayout_ stay as they were, so GetLayout still reports the last shape after
    // the arrays are gone.
    faceCount_ = positionCount_ = normalCount_ = cornerDataCount_ = faceDataCount_ = 0;
    colorLayerCount_ = texCoordLayerCount_ = 0;
    for (uint32_t layer = 0; layer < kMaxAuthorLayers; ++layer) colorCounts_[layer] = texCoordCounts_[layer] = 0;
    return ResultOk;
}

void CSCXAuthorMesh::GetLayout(AuthorMeshLayout* out) const {
    if (out) *out = layout_;
}

ResultCode CSCXAuthorMesh::GetFace(uint32_t index, AuthorFace* out) {
    if (!out) return ResultInvalidPointer;
    if (index >= faceCount_) return ResultOutOfRange;
    if (!faces_.Data()) return ResultNotInitialized;
    out->record = &faces_[std::size_t(index) * (faceLayout_.stride / 4)];
    out->faceLayout = &faceLayout_;
    out->meshLayout = &layout_;
    return ResultOk;
}

AuthorFaceTable::AuthorFaceTable(AuthorMeshInterface* mesh) {
    AuthorFace first;
    // On failure the members keep their defaults: Empty is true, and Find refuses every index
    // because allocated_ is 0.
    if (!mesh || Failed(mesh->GetFace(0, &first))) return;
    words_ = first.record;
    wordsPerFace_ = first.faceLayout->stride / 4;
    allocated_ = first.meshLayout->faceCount;
    layout_ = first.faceLayout;
    meshLayout_ = first.meshLayout;
}

uint32_t CSCXAuthorMesh::CountMaterials() const {
    // The current face count may not exceed the faces allocated.
    const uint32_t faces = faceCount_ < layout_.faceCount ? faceCount_ : layout_.faceCount;
    if (!faces || !faces_.Data()) return 0;
    const uint32_t wordsPerFace = faceLayout_.stride / 4;
    const uint32_t materialWord = faceLayout_.materialOffset / 4;
    uint32_t largest = 0;
    for (uint32_t face = 0; face < faces; ++face) {
        const uint32_t id = faces_[std::size_t(face) * wordsPerFace + materialWord];
        if (id > largest) largest = id;
    }
    HostArray<uint8_t> seen;
    // One byte per possible id, so memory follows the largest id: ids 0, 5, 5, 2 need 6 bytes and
    // count as 3. The sum is 64-bit because the largest 32-bit id plus 1 would wrap to 0.
    if (!seen.AllocateZeroed(uint64_t(largest) + 1)) return 0;
    uint32_t distinct = 0;
    for (uint32_t face = 0; face < faces; ++face) {
        uint8_t& flag = seen[faces_[std::size_t(face) * wordsPerFace + materialWord]];
        distinct += flag == 0;
        flag = 1;
    }
    return distinct;
}

ResultCode CSCXAuthorMesh::SetVertexFlag(uint32_t vertex, uint8_t value) {
    if (!vertexFlags_.Data() || vertex >= layout_.positionCount) return ResultNotInitialized;
    vertexFlags_[vertex] = value;
    return ResultOk;
}

uint8_t CSCXAuthorMesh::GetVertexFlag(uint32_t vertex) const {
    return vertexFlags_.Data() && vertex < layout_.positionCount ? vertexFlags_[vertex] : 0;
}

uint32_t CSCXAuthorMesh::CountFlaggedVertices() const {
    uint32_t flagged = 0;
    // Walks the whole array, so flags on vertices beyond a lowered position count are included.
    for (uint32_t vertex = 0; vertex < vertexFlags_.Size(); ++vertex) flagged += vertexFlags_[vertex] != 0;
    return flagged;
}

ResultCode CSCXAuthorMesh::AllocateVertexWeights(uint32_t vertex, uint32_t n) {
    if (!weights_.Data()) return ResultNotInitialized;
    if (vertex >= layout_.positionCount) return ResultOutOfRange;
    WeightList& list = weights_[vertex];
    MemFreeAndClear(&list.entries);
    list.count = 0;
    HostArray<VertexWeight> entries;
    if (!entries.Allocate(n, VertexWeight())) return ResultOutOfMemory;
    // Release passes the block from the local array to the list, which from then on owns it and
    // frees it with MemFree.
    list.entries = entries.Release();
    list.count = n;
    return ResultOk;
}

ResultCode CSCXAuthorMesh::SetVertexWeight(uint32_t vertex, uint32_t slot, int32_t bone, float weight) {
    if (!weights_.Data()) return ResultNotInitialized;
    // Counts start at 0, so a vertex accepts no slot until AllocateVertexWeights has given it a
    // list.
    if (vertex >= layout_.positionCount || slot >= weights_[vertex].count) return ResultOutOfRange;
    weights_[vertex].entries[slot] = {bone, weight};
    return ResultOk;
}

uint32_t CSCXAuthorMesh::GetVertexWeightCount(uint32_t vertex) const {
    return HasWeightList(vertex) ? weights_[vertex].count : 0;
}

ResultCode CSCXAuthorMesh::GetVertexWeights(uint32_t vertex, uint32_t capacity, int32_t* bones, float* weights) const {
    if (!weights_.Data()) return ResultNotInitialized;
    if (vertex >= layout_.positionCount) return ResultOutOfRange;
    const WeightList& list = weights_[vertex];
    // A short buffer gets nothing rather than a partial list; GetVertexWeightCount tells the
    // capacity needed. For an empty list both pointers may be null.
    if (list.count > capacity) return ResultOutOfRange;
    if (list.count && (!bones || !weights)) return ResultInvalidPointer;
    for (uint32_t slot = 0; slot < list.count; ++slot) {
        bones[slot] = list.entries[slot].bone;
        weights[slot] = list.entries[slot].weight;
    }
    return ResultOk;
}

ResultCode CreateAuthorMesh(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXAuthorMesh>(interfaceId, out);
}

}  // namespace scx
