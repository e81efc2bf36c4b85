#pragma once
// CSCXModelResource: the entry of the model palette. It heads a model's modifier chain, owns the
// model's geometry and the multiresolution runtime that chooses how much of it is in use.

#include <cstdint>

#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/resolution_controller.h"

namespace scx {

class PaletteInterface;
class StyleInterface;

class ModelResourceInterface : public ModifierInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("240B38E2-93F3-4C63-AE65-4F41E717E0D2");

    // 1: the preview chooses the resolution from distance and size; else the fixed fraction.
    virtual ResultCode GetResolutionMode(uint32_t* out) = 0;
    virtual ResultCode SetResolutionMode(uint32_t mode) = 0;
    virtual ResultCode GetResolutionBias(float* out) = 0;
    // Below 0 (or not a number): ResultOutOfRange.
    virtual ResultCode SetResolutionBias(float bias) = 0;
    // The controller's maximum resolution.
    virtual ResultCode GetResolutionCount(uint32_t* out) = 0;
    virtual ResultCode GetResolutionFraction(float* out) = 0;
    // Moves the model to that share (0 to 1, truncated) of its resolution count.
    virtual ResultCode SetResolutionFraction(float fraction) = 0;
    // Owned by the resource; no reference.
    virtual ResultCode GetResolutionController(ResolutionController** out) = 0;
    virtual ResultCode GetAdjacencyController(AdjacencyResolutionController** out) = 0;
    // Takes the model data and the controllers it was compiled with (the resource owns them from
    // then on); the adjacency controller may be null.
    virtual ResultCode SetModelDataAndControllers(ModelDataInterface* modelData, ResolutionController* controller,
                                                  AdjacencyResolutionController* adjacencyController) = 0;
    virtual ResultCode GetStylePalette(PaletteInterface** out) = 0;
    virtual ResultCode GetStyle(uint32_t index, StyleInterface** out) = 0;

protected:
    ~ModelResourceInterface() = default;
};

class CSCXModelResource final : public Component<CSCXModelResource, ModifierBase<ModelResourceInterface>> {
public:
    CSCXModelResource() { flag_ = 1; }
    ~CSCXModelResource();

    void* ExtraFace(const ComponentGuid& id);

    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    void SetModelData(ModelDataInterface* modelData) override;
    ResultCode Update(NodeInterface* modelNode, ModifierParamInterface* parameterChain) override;
    // Chooses the resolution for the view first (see ChooseResolution), then draws through the
    // rest of the chain. ResultInvalidPointer without node or view.
    ResultCode Render(SCXRenderLayer* layer, ModelNodeInterface* modelNode, ModifierParamInterface* parameterChain,
                      uint32_t lightCount, LightNodeInterface* const* lights, SCXView* view) override;

    ResultCode GetResolutionMode(uint32_t* out) override;
    ResultCode SetResolutionMode(uint32_t mode) override;
    ResultCode GetResolutionBias(float* out) override;
    ResultCode SetResolutionBias(float bias) override;
    ResultCode GetResolutionCount(uint32_t* out) override;
    ResultCode GetResolutionFraction(float* out) override;
    ResultCode SetResolutionFraction(float fraction) override;
    ResultCode GetResolutionController(ResolutionController** out) override;
    ResultCode GetAdjacencyController(AdjacencyResolutionController** out) override;
    ResultCode SetModelDataAndControllers(ModelDataInterface* modelData, ResolutionController* controller,
                                          AdjacencyResolutionController* adjacencyController) override;
    ResultCode GetStylePalette(PaletteInterface** out) override;
    ResultCode GetStyle(uint32_t index, StyleInterface** out) override;

private:
    // Replaces the model data and makes this resource its owner.
    void TakeModelData(ModelDataInterface* modelData);
    ResultCode MakeControllers();
    // Sets the resolution fraction: in mode 1 the one that shows the model at the detail its size
    // on the view calls for, else the fixed one. Nothing without resolutions.
    ResultCode ChooseResolution(ModelNodeInterface& modelNode, SCXView& view);
    void DestroyControllers();

    ResolutionController* controller_ = nullptr;
    AdjacencyResolutionController* adjacencyController_ = nullptr;
    uint32_t resolutionMode_ = 1;
    float resolutionBias_ = 1.0f;
    float resolutionFraction_ = 1.0f;
};

// Registry factory of CSCXModelResource.
ResultCode CreateModelResource(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
