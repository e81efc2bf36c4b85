#pragma once
// CSCXMeshCompiler: turns an author mesh into render meshes, one SCXMesh per material, in which
// every vertex carries its position, normal and texture coordinates together. The progressive
// compile also turns the author update records into the render meshes' resolution steps.

#include <cstdint>

#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/author_update_records.h"
#include "scx/foundation/component.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {

// A face's material id is not below the number of render meshes.
inline constexpr ResultCode ResultMaterialOutOfRange = MakeResult(0x81070001u);
// A corner without an index in a texture layer the render mesh carries.
inline constexpr ResultCode ResultMissingTexCoord = MakeResult(0x81070002u);

class MeshCompilerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("B805E012-96A0-41AE-948D-631D03734AF9");

    // Single resolution: mesh 0 of `meshes` into `materials` render meshes. `attributes` (may be
    // null) asks for colour bits and texture layers; `map` (may be null) receives the vertex map.
    virtual ResultCode Compile(AuthorMeshGroupInterface* meshes, MeshFactory* factory, SCXMeshGroup** out,
                               uint32_t materials, const uint32_t* attributes, VertexIndexMap** map) = 0;
    // Mesh 0 with its update records into render meshes and their steps in `set` (allocated by the
    // caller, empty). The new group is handed out even when a later step fails.
    virtual ResultCode CompileProgressive(float creaseAngle, uint32_t reserved, AuthorMeshGroupInterface* meshes,
                                          AuthorUpdateRecordGroupInterface* updates, MeshFactory* factory,
                                          SCXMeshGroup** out, RenderUpdateSet* set, VertexIndexMap** map) = 0;

protected:
    ~MeshCompilerInterface() = default;
};

class CSCXMeshCompiler final : public Component<CSCXMeshCompiler, MeshCompilerInterface> {
public:
    ResultCode Compile(AuthorMeshGroupInterface* meshes, MeshFactory* factory, SCXMeshGroup** out, uint32_t materials,
                       const uint32_t* attributes, VertexIndexMap** map) override;
    ResultCode CompileProgressive(float creaseAngle, uint32_t reserved, AuthorMeshGroupInterface* meshes,
                                  AuthorUpdateRecordGroupInterface* updates, MeshFactory* factory, SCXMeshGroup** out,
                                  RenderUpdateSet* set, VertexIndexMap** map) override;
};

ResultCode CreateMeshCompiler(const ComponentGuid* interfaceId, void** out);

// A vertex map of the compilers, empty; null when memory is short. Released with DeleteVertexIndexMap.
VertexIndexMap* NewVertexIndexMap();
void DeleteVertexIndexMap(VertexIndexMap* map);

}  // namespace scx
