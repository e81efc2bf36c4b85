#pragma once
// CSCXUVGenerator: the entry a texture layer calls to make its coordinates. It keeps the mapper of
// the current mode and replaces it when the mode changes.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/uv_mapper.h"

namespace scx {

class UVGeneratorInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("900DA7AB-09C2-4A3A-A85A-57D7FA13E2C6");

    // Maps `mesh` with the mapper of the parameters' mode. `out` receives the mesh that holds the
    // coordinates: `mesh` itself or an enlarged copy the caller then owns in its place. A mode above
    // 6: ResultUnsupported.
    virtual ResultCode Generate(SCXMesh* mesh, SCXMesh** out, UVMapParams* params) = 0;
    // Generate for every mesh of the group with its cache (caches[i] for mesh i); an enlarged copy
    // replaces its mesh in the group. Stops at the first failure.
    virtual ResultCode GenerateMeshGroup(SCXMeshGroup* group, UVMapParams* params, UVMapCache* caches) = 0;

protected:
    ~UVGeneratorInterface() = default;
};

class CSCXUVGenerator final : public Component<CSCXUVGenerator, UVGeneratorInterface> {
public:
    ~CSCXUVGenerator() { ReleaseAndClear(mapper_); }

    ResultCode Generate(SCXMesh* mesh, SCXMesh** out, UVMapParams* params) override;
    ResultCode GenerateMeshGroup(SCXMeshGroup* group, UVMapParams* params, UVMapCache* caches) override;

private:
    uint32_t mode_ = kUVModeNone;
    UVMapperInterface* mapper_ = nullptr;
};

// Registry factory of CSCXUVGenerator.
ResultCode CreateUVGenerator(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
