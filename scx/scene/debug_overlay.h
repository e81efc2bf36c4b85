#pragma once
// The preview's debug overlays, drawn through a render layer without lighting and texturing: a
// node's bounding sphere and the axes of its world matrix.

#include "scx/foundation/result_code.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/vector.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_values.h"

namespace scx {

// Bits of the scene graph's debug flags that the nodes read.
inline constexpr uint32_t kDebugGroupAxes = 0x2;
inline constexpr uint32_t kDebugLightShape = 0x4;
inline constexpr uint32_t kDebugLightRange = 0x8;
inline constexpr uint32_t kDebugLightAxes = 0x10;
inline constexpr uint32_t kDebugModelSphere = 0x40;
inline constexpr uint32_t kDebugModelAxes = 0x80;
inline constexpr uint32_t kDebugNodeSphere = 0x100;

// The scene graph's debug flags; 0 without a scene graph.
inline uint32_t DebugFlags(SceneGraphInterface* sceneGraph) {
    uint32_t flags = 0;
    if (!sceneGraph || Failed(sceneGraph->GetDebugFlags(&flags))) return 0;
    return flags;
}

// Runs `draw` with lighting and texture unit 0 switched off, then switches both on again; answers
// what `draw` answered.
template <typename Draw>
ResultCode DrawUnlit(SCXRenderLayer& layer, Draw draw) {
    layer.Disable(kCapabilityLighting, 0);
    layer.Disable(kCapabilityTextureUnit, 0);
    const ResultCode drawn = draw();
    layer.Enable(kCapabilityTextureUnit, 0);
    layer.Enable(kCapabilityLighting, 0);
    return drawn;
}

// A line from the origin to `end` in `color`, in the current model matrix.
ResultCode DrawColoredLine(SCXRenderLayer& layer, const Vector4& color, const Vector3& end);

// A grey sphere of the sphere's radius around its centre, placed through the layer's current
// model matrix (callers set the identity for world-space spheres), which is restored afterwards.
// Nothing for a radius that is not above 0.
ResultCode DrawSphereOverlay(SCXRenderLayer& layer, const Vector4& sphere);

// Red, green and blue lines of length 100 along the X, Y and Z axes of the current model matrix.
ResultCode DrawAxesOverlay(SCXRenderLayer& layer);

}  // namespace scx
