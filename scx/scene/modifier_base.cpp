/*
 * Finds the shaders that a model's styles use and passes each one to a callback, which is how
 * stamping and priority changes on a modifier reach them. The model data supplies the mesh count
 * and the styles, and the scene graph supplies the shader palette that the styles' ids point into.
 * A shader used by several meshes or styles is visited once for each use, so a callback must
 * tolerate repeats.
 */
#include "scx/scene/modifier_base.h"

#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

namespace scx {

namespace {

ResultCode VisitMeshShaders(StyleInterface& style, uint32_t meshCount, PaletteInterface& shaders,
                            ResultCode (*visit)(SceneResourceInterface&, const void*), const void* context) {
    for (uint32_t i = 0; i < meshCount; ++i) {
        uint32_t id = 0;
        ResultCode result = style.GetShaderID(i, &id);
        // A mesh for which the style has no shader id is skipped, and the meshes after it are
        // still tried.
        if (result == ResultOutOfRange) continue;
        if (Failed(result)) return result;
        SceneResourceInterface* shader = nullptr;
        result = shaders.GetResourcePtr(id, &SceneResourceInterface::kIid, reinterpret_cast<void**>(&shader));
        if (result == ResultEmptyEntry || result == ResultOutOfRange) continue;
        if (Failed(result)) return result;
        result = visit(*shader, context);
        shader->Release();
        if (Failed(result)) return result;
    }
    return ResultOk;
}

}  // namespace

ResultCode ForEachStyleShader(ModelDataInterface* modelData, SceneGraphInterface* sceneGraph,
                              ResultCode (*visit)(SceneResourceInterface& shader, const void* context),
                              const void* context) {
    if (!modelData || !sceneGraph) return ResultNotInitialized;
    SCXMeshGroup* group = nullptr;
    modelData->GetMeshGroup(&group);
    // Without a mesh group the count is 0, so no shader is visited.
    const uint32_t meshCount = group ? group->count : 0;
    PaletteInterface* styles = nullptr;
    PaletteInterface* shaders = nullptr;
    ResultCode result = modelData->GetStylePalette(&styles);
    if (Succeeded(result)) result = sceneGraph->GetPalette(kShaderPalette, &shaders);
    if (Succeeded(result)) {
        result = WalkPalette<StyleInterface>(*styles, [&](uint32_t, StyleInterface& style) {
            return VisitMeshShaders(style, meshCount, *shaders, visit, context);
        });
    }
    ReleaseAndClear(shaders);
    ReleaseAndClear(styles);
    return result;
}

}  // namespace scx
