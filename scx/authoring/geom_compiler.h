#pragma once
// CSCXAuthorGeomCompiler: turns the author meshes of one host object into a model resource — the
// meshes are validated and merged, contracted by the multiresolution author, compiled into render
// meshes with their resolution steps, resolved vertex by vertex, given face adjacency, resolution
// controllers and a default style.

#include <atomic>
#include <cstdint>

#include "scx/authoring/author_bones.h"
#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/mesh_compiler.h"
#include "scx/authoring/prm_author.h"
#include "scx/foundation/component.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/model_resource.h"

namespace scx {

// What Compile answers for meshes none of whose faces is kept: every one is degenerate.
inline constexpr ResultCode kResultNoFaceKept = ResultCannotFind;

struct CompileOptions {
    uint32_t buildNeighbourData = 1;  // non-zero: face adjacency and its resolution controller
    float renderCreaseAngle = 135.0f;  // degrees; render vertices split where normals differ more
};

class AuthorGeomCompilerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("F696631C-0D6F-4B66-A5E3-8CABC7FBBA6A");

    virtual ResultCode Initialize(SceneGraphInterface* sceneGraph) = 0;
    // The compiler owns the factory from now on.
    virtual ResultCode SetMeshFactory(MeshFactory* factory) = 0;
    // params null: the compiler's defaults; options null: CompileOptions' defaults; bones may be
    // null. On success *out holds the new model resource with a reference for the caller.
    virtual ResultCode Compile(AuthorMeshGroupInterface* meshes, const PRMParams* params, const CompileOptions* options,
                               AuthorBonesInterface* bones, ModelResourceInterface** out) = 0;
    virtual ResultCode CompileWithDefaults(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                           AuthorBonesInterface* bones, ModelResourceInterface** out) = 0;
    virtual ResultCode Abort() = 0;
    // Compile for a caller done with the meshes: it hands over its reference to them, which the
    // compilation gives back as soon as it has read them (without bones once its own mesh is made,
    // with bones at the end), whatever the outcome.
    virtual ResultCode CompileReleasingMeshes(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                              const CompileOptions* options, AuthorBonesInterface* bones,
                                              ModelResourceInterface** out) = 0;

protected:
    ~AuthorGeomCompilerInterface() = default;
};

class CSCXAuthorGeomCompiler final : public Component<CSCXAuthorGeomCompiler, AuthorGeomCompilerInterface> {
public:
    CSCXAuthorGeomCompiler();
    ~CSCXAuthorGeomCompiler();

    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    ResultCode SetMeshFactory(MeshFactory* factory) override;
    ResultCode Compile(AuthorMeshGroupInterface* meshes, const PRMParams* params, const CompileOptions* options,
                       AuthorBonesInterface* bones, ModelResourceInterface** out) override;
    ResultCode CompileWithDefaults(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                   AuthorBonesInterface* bones, ModelResourceInterface** out) override;
    ResultCode Abort() override;
    ResultCode CompileReleasingMeshes(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                      const CompileOptions* options, AuthorBonesInterface* bones,
                                      ModelResourceInterface** out) override;

private:
    void ReleaseParts();
    ResultCode Compile(AuthorMeshGroupInterface* meshes, const PRMParams* params, const CompileOptions* options,
                       AuthorBonesInterface* bones, ModelResourceInterface** out, bool releaseMeshes);

    bool initialized_ = false;
    MeshFactory* factory_ = nullptr;
    MeshCompilerInterface* meshCompiler_ = nullptr;
    PRMAuthorInterface* prmAuthor_ = nullptr;
    PRMParams defaults_{};
    SceneGraphInterface* sceneGraph_ = nullptr;
    std::atomic<uint32_t> abort_{0};
};

// Registry factory of CSCXAuthorGeomCompiler.
ResultCode CreateAuthorGeomCompiler(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
