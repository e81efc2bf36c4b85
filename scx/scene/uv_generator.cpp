/*
 * Picks the mapper component for the parameters' mode and passes the mesh on to it. Generate keeps
 * one mapper between calls and creates another only when the mode changes. GenerateMeshGroup runs
 * Generate over a group, lending each mesh its own cache through the one shared parameter record.
 */
#include "scx/scene/uv_generator.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace scx {
namespace {

// The mapper class of each mode.
constexpr const ComponentGuid* kMapperClasses[] = {
    &clsid::CSCXUVMapperPlanar,     &clsid::CSCXUVMapperSpherical, &clsid::CSCXUVMapperCylindrical,
    &clsid::CSCXUVMapperReflection, &clsid::CSCXUVMapperDiffuse,   &clsid::CSCXUVMapperSpecular,
    &clsid::CSCXUVMapperNone,
};

}  // namespace

ResultCode CSCXUVGenerator::Generate(SCXMesh* mesh, SCXMesh** out, UVMapParams* params) {
    if (!mesh || !out || !params) return ResultInvalidPointer;
    // The null test covers the first call with kUVModeNone, which mode_ already holds although no
    // mapper exists yet.
    if (params->mode != mode_ || !mapper_) {
        // This test guards the table index below, whose last entry belongs to kUVModeNone.
        if (params->mode > kUVModeNone) return ResultUnsupported;
        ReleaseAndClear(mapper_);
        const ResultCode created = CreateComponent(*kMapperClasses[params->mode], &mapper_);
        if (Failed(created)) return created;
        mode_ = params->mode;
    }
    return mapper_->Apply(mesh, out, params);
}

ResultCode CSCXUVGenerator::GenerateMeshGroup(SCXMeshGroup* group, UVMapParams* params, UVMapCache* caches) {
    if (!group || !params) return ResultInvalidPointer;
    ResultCode result = ResultOk;
    for (uint32_t i = 0; i < group->count && Succeeded(result); ++i) {
        SCXMesh* mesh = group->GetMesh(i);
        if (!mesh) continue;
        params->cache = caches ? &caches[i] : nullptr;
        SCXMesh* mapped = mesh;
        result = Generate(mesh, &mapped, params);
        // Done even when Generate failed, because Apply can hand back an enlarged copy together
        // with an error.
        if (mapped != mesh) group->SetMesh(i, mapped);
    }
    return result;
}

ResultCode CreateUVGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVGenerator>(interfaceId, out);
}

}  // namespace scx
