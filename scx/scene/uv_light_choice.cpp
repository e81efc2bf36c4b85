/*
 * Finds the next light that a lighting mapper can use. ChooseUVLight goes from the view to its
 * scene graph and on to the light palette, then walks the parameters' list from the shared cursor,
 * asking IsDirectedLight about each node.
 */
#include "scx/scene/uv_light_choice.h"

#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/node_interface.h"
#include "scx/scene/palette.h"

namespace scx {
namespace {

// True when the node is a light node whose resource in `lights` is not ambient.
bool IsDirectedLight(NodeInterface* node, PaletteInterface& lights) {
    LightNodeInterface* light = nullptr;
    if (!node || Failed(node->QueryInterface(&LightNodeInterface::kIid, reinterpret_cast<void**>(&light)))) return false;
    uint32_t index = 0;
    const ResultCode indexed = light->GetResourceIndex(&index);
    // Released before the result is tested, so that the failing path gives the reference back too.
    light->Release();
    LightResourceInterface* resource = nullptr;
    if (Failed(indexed) ||
        Failed(lights.GetResourcePtr(index, &LightResourceInterface::kIid, reinterpret_cast<void**>(&resource))))
        return false;
    const bool directed = resource->GetType() != kLightAmbient;
    resource->Release();
    return directed;
}

}  // namespace

ResultCode ChooseUVLight(const UVMapParams& params, NodeInterface** light) {
    SceneGraphInterface* scene = nullptr;
    if (!params.view || !params.lights || Failed(params.view->GetSceneGraph(&scene))) return ResultNotDefined;
    PaletteInterface* lights = nullptr;
    const ResultCode found = scene->GetPalette(kLightPalette, &lights);
    scene->Release();
    if (Failed(found)) return ResultNotDefined;
    ResultCode result = ResultNotDefined;
    // With the cursor at 1, entry 1 ambient and entry 2 not, the loop returns entry 2 and leaves
    // the cursor at 3. A search that finds nothing leaves the cursor where it was.
    for (uint32_t i = UVLightCursor; i < params.lightCount; ++i) {
        if (IsDirectedLight(params.lights[i], *lights)) {
            UVLightCursor = i + 1;
            *light = params.lights[i];
            result = ResultOk;
            break;
        }
    }
    lights->Release();
    return result;
}

}  // namespace scx
