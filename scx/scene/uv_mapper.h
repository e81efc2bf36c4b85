#pragma once
// The UV mappers: one component per mapping mode, each writing texture coordinates into the mesh
// layer that the parameters name. UVMapperBase holds what they share: enlarging a mesh that lacks the
// layer, keeping the map cache, and deciding when to map again.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/scene/scx_mesh.h"
#include "scx/scene/uv_map_params.h"

namespace scx {

class UVMapperInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("509F3A6E-B9D7-4879-8E9E-68EF94AEBB63");

    // Maps `mesh` (or an enlarged copy of it, handed back through `out`) as the parameters say.
    virtual ResultCode Apply(SCXMesh* mesh, SCXMesh** out, UVMapParams* params) = 0;
    // Non-zero when the coordinates must be computed again.
    virtual uint32_t NeedsUpdate(const UVMapParams* params, uint32_t enlarged) = 0;
    // The mapper's formula over every vertex of `mesh`.
    virtual ResultCode Map(SCXMesh* mesh, UVMapParams* params) = 0;

protected:
    ~UVMapperInterface() = default;
};

class UVMapperBase : public UVMapperInterface {
public:
    ResultCode Apply(SCXMesh* mesh, SCXMesh** out, UVMapParams* params) override;

protected:
    ~UVMapperBase() = default;

    // The projections' rule: map again for an enlarged mesh, when the cache's matrices or mode for
    // the target layer differ from the parameters' and `mode`, or when vertices were added since.
    static uint32_t CacheIsStale(const UVMapParams* params, uint32_t enlarged, uint32_t mode);
};

// The mapper of each mode; all of them answer UVMapperInterface.
template <uint32_t kMode>
class CSCXUVMapper final : public Component<CSCXUVMapper<kMode>, UVMapperBase> {
public:
    // The lighting and reflection mappers follow the view and lights, so they always map.
    uint32_t NeedsUpdate(const UVMapParams* params, uint32_t enlarged) override {
        if constexpr (kMode == kUVModeReflection || kMode == kUVModeDiffuse || kMode == kUVModeSpecular) {
            return 1;
        } else {
            return this->CacheIsStale(params, enlarged, kMode);
        }
    }
    // Null mesh or parameters: ResultInvalidPointer.
    ResultCode Map(SCXMesh* mesh, UVMapParams* params) override;
};

template <>
ResultCode CSCXUVMapper<kUVModePlanar>::Map(SCXMesh* mesh, UVMapParams* params);
template <>
ResultCode CSCXUVMapper<kUVModeSpherical>::Map(SCXMesh* mesh, UVMapParams* params);
template <>
ResultCode CSCXUVMapper<kUVModeCylindrical>::Map(SCXMesh* mesh, UVMapParams* params);
template <>
ResultCode CSCXUVMapper<kUVModeReflection>::Map(SCXMesh* mesh, UVMapParams* params);
template <>
ResultCode CSCXUVMapper<kUVModeDiffuse>::Map(SCXMesh* mesh, UVMapParams* params);
template <>
ResultCode CSCXUVMapper<kUVModeSpecular>::Map(SCXMesh* mesh, UVMapParams* params);
template <>
ResultCode CSCXUVMapper<kUVModeNone>::Map(SCXMesh* mesh, UVMapParams* params);

using CSCXUVMapperPlanar = CSCXUVMapper<kUVModePlanar>;
using CSCXUVMapperSpherical = CSCXUVMapper<kUVModeSpherical>;
using CSCXUVMapperCylindrical = CSCXUVMapper<kUVModeCylindrical>;
using CSCXUVMapperReflection = CSCXUVMapper<kUVModeReflection>;
using CSCXUVMapperDiffuse = CSCXUVMapper<kUVModeDiffuse>;
using CSCXUVMapperSpecular = CSCXUVMapper<kUVModeSpecular>;
using CSCXUVMapperNone = CSCXUVMapper<kUVModeNone>;

// Registry factories of the seven mappers.
ResultCode CreateUVMapperPlanar(const ComponentGuid* interfaceId, void** out);
ResultCode CreateUVMapperSpherical(const ComponentGuid* interfaceId, void** out);
ResultCode CreateUVMapperCylindrical(const ComponentGuid* interfaceId, void** out);
ResultCode CreateUVMapperReflection(const ComponentGuid* interfaceId, void** out);
ResultCode CreateUVMapperDiffuse(const ComponentGuid* interfaceId, void** out);
ResultCode CreateUVMapperSpecular(const ComponentGuid* interfaceId, void** out);
ResultCode CreateUVMapperNone(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
