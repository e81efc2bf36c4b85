#pragma once
// CSCXView, the camera node: projection and coordinates (view.cpp), node behaviour and picking
// (view_node.cpp), layers (view_layers.cpp), culling (view_culling.cpp) and the render pass
// (view_render.cpp).

#include <cfloat>
#include <cstdint>

#include "scx/scene/view_interface.h"

namespace scx {

struct LayerRecord;
class LitTextureShaderInterface;
class ModelDataInterface;
class StyleInterface;

class CSCXView final : public Component<CSCXView, WalkingNode<SCXView>> {
public:
    CSCXView();
    ~CSCXView();

    void* ExtraFace(const ComponentGuid& id) { return NodeFace(id); }

    using WalkingNode<SCXView>::Pick;
    // Node operations the view replaces.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    float* GetWorldPositionPtr() override;
    ResultCode DrawDebug(SCXRenderLayer* layer, uint32_t lightCount, LightNodeInterface* const* lights,
                         SCXView* view) override;
    ResultCode RecomputeBounds() override;
    uint32_t UpdateWorld(uint8_t flag) override;
    // Forgets the root node or next view that goes away; when the scene graph goes, forgets both
    // and lets go of the attached node.
    ResultCode ObservedGone(ComponentBase* object) override;

    float GetViewAspect() override { return viewAspect_; }

    ResultCode GetLayerCount(uint32_t list, uint32_t* out) override;
    ResultCode AddLayer(uint32_t list, uint32_t position, uint32_t texture, float x, float y, float rotation,
                        uint32_t, uint32_t, uint32_t, uint32_t) override;
    ResultCode AppendLayer(uint32_t list, uint32_t texture, float x, float y, float rotation, uint32_t, uint32_t,
                           uint32_t, uint32_t) override;
    ResultCode RemoveLayer(uint32_t list, uint32_t position) override;
    ResultCode GetLayerPosition(uint32_t list, uint32_t position, float* x, float* y) override;
    ResultCode SetLayerPosition(uint32_t list, uint32_t position, float x, float y) override;
    ResultCode GetLayerTexture(uint32_t list, uint32_t position, uint32_t* texture) override;
    ResultCode SetLayerTexture(uint32_t list, uint32_t position, uint32_t texture) override;
    ResultCode GetLayerScale(uint32_t list, uint32_t position, float* scale) override;
    ResultCode SetLayerScale(uint32_t list, uint32_t position, float scale) override;
    ResultCode GetLayerRotation(uint32_t list, uint32_t position, float* degrees) override;
    ResultCode SetLayerRotation(uint32_t list, uint32_t position, float degrees) override;
    ResultCode GetLayerRegistration(uint32_t list, uint32_t position, float* x, float* y) override;
    ResultCode SetLayerRegistration(uint32_t list, uint32_t position, float x, float y) override;
    ResultCode ReservedLayerGet(uint32_t list, uint32_t position, uint32_t) override;
    ResultCode ReservedLayerSet(uint32_t list, uint32_t position, uint32_t) override;
    ResultCode GetLayerBlend(uint32_t list, uint32_t position, float* percent) override;
    ResultCode SetLayerBlend(uint32_t list, uint32_t position, float percent) override;

    const Vector4* GetFrustumPlane(uint32_t index) override { return &frustumPlanes_[index]; }
    ResultCode GetClearEnabled(uint32_t buffers, uint32_t* out) override;
    ResultCode GetClearValue(uint32_t buffer, void* out) override;
    float GetFocalLength() override { return focalLength_; }
    float GetFarClip() override { return farClip_; }
    float GetNearClip() override { return nearClip_; }
    ResultCode GetNextView(SCXView** out) override;
    ResultCode GetOffset(float* x, float* y) override;
    ResultCode GetOrthoHeight(float* out) override { return CopyOut(out, orthoHeight_); }
    ResultCode GetFieldOfView(float* degrees) override { return CopyOut(degrees, 2.0f * halfFovDegrees_); }
    ResultCode GetProjectionMode(uint32_t* out) override { return CopyOut(out, projectionMode_); }
    ResultCode GetRootNode(NodeInterface** out) override { return CopyOut(out, root_); }
    ResultCode GetSize(float* width, float* height) override;
    ResultCode GetRenderSize(float* width, float* height) override;
    ResultCode GetAttachedNode(NodeInterface** out) override;
    ResultCode Pick(float x, float y, ComponentBase** outList) override;
    ResultCode PickFirstModel(float x, float y, NodeInterface** out) override;
    ResultCode WindowToView(float x, float y, Vector3* out) override;
    ResultCode ViewToWindow(const Vector3* point, int32_t* x, int32_t* y) override;
    ResultCode Render(SCXRenderLayer* layer, int32_t x, int32_t y) override;
    ResultCode SetClearEnabled(uint32_t buffer, uint32_t enabled) override;
    ResultCode SetClearValue(uint32_t buffer, const void* value) override;
    ResultCode SetFarClip(float distance) override;
    ResultCode SetNearClip(float distance) override;
    ResultCode SetNextView(SCXView* view) override;
    ResultCode SetOffset(float x, float y) override;
    ResultCode SetOrthoHeight(float height) override;
    ResultCode SetFieldOfView(float degrees) override;
    ResultCode SetProjectionMode(uint32_t mode) override;
    ResultCode SetRootNode(NodeInterface* node) override;
    ResultCode SetRenderSize(float width, float height) override;
    ResultCode SetSize(float width, float height) override;
    ResultCode SetScaleX(float scale) override;
    ResultCode SetScaleY(float scale) override;
    ResultCode SetAttachedNode(NodeInterface* node) override;

    void AddToDrawList(ModelNodeInterface* model) override;
    uint32_t TestSphereMask(const Vector4* sphere, uint32_t* mask) override;
    uint32_t TestSphere(const Vector4* sphere) override;

    ResultCode GetFogEnabled(uint32_t* out) override { return CopyOut(out, fogEnabled_); }
    ResultCode SetFogEnabled(uint32_t enabled) override;
    ResultCode GetFogColor(float* out) override;
    ResultCode GetFogMode(uint32_t* out) override { return CopyOut(out, fogMode_); }
    ResultCode GetFogStart(float* out) override { return CopyOut(out, fogStart_); }
    ResultCode GetFogEnd(float* out) override { return CopyOut(out, fogEnd_); }
    ResultCode GetFogDensity(float* out) override { return CopyOut(out, fogDensity_); }
    ResultCode SetFogColor(float red, float green, float blue, float alpha) override;
    ResultCode SetFogMode(uint32_t mode) override;
    ResultCode SetFogStart(float start) override;
    ResultCode SetFogEnd(float end) override;

private:
    // A layer found by list and position: its record and model node (no reference held).
    struct FoundLayer {
        LayerRecord* record = nullptr;
        ModelNodeInterface* node = nullptr;
    };
    // What the sphere tests share: the extents of a sphere against the planes and the depth range.
    struct SphereExtents;

    // Both focal lengths from the half field of view and the sizes.
    void UpdateFocalLengths();
    void UpdateViewAspect();
    // Re-places every layer of both lists: overlays, then backdrops.
    ResultCode PlaceAllLayers();
    // The pick ray through pixel (x, y): origin and direction (not normalised).
    ResultCode PickRay(float x, float y, Vector4* origin, Vector4* direction);
    // Stops observing the root (or the next view) and forgets it.
    void ForgetRoot();
    void ForgetNextView();
    // The view direction and the four world frustum planes of this pass.
    void ComputeFrustum(SCXRenderLayer* layer);
    bool ComputeSphereExtents(const Vector4& sphere, SphereExtents* out) const;
    ResultCode DrawFrustumLines(SCXRenderLayer& layer);
    // The render pass's steps.
    ResultCode ClearTarget(SCXRenderLayer& layer);
    ResultCode SetCamera(SCXRenderLayer& layer);
    ResultCode SetFogAndClip(SCXRenderLayer& layer);
    void ClipToScene(SCXRenderLayer& layer);
    // Whether a shader of the model's meshes draws blended (side modes above 3 are not tested).
    bool ShadersBlend(ModelNodeInterface& node);
    // Sorts the draw list into the opaque list and the transparent chain.
    ResultCode SplitDrawList();
    // Switches on the lights nearest the model, up to the layer's limit, and keeps every scene
    // light, in that order, as the draw's lights.
    void ChooseLights(SCXRenderLayer& layer, ModelNodeInterface& node);
    ResultCode DrawModel(SCXRenderLayer& layer, ModelNodeInterface& node);
    // The opaque models in list order, then the transparent ones back to front.
    ResultCode DrawScene(SCXRenderLayer& layer);
    ResultCode DrawLayerList(uint32_t list, SCXRenderLayer& layer);

    // Layers.
    // The record and model node of the layer at `position` (from 1) of `list`.
    ResultCode FindLayer(uint32_t list, uint32_t position, FoundLayer* out);
    // A model node named "Overlay" or "Backdrop" in the node palette, with a reference for the caller.
    ResultCode MakeLayerNode(uint32_t list, ModelNodeInterface** out, uint32_t* outIndex);
    // Drops the node's palette entry and the caller's reference.
    void ReleaseLayerNode(ModelNodeInterface* node, uint32_t nodeIndex);
    // Chains the record and the node in at `position` of a list of `count` layers (past the end:
    // behind the last one).
    void LinkLayer(uint32_t list, uint32_t position, uint32_t count, LayerRecord* record, ModelNodeInterface* node);
    // Gives the layer's node the plane and a lit-texture shader showing `texture`.
    ResultCode DressLayer(uint32_t list, ModelNodeInterface& node, uint32_t texture);
    ResultCode SetLayerShaderTextures(SceneResourceInterface& shader, uint32_t texture);
    // The lit-texture shader of a layer's node (its style's shader of mesh 0), with a reference.
    ResultCode LayerShader(ModelNodeInterface& node, LitTextureShaderInterface** out);
    void ReleaseLayerShader(ModelNodeInterface& node);
    // The model data and style of a model node, each with a reference.
    ResultCode ModelStyle(ModelNodeInterface& node, ModelDataInterface** modelData, StyleInterface** style);
    // The pixel size of the layer's texture (1 where unknown) and the model data, with a reference.
    ResultCode LayerTextureSize(ModelNodeInterface& node, ModelDataInterface** modelData, float* width,
                                float* height);
    // Turns a plane that does not face the camera by its orientation.
    void FaceCamera(ModelNodeInterface& node, Matrix4* local);
    // Sets the layer's quad on the render target from its record.
    ResultCode PlaceLayer(uint32_t list, uint32_t position);
    template <typename Change>
    ResultCode ChangeLayer(uint32_t list, uint32_t position, Change change);
    template <typename Read>
    ResultCode ReadLayer(uint32_t list, uint32_t position, float* out, Read read);

    uint32_t autoSize_ = 1;
    float renderWidth_ = 1.0f;
    float renderHeight_ = 1.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float renderAspect_ = 1.0f;
    NodeInterface* groups_[2] = {};   // counted: overlay and backdrop group
    LayerRecord* layerHeads_[2] = {};
    MaterialResourceInterface* layerMaterial_ = nullptr;  // counted
    uint32_t layerMaterialIndex_ = 0;
    SCXView* nextView_ = nullptr;  // observed
    uint32_t frameCounter_ = 0;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    float width_ = 1.0f;
    float height_ = 1.0f;
    float viewAspect_ = 1.0f;
    float halfFovDegrees_ = 15.0f;
    float halfFovRadians_ = 0.2617994f;
    float focalLength_ = 0.0f;
    float renderFocalLength_ = 0.0f;
    float orthoHeight_ = 200.0f;
    uint32_t projectionMode_ = kPerspective;
    Vector4 viewDirection_{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t clearFlags_ = kBufferColor | kBufferDepth;
    float clearColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float clearAccumulation_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float clearDepth_ = 1.0f;
    uint32_t clearStencil_ = 0;
    uint32_t stateMask_ = 0;
    uint32_t stateOff_ = 0;
    Vector4 frustumPlanes_[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    float nearClip_ = 1.0f;
    float farClip_ = FLT_MAX;
    float worldNear_ = 1.0f;
    float worldFar_ = FLT_MAX;
    float depthMinimum_ = FLT_MAX;
    float depthMaximum_ = -FLT_MAX;
    uint32_t fogEnabled_ = 0;
    float fogColor_[4] = {};
    uint32_t fogMode_ = 1;
    float fogStart_ = 0.0f;
    float fogEnd_ = 1000.0f;
    float fogDensity_ = 0.0f;
    NodeInterface* root_ = nullptr;      // observed
    NodeInterface* attached_ = nullptr;  // counted
    Matrix4 world_;                      // world matrix without scale; its translation is the eye
    uint32_t worldVersion_ = 0;
};

// Registry factory of CSCXView.
ResultCode CreateView(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
