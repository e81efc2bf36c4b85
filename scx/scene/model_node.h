#pragma once
// CSCXModel: a node that places a model resource of the model palette in the scene, with a style of
// the model data's style palette (by name, shared between models), a shader choice and the faces
// drawn.

#include <cstdint>

#include "scx/foundation/text_string.h"
#include "scx/scene/model_data.h"
#include "scx/scene/node_walks.h"

namespace scx {

class ProximityParameters;

// Which faces a model draws; 4, 5 and 6 draw as 1, 2 and 3 without depth testing, other values
// draw nothing.
enum SideMode : uint32_t {
    kSideNone = 0,
    kSideFront = 1,
    kSideBack = 2,
    kSideBoth = 3,
};

class ModelNodeInterface : public NodeInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("1D5B2F21-29B0-4063-9725-C94B97CE6A6F");

    // Non-zero draws the model's spheres and axes in the preview.
    virtual uint32_t GetHighlight() = 0;
    virtual void SetHighlight(uint32_t highlight) = 0;
    // Index in the shader palette, written with the node.
    virtual ResultCode GetShaderIndex(uint32_t* out) = 0;
    virtual ResultCode SetShaderIndex(uint32_t index) = 0;
    // Index in the model palette, -1 for none. A null out answers ResultNotDefined.
    virtual ResultCode GetResourceIndex(int32_t* out) = 0;
    // Another resource drops the parameter chain and the proximity parameters and binds the style
    // anew (keeping the old style's shaders for a style the new resource lacks).
    virtual ResultCode SetResourceIndex(int32_t index) = 0;
    // Index of the style in the model data's style palette, resolved first when unresolved; may
    // stay -1.
    virtual ResultCode GetStyleID(int32_t* out) = 0;
    // Takes the name of that entry of the resource's style palette.
    virtual ResultCode SetStyleID(int32_t index) = 0;
    // The style's name, derived from the node's own name in the node palette when empty.
    virtual ResultCode GetStyleName(TextString* out) = 0;
    // A different name is stored and the style bound anew.
    virtual ResultCode SetStyleName(const TextString* name) = 0;
    // Held without reference; a model with them is a flagged model.
    virtual ResultCode GetProximityParameters(ProximityParameters** out) = 0;
    virtual ResultCode SetProximityParameters(ProximityParameters* parameters) = 0;
    // Values kept for the caller; D is fixed.
    virtual uint32_t GetValueA() = 0;
    virtual void SetValueA(uint32_t value) = 0;
    virtual uint32_t GetValueB() = 0;
    virtual void SetValueB(uint32_t value) = 0;
    virtual uint32_t GetValueC() = 0;
    virtual void SetValueC(uint32_t value) = 0;
    virtual uint32_t GetSideMode() = 0;
    virtual void SetSideMode(uint32_t mode) = 0;
    virtual uint32_t GetValueD() = 0;
    // The model data's bounding sphere placed with the node's world matrix.
    virtual ResultCode ComputeModelSphere(ModelDataInterface* modelData) = 0;
    virtual ResultCode GetModelSphere(Vector4* out) = 0;

protected:
    ~ModelNodeInterface() = default;
};

class CSCXModel final : public Component<CSCXModel, WalkingNode<ModelNodeInterface>> {
public:
    void* ExtraFace(const ComponentGuid& id) { return NodeFace(id); }

    // The node, then its model resource; ResultNotInitialized without scene graph.
    ResultCode Stamp() override;
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override;

    // The model forms of the walks.
    ResultCode CollectRenderables(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                                  NodeInterface** next) override;
    ResultCode CollectVisible(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                              NodeInterface** next) override;
    ResultCode CollectModels() override;
    ResultCode CollectFlaggedModels() override;
    ResultCode Visit(uint32_t code, uint32_t* accumulator) override;
    // Recomputes the bounds first while the sphere is marked invalid.
    ResultCode GetBoundingSphere(Vector4* out) override;
    // The model through its resource's modifier chain, then the overlays.
    ResultCode DrawDebug(SCXRenderLayer* layer, uint32_t lightCount, LightNodeInterface* const* lights,
                         SCXView* view) override;
    // The model sphere, grown by the children's spheres.
    ResultCode RecomputeBounds() override;

    uint32_t GetHighlight() override { return highlight_; }
    void SetHighlight(uint32_t highlight) override { highlight_ = highlight; }
    ResultCode GetShaderIndex(uint32_t* out) override { return CopyOut(out, shaderIndex_); }
    ResultCode SetShaderIndex(uint32_t index) override;
    ResultCode GetResourceIndex(int32_t* out) override;
    ResultCode SetResourceIndex(int32_t index) override;
    ResultCode GetStyleID(int32_t* out) override;
    ResultCode SetStyleID(int32_t index) override;
    ResultCode GetStyleName(TextString* out) override;
    ResultCode SetStyleName(const TextString* name) override;
    ResultCode GetProximityParameters(ProximityParameters** out) override { return CopyOut(out, proximity_); }
    ResultCode SetProximityParameters(ProximityParameters* parameters) override;
    uint32_t GetValueA() override { return valueA_; }
    void SetValueA(uint32_t value) override { valueA_ = value; }
    uint32_t GetValueB() override { return valueB_; }
    void SetValueB(uint32_t value) override { valueB_ = value; }
    uint32_t GetValueC() override { return valueC_; }
    void SetValueC(uint32_t value) override { valueC_ = value; }
    uint32_t GetSideMode() override { return sideMode_; }
    void SetSideMode(uint32_t mode) override { sideMode_ = mode; }
    uint32_t GetValueD() override { return kValueD; }
    ResultCode ComputeModelSphere(ModelDataInterface* modelData) override;
    ResultCode GetModelSphere(Vector4* out) override { return CopyOut(out, modelSphere_); }

private:
    static constexpr uint32_t kValueD = 63;

    ResultCode Collect(RenderOperation operation, const RenderArguments& arguments, NodeInterface** next);
    ResultCode CollectModelsOf(ModelOperation operation);

    // The resource's Render for this node; a missing resource draws nothing.
    ResultCode DrawModel(SCXRenderLayer& layer, uint32_t lightCount, LightNodeInterface* const* lights, SCXView* view);
    // Keeps the style name and index in step with the model resource when it changes from
    // `oldIndex` to `newIndex` (or is re-resolved, both the same). Failures leave index -1.
    ResultCode BindStyle(int32_t oldIndex, int32_t newIndex);
    // The style name becomes the node's name in the node palette.
    bool TakeNodeName();
    // The index of the style named like the model in `modelData`'s style palette, made (with
    // `oldStyle`'s shaders for the first `oldMeshCount` meshes) when the palette lacks it; -1 when
    // that fails.
    int32_t FindOrMakeStyle(ModelDataInterface& modelData, StyleInterface* oldStyle, uint32_t oldMeshCount);
    // The model data of the resource at `index` of the model palette, with a reference.
    ResultCode GetModelData(int32_t index, ModelDataInterface** out);

    uint32_t highlight_ = 0;
    int32_t resourceIndex_ = -1;
    int32_t styleIndex_ = -1;
    uint32_t shaderIndex_ = 0;
    Vector4 modelSphere_{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t valueA_ = 1;
    uint32_t valueB_ = 0xFFFF;
    uint32_t valueC_ = 0xFFFF;
    uint32_t sideMode_ = kSideFront;
    TextString styleName_;
    ProximityParameters* proximity_ = nullptr;
};

// Registry factory of CSCXModel.
ResultCode CreateModel(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
