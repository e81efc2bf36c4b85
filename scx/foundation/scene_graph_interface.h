#pragma once
// The scene graph as its components and callers see it: the eight palettes, the scene's stamp, the
// debug flags, the mesh factory and the scene-wide services.

#include <cstdint>

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scene_resource.h"

namespace scx {

class MeshFactory;
class PaletteInterface;

// The scene graph's palettes; the number is also the bit the writers use in their palette masks.
enum PaletteId : uint32_t {
    kLightPalette = 0,
    kMaterialPalette = 1,
    kModelPalette = 2,
    kShaderPalette = 3,
    kTexturePalette = 4,
    kMotionPalette = 5,
    kNodePalette = 6,
    kMixerPalette = 7,
};
inline constexpr uint32_t kPaletteCount = 8;

class SceneGraphInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A0FECC11-05F9-48F2-9204-C24E21541F10");

    // The stamp operations act on the scene graph itself; Initialize(scene graph) does nothing and
    // Stamp also stamps every palette item.
    using SceneResourceInterface::Initialize;

    // The palette with a reference added. ResultNotInitialized before a successful Initialize,
    // ResultBadArgument for an id above 7.
    virtual ResultCode GetPalette(PaletteId id, PaletteInterface** out) = 0;
    virtual ResultCode GetDebugFlags(uint32_t* out) = 0;
    virtual ResultCode SetDebugFlags(uint32_t flags) = 0;
    // The scene's current stamp (a value, not a result code).
    virtual uint32_t GetCurrentStamp() = 0;
    // Moves the current stamp on, so that nothing is stamped; past 0xFFFFFFFF every item is
    // stamped 0 and the stamp starts again at 1.
    virtual ResultCode AdvanceStamp() = 0;
    // The scene's mesh factory (no reference is involved); ResultNotInitialized when there is none.
    virtual ResultCode GetMeshFactory(MeshFactory** out) = 0;
    // Keeps the core services and makes the palettes and their default entries.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    // The particle shader with a reference, for IID_ComponentBase, this interface's id, the shader
    // interface id and the stamp interface id.
    virtual ResultCode GetParticleShader(const ComponentGuid* interfaceId, void** out) = 0;
    virtual ResultCode GetCoreServices(CoreServicesInterface** out) = 0;
    virtual ResultCode GetTextureManager(ComponentBase** out) = 0;
    // A scene-wide switch, 1 at creation; both need the core services.
    virtual ResultCode GetSceneFlag(uint32_t* out) = 0;
    virtual ResultCode SetSceneFlag(uint32_t flag) = 0;

protected:
    ~SceneGraphInterface() = default;
};

}  // namespace scx
