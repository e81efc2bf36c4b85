/*
 * Carries meshes between author mesh groups and the flat IMESH record, and turns the
 * multiresolution author's update records into an author update-record group. Both mesh directions
 * work on mesh 0 alone and at most one texture layer, and each sets its counts before allocating,
 * then fills elements by index. The two update conversions share one copy loop and differ only in
 * a callback that runs before each non-empty run of face updates is read. A failure returns at
 * once and leaves the partly built output with the caller.
 */
#include "scx/authoring/imesh.h"

#include "scx/authoring/prm_author.h"


namespace scx {
namespace {

// A new component of class T answering `Interface`.
template <typename T, typename Interface>
ResultCode CreateNew(Interface** out) {
    return CreateComponentInstance<T>(&Interface::kIid, reinterpret_cast<void**>(out));
}

bool HasTexCoordLayer(AuthorMeshInterface* mesh) { return mesh->GetTexCoordLayerCount() != 0; }

// Corner and kind of a face update code.
uint8_t CornerOfCode(int32_t code) {
    // Codes run in threes, one per corner: 4, 5 and 6 give corners 0, 1 and 2. The default takes
    // 3, 6, 9 and 12, and also any code outside 1 to 12, for which KindOfCode answers kNone.
    switch (code) {
        case 1: case 4: case 7: case 10: return 0;
        case 2: case 5: case 8: case 11: return 1;
        default: return 2;
    }
}

int8_t KindOfCode(int32_t code) {
    if (code >= 1 && code <= 3) return face_update_kind::kPosition;
    if (code >= 4 && code <= 6) return face_update_kind::kNormal;
    // Two groups of three share this kind, so codes 8 and 11 both come out as texture coordinate,
    // corner 1.
    if (code >= 7 && code <= 12) return face_update_kind::kTexCoord;
    return face_update_kind::kNone;
}

}  // namespace

ResultCode AuthorMeshToIMESH(AuthorMeshGroupInterface* group, IMESH** out) {
    if (!group || !out) return ResultInvalidPointer;
    *out = nullptr;
    HeldAuthorMesh mesh(group, 0);
    if (!mesh) return ResultNotDefined;
    IMESH* imesh = IMESH::New();
    if (!imesh) return ResultOutOfMemory;
    *out = imesh;
    const bool textured = HasTexCoordLayer(mesh.Get());
    // The counts and flags must be in place before AllocateArrays, which sizes the arrays from
    // them; the loops below then run to the same counts.
    imesh->vertexCount = mesh->GetPositionCount();
    imesh->normalCount = mesh->GetNormalCount();
    imesh->faceCount = mesh->GetFaceCount();
    imesh->texCoordCount = textured ? mesh->GetTexCoordCount(0) : 0;
    imesh->flags = imesh_flag::kFaceAttributes;
    imesh->materialCount = mesh->CountMaterials();
    if (Failed(IMESH::AllocateArrays(imesh, true))) return ResultOutOfMemory;

    for (uint32_t v = 0; v < imesh->vertexCount; ++v) imesh->positions[v] = *mesh->GetPosition(v);
    for (uint32_t n = 0; n < imesh->normalCount; ++n) imesh->normals[n] = *mesh->GetNormal(n);
    for (uint32_t t = 0; t < imesh->texCoordCount; ++t) {
        imesh->texCoords[2 * t] = mesh->GetTexCoord(t, 0)[0];
        imesh->texCoords[2 * t + 1] = mesh->GetTexCoord(t, 0)[1];
    }
    for (uint32_t f = 0; f < imesh->faceCount; ++f) {
        AuthorFace face;
        const ResultCode result = mesh->GetFace(f, &face);
        if (Failed(result)) return result;
        IMESHFaceAttributes& attributes = imesh->faceAttributes[f];
        attributes = {face.Material(), 0, {}, {}};
        for (uint32_t c = 0; c < 3; ++c) {
            imesh->faces[3 * f + c] = face.Position(c);
            // The test is on the coordinate count, not the layer, so a layer with no coordinates
            // also gets the marker and face.TexCoord is not called. Missing normals have no such
            // marker and become index 0.
            attributes.texCoords[c] = imesh->texCoordCount ? face.TexCoord(0, c) : kIMESHNoTexCoord;
            attributes.normals[c] = imesh->normalCount ? face.Normal(c) : 0;
        }
    }
    return ResultOk;
}

ResultCode IMESHToAuthorMesh(const IMESH* imesh, AuthorMeshGroupInterface** out, bool withWeights) {
    if (!imesh || !out) return ResultInvalidPointer;
    *out = nullptr;
    ResultCode result = CreateNew<CSCXAuthorMeshGroup>(out);
    if (Failed(result)) return result;
    if (Failed(result = (*out)->Allocate(1))) return result;
    AuthorMeshInterface* mesh = nullptr;
    if (Failed(result = CreateNew<CSCXAuthorMesh>(&mesh))) return result;
    (*out)->SetMesh(0, mesh);
    // This drops the reference from creation. The pointer stays in use below on the strength of
    // the group's hold, so it must not be released again or used after the group is gone.
    mesh->Release();

    AuthorMeshLayout layout;
    layout.positionCount = imesh->vertexCount;
    layout.faceCount = imesh->faceCount;
    layout.normalCount = imesh->normalCount;
    // An IMESH has a single coordinate array, so the mesh gets one layer or none; the fill loops
    // below touch layer 0 only when this count is non-zero.
    layout.texCoordLayerCount = imesh->texCoordCount ? 1 : 0;
    layout.texCoordCounts[0] = imesh->texCoordCount;
    layout.hasWeights = withWeights ? 1 : 0;
    if (Failed(result = mesh->Allocate(&layout))) return result;

    for (uint32_t v = 0; v < imesh->vertexCount; ++v) *mesh->GetPosition(v) = imesh->positions[v];
    for (uint32_t n = 0; n < imesh->normalCount; ++n) *mesh->GetNormal(n) = imesh->normals[n];
    for (uint32_t t = 0; t < imesh->texCoordCount; ++t) {
        mesh->GetTexCoord(t, 0)[0] = imesh->texCoords[2 * t];
        mesh->GetTexCoord(t, 0)[1] = imesh->texCoords[2 * t + 1];
    }
    const bool hasAttributes = imesh->faceAttributes != nullptr;
    for (uint32_t f = 0; f < imesh->faceCount; ++f) {
        AuthorFace face;
        if (Failed(result = mesh->GetFace(f, &face))) return result;
        for (uint32_t c = 0; c < 3; ++c) {
            face.Position(c) = imesh->faces[3 * f + c];
            // Normal and texture indices are written only when the layout above made room for
            // them. Without face attributes every corner refers to element 0 and every face to
            // material 0.
            if (imesh->normalCount) face.Normal(c) = hasAttributes ? imesh->faceAttributes[f].normals[c] : 0;
            if (imesh->texCoordCount) face.TexCoord(0, c) = hasAttributes ? imesh->faceAttributes[f].texCoords[c] : 0;
        }
        face.Material() = hasAttributes ? imesh->faceAttributes[f].material : 0;
    }
    return ResultOk;
}

namespace {

// The records copied in order; `copying` is told of each run of face updates before it is copied.
template <typename Copying>
ResultCode CopyUpdateRecords(const PRMUpdateSet* updates, AuthorUpdateRecordGroupInterface** out, Copying copying) {
    if (!updates || !out) return ResultInvalidPointer;
    *out = nullptr;
    if (updates->recordCount && !updates->records) return ResultInvalidPointer;
    ResultCode result = CreateNew<CSCXAuthorUpdateRecordGroup>(out);
    if (Failed(result)) return result;
    auto* group = static_cast<CSCXAuthorUpdateRecordGroup*>(*out);
    // Summed in 64 bits so that the limit test sees the true total: two records of 3,000,000,000
    // updates make 6,000,000,000 and are refused, where a 32-bit sum would have wrapped to
    // 1,705,032,704 and passed.
    uint64_t faceUpdates = 0;
    for (uint32_t i = 0; i < updates->recordCount; ++i) faceUpdates += updates->records[i].faceUpdateCount;
    if (faceUpdates > UINT32_MAX) return ResultOutOfMemory;
    if (Failed(result = group->AllocateForCopy(updates->recordCount, uint32_t(faceUpdates)))) return result;

    for (uint32_t i = 0; i < updates->recordCount; ++i) {
        LoadFaceUpdatesAhead(updates->records, updates->recordCount, i);
        const PRMUpdateRecord& source = updates->records[i];
        UpdateRecord* record = group->GetUpdate(i);
        record->faceUpdateCount = source.faceUpdateCount;
        record->facesAdded = source.facesAdded;
        record->normalsAdded = source.normalsAdded;
        record->texCoordsAdded = source.texCoordsAdded;
        // An empty record keeps its place in the group, so indices still match the source. Its
        // update pointer may be null; a null pointer with a non-zero count is an error.
        if (source.faceUpdateCount == 0) continue;
        if (!source.faceUpdates) return ResultInvalidPointer;
        if (Failed(result = group->AssignFaceUpdates(i))) return result;
        // Called after the checks and before the first read of this run, so a callback may discard
        // earlier runs but must leave this one readable.
        copying(source.faceUpdates);
        for (uint32_t k = 0; k < source.faceUpdateCount; ++k) {
            const PRMFaceUpdate& update = source.faceUpdates[k];
            record->faceUpdates[k] = {update.face, CornerOfCode(update.code), 0, KindOfCode(update.code),
                                      update.lowerValue, update.higherValue};
        }
    }
    return ResultOk;
}

}  // namespace

ResultCode PRMUpdatesToAuthorRecords(const PRMUpdateSet* updates, AuthorUpdateRecordGroupInterface** out) {
    return CopyUpdateRecords(updates, out, [](const PRMFaceUpdate*) {});
}

ResultCode PRMResultToAuthorRecords(PRMAuthorInterface* author, PRMResult* result,
                                    AuthorUpdateRecordGroupInterface** out) {
    if (!author || !result) return ResultInvalidPointer;
    // A null updateSet is refused inside CopyUpdateRecords. The run about to be copied is passed
    // as the bound, so only runs ahead of it are given back; after a failure midway, those already
    // passed are gone from the result.
    return CopyUpdateRecords(result->updateSet, out, [&](const PRMFaceUpdate* updates) {
        author->ReleaseFaceUpdatesBefore(result, updates);
    });
}

}  // namespace scx
