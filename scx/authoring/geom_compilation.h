#pragma once
// One run of the geometry compiler: everything made on the way from the author meshes to the model
// resource, released when the run ends whatever its outcome.

#include <cstdint>

#include "scx/authoring/author_update_records.h"
#include "scx/authoring/author_vertex_map.h"
#include "scx/authoring/geom_compiler.h"
#include "scx/authoring/imesh.h"
#include "scx/authoring/ring_recording.h"
#include "scx/authoring/vertex_resolver.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/host_array.h"

namespace scx {

class GeometryCompilation {
public:
    GeometryCompilation(SceneGraphInterface* sceneGraph, MeshFactory* factory, MeshCompilerInterface* meshCompiler,
                        PRMAuthorInterface* prmAuthor)
        : sceneGraph_(sceneGraph), factory_(factory), meshCompiler_(meshCompiler), prmAuthor_(prmAuthor) {}
    GeometryCompilation(const GeometryCompilation&) = delete;
    GeometryCompilation& operator=(const GeometryCompilation&) = delete;
    ~GeometryCompilation();

    // Takes over a reference to the meshes Run is given, released once Run has read them.
    void TakeMeshes(AuthorMeshGroupInterface* meshes) { heldMeshes_ = meshes; }

    // Steps after validation; on success *out holds the model resource with one reference. With
    // bones the model gets a skeleton modifier.
    ResultCode Run(AuthorMeshGroupInterface* meshes, const PRMParams& params, const CompileOptions& options,
                   AuthorBonesInterface* bones, ModelResourceInterface** out);

private:
    ResultCode Contract(const PRMParams& callerParams);
    // For every input vertex the contraction kept, its output number.
    ResultCode BuildMultiresolutionMap(uint32_t inputVertices);
    // The render meshes, and beside their compile the rings of their neighbour data when asked for.
    ResultCode CompileRenderMeshes(const CompileOptions& options);
    ResultCode Resolve(AuthorMeshGroupInterface* meshes);
    // The adjacency, and its controller where it was recorded beside the compile.
    ResultCode BuildNeighbourData();
    // Both read the render meshes and change nothing in them, so a large model builds them side
    // by side; the first failure of the two. Without bones only the neighbour data is built.
    ResultCode ResolveWithNeighbourData(AuthorMeshGroupInterface* meshes, bool neighbours);
    ResultCode BuildModelResource(ModelResourceInterface** out);
    ResultCode CreateDefaultStyle(ModelDataInterface* data, uint32_t meshCount);

    SceneGraphInterface* sceneGraph_;
    MeshFactory* factory_;
    MeshCompilerInterface* meshCompiler_;
    PRMAuthorInterface* prmAuthor_;

    AuthorMeshGroupInterface* heldMeshes_ = nullptr;
    AuthorMeshGroupInterface* merged_ = nullptr;
    AuthorVertexMap maps_[3];  // merge, multiresolution, render
    bool mergedMeshes_ = false;
    // The resolver, and the maps it chains, answer the author sources of each render vertex, which
    // only a skeleton's weights ask for: a model without bones makes neither.
    bool resolvesVertices_ = false;
    HostArray<int32_t> lockedVertices_;
    IMESH* imesh_ = nullptr;
    PRMResult* prmResult_ = nullptr;
    AuthorMeshGroupInterface* converted_ = nullptr;
    AuthorUpdateRecordGroupInterface* updates_ = nullptr;
    RingRecording rings_;
    SCXMeshGroup* renderGroup_ = nullptr;
    RenderUpdateSet* renderSteps_ = nullptr;
    VertexIndexMap* renderMap_ = nullptr;
    AuthorVertexResolverInterface* resolver_ = nullptr;
    ResolutionController* controller_ = nullptr;
    AdjacencyResolutionController* adjacencyController_ = nullptr;
};

}  // namespace scx
