/*
 * Turns an author mesh into one render mesh per material, in a single resolution. Each face corner
 * is reduced to a key of indices, and corners of the same position with equal keys share a
 * candidate, which becomes one render vertex. Run first collects and numbers the candidates,
 * because the counts found there size the meshes, then writes faces and vertices and finally, if
 * asked, the map from author positions to render vertices. The steps share the candidate lists,
 * one chain per position linked through next_ and ended by kNone.
 */
#include "scx/authoring/single_compile.h"

#include <algorithm>
#include <cstring>

namespace scx {
namespace {

constexpr uint32_t kMaxRenderLayers = 15;

// Puts x in the lowest byte and w in the highest, cutting off fractions: (1, 0.5, 0, 1) gives the
// bytes 255, 127, 0, 255 and so 0xFF007FFF.
uint32_t PackColour(const Vector4& colour) {
    return (uint32_t(colour.x * 255.0f) & 0xFF) | (uint32_t(colour.y * 255.0f) & 0xFF) << 8 |
           (uint32_t(colour.z * 255.0f) & 0xFF) << 16 | (uint32_t(colour.w * 255.0f) & 0xFF) << 24;
}

}  // namespace

SingleCompile::SingleCompile(AuthorMeshInterface* mesh, uint32_t materials, const uint32_t* attributes)
    : mesh_(mesh), materials_(materials), requested_(attributes ? *attributes : 0) {
    mesh_->GetLayout(&layout_);
    // The larger of the requested and the author's layer count wins, up to 15. With one layer
    // requested and two in the author mesh, layers is 2 and a key has 3 + 2 = 5 words.
    const uint32_t layers = std::min(kMaxRenderLayers, std::max<uint32_t>(mesh_attribute::LayerCount(requested_),
                                                                          layout_.texCoordLayerCount));
    requested_ = (requested_ & (mesh_attribute::kDiffuse | mesh_attribute::kSpecular)) | layers << 4;
    keyWords_ = kFixedKeyWords + layers;
}

// Fills all keyWords_ words, with kNone for a missing colour or normal, so that whole keys can be
// compared bytewise. Material 2, no colours, normal 7 and texture index 4 give {2, kNone, 7, 4}.
// Indices are checked here because WriteMeshes later uses them without a check.
ResultCode SingleCompile::ReadKey(const AuthorFace& face, uint32_t corner, uint32_t* key) const {
    key[0] = face.Material();
    if (key[0] >= materials_) return ResultMaterialOutOfRange;
    key[1] = layout_.colorLayerCount ? face.Color(0, corner) : kNone;
    if (layout_.colorLayerCount && key[1] >= layout_.colorCounts[0]) return ResultOutOfRange;
    key[2] = layout_.normalCount ? face.Normal(corner) : kNone;
    if (layout_.normalCount && key[2] >= layout_.normalCount) return ResultOutOfRange;
    for (uint32_t layer = 0; layer + kFixedKeyWords < keyWords_; ++layer) {
        uint32_t& index = key[kFixedKeyWords + layer];
        index = layer < layout_.texCoordLayerCount ? face.TexCoord(layer, corner) : kNone;
        // Unlike colours and normals, a texture index is required in every layer of the key, also
        // in layers that were requested but that the author mesh lacks.
        if (index == kNone) return ResultMissingTexCoord;
        if (index >= layout_.texCoordCounts[layer]) return ResultOutOfRange;
    }
    return ResultOk;
}

// Compares indices, not values: two equal normals stored under different indices give two
// vertices. As the material is part of the key, a position used by two materials gets a candidate
// in each mesh. A new candidate goes to the head of its position's chain.
ResultCode SingleCompile::FindOrAdd(uint32_t position, const uint32_t* key, uint32_t* candidate) {
    const std::size_t keyBytes = std::size_t(keyWords_) * 4;
    for (uint32_t c = firstCandidate_[position]; c != kNone; c = next_[c])
        if (std::memcmp(Key(c), key, keyBytes) == 0) {
            *candidate = c;
            return ResultOk;
        }
    if (candidateCount_ == next_.Size()) {
        // Capacity runs 0, 64, 192, 448 and so on; keys_ grows by the same number of candidates,
        // times the words of a key.
        const uint64_t grown = 2 * uint64_t(next_.Size()) + 64;
        if (!next_.Grow(grown) || !number_.Grow(grown) || !keys_.Grow(grown * keyWords_)) return ResultOutOfMemory;
    }
    std::memcpy(Key(candidateCount_), key, keyBytes);
    next_[candidateCount_] = firstCandidate_[position];
    firstCandidate_[position] = *candidate = candidateCount_++;
    return ResultOk;
}

// Numbers are given only after all faces are read, and count separately in each mesh. If a
// position gets candidate 0 and later candidate 3, both in mesh 0, then 3 is numbered before 0.
// Afterwards vertexCounts_ holds the final vertex count of each mesh.
ResultCode SingleCompile::CollectCorners() {
    HostArray<uint32_t> key;
    if (!key.Allocate(keyWords_)) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faces_; ++f) {
        AuthorFace face;
        if (const ResultCode result = mesh_->GetFace(f, &face); Failed(result)) return result;
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const uint32_t position = face.Position(corner);
            if (position >= layout_.positionCount) return ResultOutOfRange;
            if (const ResultCode result = ReadKey(face, corner, key.Data()); Failed(result)) return result;
            if (const ResultCode result = FindOrAdd(position, key.Data(), &cornerCandidate_[3 * f + corner]);
                Failed(result))
                return result;
        }
        // ReadKey has already checked the material against the size of this array.
        ++faceCounts_[face.Material()];
    }
    // Render vertices in author position order, newest candidate first within a position.
    for (uint32_t position = 0; position < layout_.positionCount; ++position)
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = next_[c]) number_[c] = vertexCounts_[Key(c)[0]]++;
    return ResultOk;
}

ResultCode SingleCompile::AllocateMeshes(MeshFactory* factory, SCXMeshGroup* group) {
    if (const ResultCode result = group->Allocate(materials_); Failed(result)) return result;
    for (uint32_t m = 0; m < materials_; ++m) {
        SCXMesh* render = factory->CreateMesh();
        if (!render) return ResultOutOfMemory;
        group->SetMesh(m, render);
        group->values[m] = m;
        // Position and normal are always allocated, since WriteMeshes writes both for every
        // vertex.
        const uint32_t attributes = mesh_attribute::kPosition | mesh_attribute::kNormal | requested_;
        if (const ResultCode result = render->Allocate(attributes, vertexCounts_[m], faceCounts_[m]); Failed(result))
            return result;
    }
    return ResultOk;
}

ResultCode SingleCompile::WriteMeshes(SCXMeshGroup* group) const {
    HostArray<uint32_t> nextFace;
    if (!nextFace.AllocateZeroed(materials_)) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faces_; ++f) {
        // All three corners carry their face's material in the key, so the first one tells the
        // mesh. Faces keep their author order within it.
        const uint32_t m = Key(cornerCandidate_[3 * f])[0];
        MeshAttributeIterator faces;
        group->GetMesh(m)->GetFaceIterator(&faces);
        MeshFace* target = faces.At<MeshFace>(nextFace[m]++);
        for (uint32_t corner = 0; corner < 3; ++corner) target->vertex[corner] = number_[cornerCandidate_[3 * f + corner]];
    }
    for (uint32_t position = 0; position < layout_.positionCount; ++position) {
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = next_[c]) {
            const uint32_t* key = Key(c);
            VertexDescriptor vertices;
            group->GetMesh(key[0])->GetVertexDescriptor(&vertices);
            uint8_t* vertex = vertices.vertexData + std::size_t(number_[c]) * vertices.stride;
            std::memcpy(vertex + vertices.layout.positionOffset, mesh_->GetPosition(position), sizeof(Vector3));
            const Vector3 normal = key[2] != kNone ? *mesh_->GetNormal(key[2]) : Vector3();
            std::memcpy(vertex + vertices.layout.normalOffset, &normal, sizeof(Vector3));
            for (uint32_t layer = 0; layer + kFixedKeyWords < keyWords_; ++layer)
                std::memcpy(vertex + vertices.layout.texCoordOffset + 8 * layer,
                            mesh_->GetTexCoord(key[kFixedKeyWords + layer], layer), 8);
            // The diffuse offset is used only if the mesh was allocated with that attribute.
            if (key[1] != kNone && (vertices.attributes & mesh_attribute::kDiffuse)) {
                const uint32_t packed = PackColour(*mesh_->GetColor(key[1], 0));
                std::memcpy(vertex + vertices.layout.diffuseOffset, &packed, 4);
            }
        }
    }
    return ResultOk;
}

ResultCode SingleCompile::BuildMap(VertexIndexMap** map) const {
    *map = NewVertexIndexMap();
    if (!*map || Failed((*map)->Allocate(1))) return ResultOutOfMemory;
    VertexIndexMapEntry& entry = (*map)->entries[0];
    HostArray<uint32_t> counts;
    if (Failed(entry.Allocate(layout_.positionCount)) || !counts.AllocateZeroed(layout_.positionCount))
        return ResultOutOfMemory;
    // The list lengths must be known before any pair is added; this walk and the one that adds the
    // pairs visit the same candidates.
    for (uint32_t position = 0; position < layout_.positionCount; ++position)
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = next_[c]) ++counts[position];
    if (Failed(entry.AllocateLists(counts.Data()))) return ResultOutOfMemory;
    for (uint32_t position = 0; position < layout_.positionCount; ++position)
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = next_[c]) entry.AddPair(position, Key(c)[0], number_[c]);
    return ResultOk;
}

// Fails with ResultNotDefined when there are no materials. A null `map` skips the map.
ResultCode SingleCompile::Run(MeshFactory* factory, SCXMeshGroup* group, VertexIndexMap** map) {
    if (materials_ == 0) return ResultNotDefined;
    faces_ = std::min(mesh_->GetFaceCount(), layout_.faceCount);
    if (!firstCandidate_.Allocate(layout_.positionCount, kNone) || !cornerCandidate_.Allocate(3 * uint64_t(faces_)) ||
        !vertexCounts_.AllocateZeroed(materials_) || !faceCounts_.AllocateZeroed(materials_))
        return ResultOutOfMemory;
    ResultCode result = CollectCorners();
    if (Succeeded(result)) result = AllocateMeshes(factory, group);
    if (Succeeded(result)) result = WriteMeshes(group);
    if (Succeeded(result) && map) result = BuildMap(map);
    return result;
}

}  // namespace scx
