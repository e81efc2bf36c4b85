/*
 * Entry points of the mesh compiler: they check arguments, clear the outputs, take mesh 0 of the
 * group and hand the work to SingleCompile or ProgressiveCompile. The render mesh group stays with
 * the caller even when the compile fails, while the vertex map is destroyed and its pointer
 * nulled.
 */
#include "scx/authoring/mesh_compiler.h"

#include <new>

#include "scx/authoring/progressive_compile.h"
#include "scx/authoring/single_compile.h"

namespace scx {

VertexIndexMap* NewVertexIndexMap() {
    // The map is constructed in a block from MemAlloc, so a plain delete would not match;
    // DeleteVertexIndexMap runs the destructor and then MemFree.
    void* block = MemAlloc(sizeof(VertexIndexMap));
    return block ? new (block) VertexIndexMap() : nullptr;
}

void DeleteVertexIndexMap(VertexIndexMap* map) {
    if (!map) return;
    map->~VertexIndexMap();
    MemFree(map);
}

namespace {

// Hands out the compile's vertex map only on success.
ResultCode KeepMapOnSuccess(ResultCode result, VertexIndexMap** map) {
    // `map` is null when the caller wants no map. *map may still be null if the compile failed
    // before making one, which DeleteVertexIndexMap accepts.
    if (Failed(result) && map) {
        DeleteVertexIndexMap(*map);
        *map = nullptr;
    }
    return result;
}

}  // namespace

ResultCode CSCXMeshCompiler::Compile(AuthorMeshGroupInterface* meshes, MeshFactory* factory, SCXMeshGroup** out,
                                     uint32_t materials, const uint32_t* attributes, VertexIndexMap** map) {
    if (!meshes || !factory || !out) return ResultInvalidPointer;
    *out = nullptr;
    // Cleared before anything can fail, so KeepMapOnSuccess never deletes a stale pointer left by
    // the caller.
    if (map) *map = nullptr;
    HeldAuthorMesh mesh(meshes, 0);
    if (!mesh) return ResultNotDefined;
    *out = new SCXMeshGroup();
    if (!*out) return ResultOutOfMemory;
    // `mesh` is declared before `compile` and so outlives it.
    SingleCompile compile(mesh.Get(), materials, attributes);
    return KeepMapOnSuccess(compile.Run(factory, *out, map), map);
}

ResultCode CSCXMeshCompiler::CompileProgressive(float creaseAngle, uint32_t, AuthorMeshGroupInterface* meshes,
                                                AuthorUpdateRecordGroupInterface* updates, MeshFactory* factory,
                                                SCXMeshGroup** out, RenderUpdateSet* set, VertexIndexMap** map) {
    if (!meshes || !updates || !factory || !out || !set) return ResultInvalidPointer;
    *out = nullptr;
    if (map) *map = nullptr;
    HeldAuthorMesh mesh(meshes, 0);
    if (!mesh) return ResultNotDefined;
    *out = new SCXMeshGroup();
    if (!*out) return ResultOutOfMemory;
    // Unlike the single compile, this also takes the whole group and the update records. On
    // failure `set` is not reset here, so the caller must not assume it is still empty.
    ProgressiveCompile compile(mesh.Get(), meshes, updates, creaseAngle);
    return KeepMapOnSuccess(compile.Run(factory, *out, set, map), map);
}

ResultCode CreateMeshCompiler(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXMeshCompiler>(interfaceId, out);
}

}  // namespace scx
