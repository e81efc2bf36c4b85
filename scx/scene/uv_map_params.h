#pragma once
// What a texture layer hands its coordinate generator: the mapping mode and source, the mesh layer
// that receives the coordinates, the texture and projection matrices, and per drawing the model
// matrix, the mesh's map cache, the view and the lights. The lit-texture shader owns one per layer.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/scene/model_data.h"

namespace scx {

class MeshFactory;
class NodeInterface;

// Mapping modes.
enum UVMapMode : uint32_t {
    kUVModePlanar = 0,
    kUVModeSpherical = 1,
    kUVModeCylindrical = 2,
    kUVModeReflection = 3,
    kUVModeDiffuse = 4,
    kUVModeSpecular = 5,
    // kUVModeNone (6) is declared with the map cache.
};

// Projection sources.
inline constexpr uint32_t kUVSourcePositions = 0;
inline constexpr uint32_t kUVSourceNormals = 1;

struct UVMapParams {
    UVMapParams() = default;
    UVMapParams(const UVMapParams&) = delete;
    UVMapParams& operator=(const UVMapParams&) = delete;
    ~UVMapParams();

    uint32_t mode = kUVModeNone;
    uint32_t source = kUVSourcePositions;
    uint32_t targetLayer = 0;
    // Makes the meshes of enlarged copies. A mapper that finds none makes one, which the record keeps.
    MeshFactory* meshFactory = nullptr;
    Matrix4 textureMatrix;
    Matrix4 projectionMatrix;
    const Matrix4* modelMatrix = nullptr;
    UVMapCache* cache = nullptr;
    NodeInterface* view = nullptr;
    uint32_t lightCount = 0;
    NodeInterface** lights = nullptr;  // light nodes
    float specularValue = 0.0f;

    // The factory the record made for itself, freed with it.
    MeshFactory* ownFactory = nullptr;
};

// The next entry of the light list that a lighting mapper tries; shared by every mapper of the
// process, so that successive lighting layers of one drawing take successive lights.
inline uint32_t UVLightCursor = 0;

}  // namespace scx
