#pragma once
// CSCXLight: a node that places a light resource of the light palette in the scene, and sets the
// render layer's fixed-function light up from it in the preview.

#include <cstdint>

#include "scx/scene/light_resource.h"
#include "scx/scene/node_walks.h"

namespace scx {

class LightNodeInterface : public NodeInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("DB3E0784-8D32-4ACB-9D8C-8664457A15AD");

    // The placed light resource with a reference; ResultNotInitialized without scene graph.
    virtual ResultCode GetLightResource(LightResourceInterface** out) = 0;
    virtual ResultCode GetResourceIndex(uint32_t* out) = 0;
    // A light node never places the default light: 0 answers ResultNotDefined, index unchanged.
    virtual ResultCode SetResourceIndex(uint32_t index) = 0;
    // Switches light `lightNumber` of the layer off.
    virtual ResultCode SwitchOff(SCXRenderLayer* layer, uint32_t lightNumber) = 0;
    // Sets light `lightNumber` of the layer up as the placed light at the node's world matrix;
    // an ambient light adds its colour to the global ambient instead.
    virtual ResultCode RenderLight(SCXRenderLayer* layer, uint32_t lightNumber) = 0;

protected:
    ~LightNodeInterface() = default;
};

class CSCXLight final : public Component<CSCXLight, WalkingNode<LightNodeInterface>> {
public:
    void* ExtraFace(const ComponentGuid& id) { return NodeFace(id); }

    // The node, then its light resource.
    ResultCode Stamp() override;
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override;
    // By the debug flags: bounding sphere, axes, and the light's shape and range.
    ResultCode DrawDebug(SCXRenderLayer* layer) override;

    ResultCode GetLightResource(LightResourceInterface** out) override;
    ResultCode GetResourceIndex(uint32_t* out) override { return CopyOut(out, resourceIndex_); }
    ResultCode SetResourceIndex(uint32_t index) override;
    ResultCode SwitchOff(SCXRenderLayer* layer, uint32_t lightNumber) override;
    ResultCode RenderLight(SCXRenderLayer* layer, uint32_t lightNumber) override;

private:
    // Draws the light's shape or range with the world matrix as model matrix.
    ResultCode DrawLightOverlay(SCXRenderLayer& layer, ResultCode (LightResourceInterface::*draw)(SCXRenderLayer*));
    // The colours, position, direction and attenuation of a directional, point or spot light.
    static void SetUpLight(SCXRenderLayer& layer, uint32_t lightNumber, LightResourceInterface& light);

    uint32_t resourceIndex_ = 0;
};

// Registry factory of CSCXLight.
ResultCode CreateLight(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
