/*
 * Keeps the long-lived parts of the compiler (mesh factory, mesh compiler, multiresolution author,
 * scene graph) and lends them to a GeometryCompilation made afresh for each compile. Initialize
 * has to succeed before Compile or Abort does any work. The public compile methods all end in one
 * private Compile, which checks its arguments, validates the meshes and runs the compilation.
 * Abort works through a shared atomic flag and the author's own abort.
 */
#include "scx/authoring/geom_compiler.h"

#include "scx/authoring/author_mesh_merge.h"
#include "scx/authoring/geom_compilation.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace scx {

// These settings apply when a caller passes no params. The crease angle here goes to the
// contraction and is separate from CompileOptions::renderCreaseAngle, which the render mesh
// compile uses.
CSCXAuthorGeomCompiler::CSCXAuthorGeomCompiler() {
    defaults_.size = kPRMParamsSize;
    defaults_.flags = prm_flag::kAttributeMode | prm_flag::kCreaseAngle;
    defaults_.attributeMode = 1;
    defaults_.creaseAngle = 75.0f;
}

CSCXAuthorGeomCompiler::~CSCXAuthorGeomCompiler() {
    ReleaseParts();
    ReleaseAndClear(sceneGraph_);
}

// Clears initialized_ first, so an Initialize that fails after this leaves the compiler answering
// ResultNotInitialized.
void CSCXAuthorGeomCompiler::ReleaseParts() {
    initialized_ = false;
    delete factory_;
    factory_ = nullptr;
    ReleaseAndClear(meshCompiler_);
    ReleaseAndClear(prmAuthor_);
}

ResultCode CSCXAuthorGeomCompiler::Initialize(SceneGraphInterface* sceneGraph) {
    if (!sceneGraph) return ResultInvalidPointer;
    // The new reference is taken before the old one is dropped, so passing the graph already held
    // cannot destroy it in between.
    sceneGraph->AddRef();
    ReleaseAndClear(sceneGraph_);
    sceneGraph_ = sceneGraph;
    // Also deletes a factory given through SetMeshFactory, so a custom factory has to be set after
    // Initialize.
    ReleaseParts();
    factory_ = new MeshFactory(0);
    if (!factory_) return ResultNotInitialized;
    ResultCode result = CreateComponent(clsid::CSCXMeshCompiler, &meshCompiler_);
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXPRMAuthor, &prmAuthor_);
    if (Failed(result)) return result;
    initialized_ = true;
    return ResultOk;
}

ResultCode CSCXAuthorGeomCompiler::SetMeshFactory(MeshFactory* factory) {
    if (!factory) return ResultInvalidPointer;
    // Setting the factory already held must not delete it.
    if (factory != factory_) delete factory_;
    factory_ = factory;
    return ResultOk;
}

ResultCode CSCXAuthorGeomCompiler::Compile(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                           const CompileOptions* options, AuthorBonesInterface* bones,
                                           ModelResourceInterface** out) {
    return Compile(meshes, params, options, bones, out, false);
}

ResultCode CSCXAuthorGeomCompiler::CompileReleasingMeshes(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                                          const CompileOptions* options, AuthorBonesInterface* bones,
                                                          ModelResourceInterface** out) {
    return Compile(meshes, params, options, bones, out, true);
}

ResultCode CSCXAuthorGeomCompiler::Compile(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                           const CompileOptions* options, AuthorBonesInterface* bones,
                                           ModelResourceInterface** out, bool releaseMeshes) {
    // Each compile starts with a clean flag, so an Abort made before this point does not stop it.
    abort_.store(0);
    GeometryCompilation compilation(sceneGraph_, factory_, meshCompiler_, prmAuthor_);
    // Comes before the checks so that the reference is given back by the compilation's destructor
    // on the early returns too.
    if (releaseMeshes && meshes) compilation.TakeMeshes(meshes);
    if (!initialized_) return ResultNotInitialized;
    if (!meshes || !out) return ResultInvalidPointer;
    ResultCode result = ValidateAuthorMeshes(meshes);
    if (Succeeded(result)) {
        const CompileOptions defaults;
        ModelResourceInterface* resource = nullptr;
        result =
            compilation.Run(meshes, params ? *params : defaults_, options ? *options : defaults, bones, &resource);
        // An abort that arrives too late to stop the run still discards the finished resource.
        if (Succeeded(result) && abort_.load()) ReleaseAndClear(resource);
        if (resource) *out = resource;
    }
    // The flag overrides the run's own code, since a contraction cut short by Abort reports only a
    // general failure.
    return abort_.load() ? ResultAborted : result;
}

ResultCode CSCXAuthorGeomCompiler::CompileWithDefaults(AuthorMeshGroupInterface* meshes, const PRMParams* params,
                                                       AuthorBonesInterface* bones, ModelResourceInterface** out) {
    return Compile(meshes, params, nullptr, bones, out);
}

ResultCode CSCXAuthorGeomCompiler::Abort() {
    if (!initialized_) return ResultNotInitialized;
    const ResultCode result = prmAuthor_->Abort();
    abort_.store(1);
    return result;
}

ResultCode CreateAuthorGeomCompiler(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXAuthorGeomCompiler>(interfaceId, out);
}

}  // namespace scx
