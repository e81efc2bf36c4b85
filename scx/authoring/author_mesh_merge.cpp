/*
 * Prepares a group of author meshes for compilation. ValidateAuthorMeshes comes first, since the
 * other two functions use every slot without a null check and the merge assumes triangles.
 * MergeAuthorMeshes then sums the current counts, allocates one target mesh and appends each
 * source at running offsets, noting in the map where every vertex went. CollectLockedVertices
 * reads the flags from the source meshes, as the merged one carries none, and uses that map to
 * renumber them.
 */
#include "scx/authoring/author_mesh_merge.h"

namespace scx {
namespace {

bool LayoutAccepted(const AuthorMeshLayout& layout) {
    return layout.cornersPerFace == 3 && layout.positionCount && layout.faceCount && layout.normalCount &&
           layout.colorLayerCount == 0 && layout.texCoordLayerCount <= 1 && layout.cornerDataCount == 0 &&
           layout.faceDataCount == 0;
}

// Compares with the current counts, not the allocated ones, because the merge copies just the
// elements in use. An index beyond them would, once offset, land among the next mesh's elements.
bool IndicesInRange(AuthorMeshInterface* mesh) {
    const bool textured = mesh->GetTexCoordLayerCount() != 0;
    for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f) {
        AuthorFace face;
        if (Failed(mesh->GetFace(f, &face))) return false;
        for (uint32_t c = 0; c < 3; ++c) {
            if (face.Position(c) >= mesh->GetPositionCount() || face.Normal(c) >= mesh->GetNormalCount()) return false;
            if (textured && face.TexCoord(0, c) >= mesh->GetTexCoordCount(0)) return false;
        }
    }
    return true;
}

}  // namespace

ResultCode ValidateAuthorMeshes(AuthorMeshGroupInterface* meshes) {
    if (meshes->GetMeshCount() == 0) return ResultUnsupported;
    for (uint32_t m = 0; m < meshes->GetMeshCount(); ++m) {
        HeldAuthorMesh mesh(meshes, m);
        if (!mesh) return ResultUnsupported;
        AuthorMeshLayout layout;
        mesh->GetLayout(&layout);
        if (!LayoutAccepted(layout) || !IndicesInRange(mesh.Get())) return ResultUnsupported;
    }
    return ResultOk;
}

ResultCode MergeAuthorMeshes(AuthorMeshGroupInterface* meshes, AuthorMeshGroupInterface** merged, AuthorVertexMap* map) {
    const uint32_t count = meshes->GetMeshCount();
    ResultCode result = map->Allocate(count);
    AuthorMeshLayout layout;
    for (uint32_t m = 0; m < count && Succeeded(result); ++m) {
        HeldAuthorMesh mesh(meshes, m);
        result = AuthorVertexMap::SizeMesh(&map->entries[m], mesh->GetPositionCount());
        layout.positionCount += mesh->GetPositionCount();
        layout.faceCount += mesh->GetFaceCount();
        layout.normalCount += mesh->GetNormalCount();
        // One textured mesh is enough to give the merged mesh a texture layer; the others add
        // nothing to its coordinate count.
        if (mesh->GetTexCoordLayerCount() > layout.texCoordLayerCount) layout.texCoordLayerCount = mesh->GetTexCoordLayerCount();
        if (mesh->GetTexCoordLayerCount()) layout.texCoordCounts[0] += mesh->GetTexCoordCount(0);
    }
    if (Failed(result)) return result;

    AuthorMeshGroupInterface* group = nullptr;
    AuthorMeshInterface* target = nullptr;
    result = CreateComponentInstance<CSCXAuthorMeshGroup>(&AuthorMeshGroupInterface::kIid, reinterpret_cast<void**>(&group));
    if (Succeeded(result)) result = group->Allocate(1);
    if (Succeeded(result))
        result = CreateComponentInstance<CSCXAuthorMesh>(&AuthorMeshInterface::kIid, reinterpret_cast<void**>(&target));
    if (Succeeded(result)) {
        // The group takes its own reference here, so releasing target at the end leaves the mesh
        // alive in the group, and on failure releasing both lets go of everything made so far.
        group->SetMesh(0, target);
        result = target->Allocate(&layout);
    }
    uint32_t positions = 0, normals = 0, texCoords = 0, faces = 0;
    for (uint32_t m = 0; m < count && Succeeded(result); ++m) {
        HeldAuthorMesh mesh(meshes, m);
        const bool textured = mesh->GetTexCoordLayerCount() != 0;
        for (uint32_t f = 0; f < mesh->GetFaceCount() && Succeeded(result); ++f, ++faces) {
            AuthorFace from, to;
            result = mesh->GetFace(f, &from);
            if (Succeeded(result)) result = target->GetFace(faces, &to);
            if (Failed(result)) break;
            for (uint32_t c = 0; c < 3; ++c) {
                // The offsets are the totals of the meshes already copied: after a first mesh of 4
                // positions, position 2 of the second becomes 6.
                to.Position(c) = from.Position(c) + positions;
                to.Normal(c) = from.Normal(c) + normals;
                // A face from an untextured mesh still has texture indices in the merged record;
                // they are set to 0, which is within the merged coordinates.
                if (layout.texCoordLayerCount) to.TexCoord(0, c) = textured ? from.TexCoord(0, c) + texCoords : 0;
            }
            // Material ids are not offset, so the same id in two meshes becomes one material in
            // the merged mesh.
            to.Material() = from.Material();
        }
        for (uint32_t v = 0; v < mesh->GetPositionCount() && Succeeded(result); ++v) {
            *target->GetPosition(positions + v) = *mesh->GetPosition(v);
            result = map->AppendPair(m, v, 0, positions + v);
        }
        for (uint32_t n = 0; n < mesh->GetNormalCount(); ++n) *target->GetNormal(normals + n) = *mesh->GetNormal(n);
        const uint32_t layerCount = textured ? mesh->GetTexCoordCount(0) : 0;
        for (uint32_t t = 0; t < layerCount; ++t) {
            target->GetTexCoord(texCoords + t, 0)[0] = mesh->GetTexCoord(t, 0)[0];
            target->GetTexCoord(texCoords + t, 0)[1] = mesh->GetTexCoord(t, 0)[1];
        }
        positions += mesh->GetPositionCount();
        normals += mesh->GetNormalCount();
        texCoords += layerCount;
    }
    ReleaseAndClear(target);
    // The caller's merged pointer is written on success alone; a failure leaves it untouched,
    // though the map may be partly filled.
    if (Failed(result)) {
        ReleaseAndClear(group);
        return result;
    }
    *merged = group;
    return ResultOk;
}

ResultCode CollectLockedVertices(AuthorMeshGroupInterface* meshes, const AuthorVertexMap* mergeMap,
                                 HostArray<int32_t>* out) {
    out->Free();
    // Only the positions in use are compiled: a flag on a vertex beyond them locks nothing.
    const auto forEachFlagged = [meshes](auto visit) {
        for (uint32_t m = 0; m < meshes->GetMeshCount(); ++m) {
            HeldAuthorMesh mesh(meshes, m);
            AuthorMeshLayout layout;
            mesh->GetLayout(&layout);
            if (!layout.hasVertexFlags) continue;
            for (uint32_t v = 0; v < mesh->GetPositionCount(); ++v)
                if (mesh->GetVertexFlag(v)) visit(m, v);
        }
    };
    uint32_t total = 0;
    // The first walk counts and the second fills. Both go through the same lambda, so they visit
    // the same vertices and the list fits exactly.
    forEachFlagged([&total](uint32_t, uint32_t) { ++total; });
    if (total == 0) return ResultOk;
    if (!out->Allocate(total)) return ResultOutOfMemory;
    uint32_t listed = 0;
    forEachFlagged([&](uint32_t m, uint32_t v) {
        // With a map, flagged vertex 2 of a mesh merged after 4 positions is listed as 6. Without
        // one it stays 2, and since the list holds no mesh number, such entries are unambiguous
        // only for a group of one.
        const AuthorVertexPairList* merged = mergeMap ? mergeMap->Find(m, v) : nullptr;
        (*out)[listed++] = int32_t(merged && merged->count ? merged->pairs[0].vertex : v);
    });
    return ResultOk;
}

}  // namespace scx
