#pragma once
// One polygon object's model on its way from the host to a model resource. Preparing reads the
// host and must run on the thread that owns it; compiling touches neither the host nor the scene
// graph, so that models can compile side by side; finishing gives back what the scene graph lent.

#include <atomic>
#include <cstdint>

#include "exporter/bone_set.h"
#include "exporter/conversion_context.h"
#include "exporter/mesh_materials.h"
#include "scx/authoring/geom_compiler.h"

class ModelCompilation : public scx::HostAllocated {
public:
    // With bones, the meshes carry the weights of the bones and the model gets their skeleton.
    explicit ModelCompilation(halvex::HostElement* object, BoneSet* bones = nullptr)
        : object_(object), bones_(bones) {}
    ModelCompilation(const ModelCompilation&) = delete;
    ModelCompilation& operator=(const ModelCompilation&) = delete;
    ~ModelCompilation();

    // The object's author meshes and material uses, and a compiler working in the export's scene.
    void Prepare(const ConversionContext& context);
    // Compiles the prepared meshes (nothing after a failure); they are freed as soon as the
    // compilation has read them. Aside from the host's thread the compilation's progress goes into
    // Share() instead of to the host.
    void Compile(const scx::PRMParams& params, bool aside);
    // Releases the compiler; what Take hands over stays.
    void Finish();
    // The outcome: on success the resource (with a reference) and the material uses go to the
    // caller, whose head receives the chain.
    scx::ResultCode Take(scx::ModelResourceInterface** resource, MeshMaterial* uses);

    halvex::HostElement* Object() const { return object_; }
    // The faces of the prepared meshes.
    uint32_t Faces() const { return faces_; }
    bool Prepared() const { return scx::Succeeded(result_) && compiler_; }
    // The share of the compilation done, 0 to 1, as its progress reports it from any thread.
    float Share() const { return share_.load(std::memory_order_relaxed); }

private:
    halvex::HostElement* object_;
    BoneSet* bones_;  // not owned
    scx::AuthorBonesInterface* authorBones_ = nullptr;
    scx::ResultCode result_ = scx::ResultOk;
    MeshMaterial uses_;
    scx::AuthorMeshGroupInterface* meshes_ = nullptr;
    scx::AuthorGeomCompilerInterface* compiler_ = nullptr;
    scx::ModelResourceInterface* resource_ = nullptr;
    uint32_t faces_ = 0;
    std::atomic<float> share_{0.0f};
};
