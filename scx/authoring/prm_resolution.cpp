#include "scx/authoring/prm_resolution.h"

namespace scx {
namespace {

void ApplyRecord(const PRMUpdateRecord& record, IMESH* mesh, bool forwards) {
    for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
        const PRMFaceUpdate& update = record.faceUpdates[u];
        const uint32_t value = uint32_t(forwards ? update.higherValue : update.lowerValue);
        const uint32_t face = uint32_t(update.face);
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

}  // namespace

void SetMeshResolution(const PRMUpdateSet* set, IMESH* mesh, uint32_t vertexCount) {
    while (mesh->vertexCount < vertexCount && mesh->vertexCount < set->recordCount)
        ApplyRecord(set->records[mesh->vertexCount], mesh, true);
    while (mesh->vertexCount > vertexCount && mesh->vertexCount <= set->recordCount)
        ApplyRecord(set->records[mesh->vertexCount - 1], mesh, false);
}

bool SameTexCoord(const IMESH& mesh, uint32_t a, uint32_t b) {
    if (a >= mesh.texCoordCount || b >= mesh.texCoordCount) return a == b;
    const float* x = &mesh.texCoords[2 * a];
    const float* y = &mesh.texCoords[2 * b];
    return !(x[0] < y[0]) && !(x[0] > y[0]) && !(x[1] < y[1]) && !(x[1] > y[1]);
}

}  // namespace scx
