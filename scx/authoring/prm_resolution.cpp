/*
 * Moves a mesh between resolutions by replaying update records in place, one vertex at a time, and
 * compares texture coordinates by value. SetMeshResolution picks each record from the mesh's own
 * vertex count, loads later records ahead and has ApplyRecord write the corner indices and adjust
 * the counts. No array is resized on the way, so the mesh must already have room for the highest
 * resolution asked of it.
 */
#include "scx/authoring/prm_resolution.h"

namespace scx {
namespace {

void ApplyRecord(const PRMUpdateRecord& record, IMESH* mesh, bool forwards) {
    for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
        const PRMFaceUpdate& update = record.faceUpdates[u];
        const uint32_t value = uint32_t(forwards ? update.higherValue : update.lowerValue);
        const uint32_t face = uint32_t(update.face);
        // Codes come in groups of three, one per corner: on face 10, code 2 writes faces[31] and
        // code 5 writes normals[1] of that face's attributes.
        if (update.code >= 1 && update.code <= 3)
            mesh->faces[3 * face + uint32_t(update.code - 1)] = value;
        else if (update.code >= 4 && update.code <= 6)
            mesh->faceAttributes[face].normals[update.code - 4] = value;
        else if (update.code >= 7 && update.code <= 9)
            mesh->faceAttributes[face].texCoords[update.code - 7] = value;
    }
    if (forwards) {
        mesh->faceCount += record.facesAdded;
        mesh->normalCount += record.normalsAdded;
        mesh->texCoordCount += record.texCoordsAdded;
        ++mesh->vertexCount;
    } else {
        mesh->faceCount -= record.facesAdded;
        mesh->normalCount -= record.normalsAdded;
        mesh->texCoordCount -= record.texCoordsAdded;
        --mesh->vertexCount;
    }
}

// Loads ahead what applying the records after `record` (in the direction `step`, 1 or -1) will
// touch: the face updates of a far record, and the faces and attributes a nearer one changes.
void LoadAhead(const PRMUpdateSet& set, const IMESH& mesh, uint32_t record, int32_t step) {
    // Going down, a step below record 0 wraps to a huge unsigned number, which the bounds test
    // rejects: eight back from record 3 gives 4294967291.
    const uint32_t far = record + uint32_t(step * int32_t(kPRMLoadAheadRecords));
    if (far < set.recordCount) LoadFaceUpdates(set.records[far]);
    const uint32_t near = record + uint32_t(step * int32_t(kPRMLoadAheadRecords / 2));
    if (near >= set.recordCount) return;
    const PRMUpdateRecord& ahead = set.records[near];
    for (uint32_t u = 0; u < ahead.faceUpdateCount; ++u) {
        const PRMFaceUpdate& update = ahead.faceUpdates[u];
        const uint32_t face = uint32_t(update.face);
        if (update.code >= 1 && update.code <= 3) PrefetchLine(&mesh.faces[3 * std::size_t(face)]);
        else if (update.code >= 4 && update.code <= 9) PrefetchLine(&mesh.faceAttributes[face]);
    }
}

}  // namespace

void SetMeshResolution(const PRMUpdateSet* set, IMESH* mesh, uint32_t vertexCount) {
    while (mesh->vertexCount < vertexCount && mesh->vertexCount < set->recordCount) {
        LoadAhead(*set, *mesh, mesh->vertexCount, 1);
        ApplyRecord(set->records[mesh->vertexCount], mesh, true);
    }
    // A mesh of v vertices undoes record v - 1, the one that added its last vertex. Above the
    // record count no such record exists, so the loop leaves the mesh as it is.
    while (mesh->vertexCount > vertexCount && mesh->vertexCount <= set->recordCount) {
        LoadAhead(*set, *mesh, mesh->vertexCount - 1, -1);
        ApplyRecord(set->records[mesh->vertexCount - 1], mesh, false);
    }
}

bool SameTexCoord(const IMESH& mesh, uint32_t a, uint32_t b) {
    if (a >= mesh.texCoordCount || b >= mesh.texCoordCount) return a == b;
    const float* x = &mesh.texCoords[2 * a];
    const float* y = &mesh.texCoords[2 * b];
    return !(x[0] < y[0]) && !(x[0] > y[0]) && !(x[1] < y[1]) && !(x[1] > y[1]);
}

}  // namespace scx
