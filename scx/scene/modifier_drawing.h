#pragma once
// How a modifier draws the model data it produced: the model node's style picks a shader for each
// mesh, and each mesh goes to its shader through the modifier's shader data, opaque meshes before
// transparent ones, in the winding passes that the node's side mode asks for. A model data with a
// particle source is drawn by the scene graph's particle shader instead.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

class LightNodeInterface;
class ModelDataInterface;
class ModelNodeInterface;
class SCXRenderLayer;
class SCXView;
class SceneGraphInterface;
class ShaderDataInterface;
struct MeshTableEntry;
struct UVMapCache;

// What a model is drawn with; the lights and the view are handed to the shaders unchanged.
struct ModelDrawCall {
    SCXRenderLayer* layer = nullptr;
    ModelNodeInterface* modelNode = nullptr;
    uint32_t lightCount = 0;
    LightNodeInterface* const* lights = nullptr;
    SCXView* view = nullptr;
};

class ModifierDrawing {
public:
    // Makes the shader data by class id; when that fails there is none and Draw answers
    // ResultOutOfMemory.
    ModifierDrawing();
    ~ModifierDrawing();
    ModifierDrawing(const ModifierDrawing&) = delete;
    ModifierDrawing& operator=(const ModifierDrawing&) = delete;

    // Draws `modelData` for the call's model node, then clears the model data's change flags.
    // ResultNotInitialized without scene graph or model data, ResultInvalidPointer without layer
    // or node; palette entries that are missing (style, shader) are passed over as success.
    ResultCode Draw(SceneGraphInterface* sceneGraph, ModelDataInterface* modelData, const ModelDrawCall& call);

    // The shader data handed to the shaders (no reference); null when it could not be made.
    ShaderDataInterface* GetShaderData() const { return shaderData_; }

private:
    class Frame;

    ShaderDataInterface* shaderData_ = nullptr;
    // The places the shader data points at while a mesh is drawn.
    UVMapCache* currentRecord_ = nullptr;
    MeshTableEntry* currentTableEntry_ = nullptr;
};

}  // namespace scx
