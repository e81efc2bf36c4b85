/*
 * Numbers the vertices of all meshes in one run and copies their positions and normals. Read calls
 * Layout first, since the bases it sets size and index the copies.
 */
#include "scx/animation/skin_vertices.h"

namespace scx {

ResultCode SkinVertices::Layout(SkinMeshAdapter& adapter) {
    bases_.Clear();
    uint64_t total = 0;
    for (uint32_t m = 0; m < adapter.MeshCount(); ++m) {
        // Meshes of 4 and 3 vertices give bases 0, 4 and a closing 7; one that cannot be selected
        // repeats its base.
        const ResultCode pushed = bases_.PushBack(uint32_t(total));
        if (Failed(pushed)) return pushed;
        total += adapter.SelectMesh(m) ? adapter.AllocatedVertexCount() : 0;
        // Keeps every number within int32_t range too.
        if (total > UINT32_MAX / 2) return ResultOutOfMemory;
    }
    return bases_.PushBack(uint32_t(total));
}

ResultCode SkinVertices::Read(SkinMeshAdapter& adapter) {
    ResultCode result = Layout(adapter);
    if (Succeeded(result)) result = positions_.Resize(Total());
    if (Succeeded(result)) result = normals_.Resize(Total());
    if (Failed(result)) return result;
    for (uint32_t m = 0; m < MeshCount(); ++m) {
        if (Count(m) == 0 || !adapter.SelectMesh(m)) continue;
        for (uint32_t v = 0; v < Count(m); ++v) {
            positions_[bases_[m] + v] = adapter.PositionOf(v);
            normals_[bases_[m] + v] = adapter.NormalOf(v);
        }
    }
    return ResultOk;
}

}  // namespace scx
