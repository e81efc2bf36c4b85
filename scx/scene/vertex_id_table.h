#pragma once
// VertexIdTable: one id per render vertex of a mesh group; render vertices with equal ids are the
// same point of the surface. Built from a vertex index map or by welding equal positions.

#include <cstdint>

#include "scx/foundation/prefetch.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {

class VertexIdTable {
public:
    // Every render vertex of every map entry's pairs gets the entry's id base plus its author
    // vertex; the bases follow one another by the entries' vertex counts. A render vertex that no
    // pair names is a point of its own, with an id after those of the map; pairs naming a mesh or
    // vertex outside the group are ignored. ResultOutOfMemory, or ResultOutOfRange when the ids
    // would not fit in 32 bits.
    ResultCode BuildFromVertexMap(const SCXMeshGroup& group, const VertexIndexMap& map);
    // Render vertices at equal positions (every coordinate differing by less than twice the
    // smallest normal float) share an id; ids follow a grid of about one cell per vertex, cell by
    // cell. Vertices of a mesh without positions are points of their own. ResultOutOfMemory.
    ResultCode BuildByPosition(const SCXMeshGroup& group);
    void Free();

    uint32_t MeshCount() const { return meshCount_; }
    uint32_t IdCount() const { return idCount_; }
    // The id of a render vertex; false for a vertex outside the vertices in use of the group.
    bool Find(uint32_t mesh, uint32_t vertex, uint32_t* id) const {
        if (mesh >= meshCount_ || vertex >= firstVertex_[mesh + 1] - firstVertex_[mesh]) return false;
        *id = ids_[firstVertex_[mesh] + vertex];
        return true;
    }
    // A cache hint for a later Find of the vertex.
    void Prefetch(uint32_t mesh, uint32_t vertex) const {
        if (mesh < meshCount_ && vertex < firstVertex_[mesh + 1] - firstVertex_[mesh])
            PrefetchLine(&ids_[firstVertex_[mesh] + vertex]);
    }

private:
    static constexpr uint32_t kNoId = UINT32_MAX;

    // Offsets of every mesh's vertices in use and an id array for all of them, set to kNoId.
    ResultCode AllocateIds(const SCXMeshGroup& group);
    uint32_t VertexTotal() const { return firstVertex_[meshCount_]; }

    uint32_t meshCount_ = 0;
    HostArray<uint32_t> firstVertex_;  // meshCount + 1 offsets into ids_
    HostArray<uint32_t> ids_;
    uint32_t idCount_ = 0;
};

}  // namespace scx
