/*
 * Carries one polygon object from host meshes to a compiled model resource. The calls run in the
 * order Prepare, Compile, Finish, Take, and the first failure stays in result_, which makes the
 * later steps pass over their work and is what Take answers. Whatever Take has not handed over is
 * freed by the destructor.
 */
#include "exporter/model_compilation.h"

#include <utility>

#include "exporter/author_mesh_building.h"
#include "exporter/progress_reporter.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

using scx::ResultCode;

ModelCompilation::~ModelCompilation() {
    Finish();
    scx::ReleaseAndClear(authorBones_);
    scx::ReleaseAndClear(meshes_);
    scx::ReleaseAndClear(resource_);
    ClearMeshMaterials(&uses_);
}

void ModelCompilation::Prepare(const ConversionContext& context) {
    result_ = BuildAuthorMeshGroup(object_, bones_ != nullptr, &meshes_, &uses_);
    if (bones_ && scx::Succeeded(result_)) result_ = bones_->CreateAuthorBones(&authorBones_);
    if (bones_ && scx::Succeeded(result_)) result_ = bones_->ApplyWeights(meshes_, object_);
    // The count goes on only while nothing has failed, so meshes_ is there to be read.
    for (uint32_t m = 0; scx::Succeeded(result_) && m < meshes_->GetMeshCount(); ++m)
        if (const scx::HeldAuthorMesh mesh(meshes_, m); mesh) faces_ += mesh->GetFaceCount();
    if (scx::Succeeded(result_)) result_ = scx::CreateComponent(scx::clsid::CSCXAuthorGeomCompiler, &compiler_);
    if (scx::Succeeded(result_)) result_ = compiler_->Initialize(context.scene->GetSceneGraph());
}

void ModelCompilation::Compile(const scx::PRMParams& params, bool aside) {
    if (Prepared()) {
        if (aside) RouteMeshProgress(&share_);
        // The compilation frees the meshes once read, before its largest step.
        result_ = compiler_->CompileReleasingMeshes(std::exchange(meshes_, nullptr), &params, nullptr, authorBones_,
                                                    &resource_);
        if (aside) RouteMeshProgress(nullptr);
    }
    // Set after a failure too, so the model counts as done in progress summed over several models.
    share_.store(1.0f, std::memory_order_relaxed);
    scx::ReleaseAndClear(authorBones_);
    scx::ReleaseAndClear(meshes_);
}

void ModelCompilation::Finish() { scx::ReleaseAndClear(compiler_); }

ResultCode ModelCompilation::Take(scx::ModelResourceInterface** resource, MeshMaterial* uses) {
    if (scx::Failed(result_)) return result_;
    *resource = resource_;
    // Cleared so that the destructor leaves the caller's resource and chain alone. The caller's
    // head should be empty, as its link is overwritten.
    resource_ = nullptr;
    uses->next = uses_.next;
    uses_.next = nullptr;
    return scx::ResultOk;
}
