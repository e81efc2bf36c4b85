#pragma once
// The view interface: the camera node. A scene node with a perspective or orthographic projection, a
// rectangle on the render target, clear and fog settings, overlay and backdrop layers, and the
// render pass that draws its root node's subtree through a render layer. Views chain: the device
// draws the first and then each next view.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/scene/node_walks.h"
#include "scx/scene/render_values.h"

namespace scx {

class MaterialResourceInterface;
class ModelNodeInterface;

inline constexpr ComponentGuid IID_SCXView = MakeGuid("1BC64F6D-8C2D-47BC-93EC-3E53B7BF04F2");

inline constexpr ResultCode ResultViewPointOutside = MakeResult(0x820BA006u);  // outside the clip range or window
inline constexpr ResultCode ResultLayerOutOfRange = MakeResult(0x820BA007u);   // no layer at that position

inline constexpr float kDegreesToRadians = 0.017453292f;

enum ProjectionMode : uint32_t { kPerspective = 0, kOrthographic = 1 };
// The two layer lists: overlays in front of the scene, backdrops behind it.
enum LayerList : uint32_t { kOverlays = 0, kBackdrops = 1 };

class SCXView : public NodeInterface {
public:
    static constexpr const ComponentGuid& kIid = IID_SCXView;
    using NodeInterface::Pick;

    virtual float GetViewAspect() = 0;

    // Layers: list 0 or 1, positions from 1.
    virtual ResultCode GetLayerCount(uint32_t list, uint32_t* out) = 0;
    virtual ResultCode AddLayer(uint32_t list, uint32_t position, uint32_t texture, float x, float y,
                                float rotation, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    virtual ResultCode AppendLayer(uint32_t list, uint32_t texture, float x, float y, float rotation, uint32_t,
                                   uint32_t, uint32_t, uint32_t) = 0;
    virtual ResultCode RemoveLayer(uint32_t list, uint32_t position) = 0;
    virtual ResultCode GetLayerPosition(uint32_t list, uint32_t position, float* x, float* y) = 0;
    virtual ResultCode SetLayerPosition(uint32_t list, uint32_t position, float x, float y) = 0;
    virtual ResultCode GetLayerTexture(uint32_t list, uint32_t position, uint32_t* texture) = 0;
    virtual ResultCode SetLayerTexture(uint32_t list, uint32_t position, uint32_t texture) = 0;
    virtual ResultCode GetLayerScale(uint32_t list, uint32_t position, float* scale) = 0;
    virtual ResultCode SetLayerScale(uint32_t list, uint32_t position, float scale) = 0;
    virtual ResultCode GetLayerRotation(uint32_t list, uint32_t position, float* degrees) = 0;
    virtual ResultCode SetLayerRotation(uint32_t list, uint32_t position, float degrees) = 0;
    virtual ResultCode GetLayerRegistration(uint32_t list, uint32_t position, float* x, float* y) = 0;
    virtual ResultCode SetLayerRegistration(uint32_t list, uint32_t position, float x, float y) = 0;
    // Only check that the layer exists.
    virtual ResultCode ReservedLayerGet(uint32_t list, uint32_t position, uint32_t value) = 0;
    virtual ResultCode ReservedLayerSet(uint32_t list, uint32_t position, uint32_t value) = 0;
    virtual ResultCode GetLayerBlend(uint32_t list, uint32_t position, float* percent) = 0;
    virtual ResultCode SetLayerBlend(uint32_t list, uint32_t position, float percent) = 0;

    // 0 bottom, 1 top, 2 right, 3 left; no range check.
    virtual const Vector4* GetFrustumPlane(uint32_t index) = 0;
    virtual ResultCode GetClearEnabled(uint32_t buffers, uint32_t* out) = 0;
    virtual ResultCode GetClearValue(uint32_t buffer, void* out) = 0;
    virtual float GetFocalLength() = 0;
    virtual float GetFarClip() = 0;
    virtual float GetNearClip() = 0;
    // With a reference added; a null out does nothing.
    virtual ResultCode GetNextView(SCXView** out) = 0;
    virtual ResultCode GetOffset(float* x, float* y) = 0;
    virtual ResultCode GetOrthoHeight(float* out) = 0;
    virtual ResultCode GetFieldOfView(float* degrees) = 0;
    virtual ResultCode GetProjectionMode(uint32_t* out) = 0;
    // Without a reference.
    virtual ResultCode GetRootNode(NodeInterface** out) = 0;
    virtual ResultCode GetSize(float* width, float* height) = 0;
    virtual ResultCode GetRenderSize(float* width, float* height) = 0;
    virtual ResultCode GetAttachedNode(NodeInterface** out) = 0;
    // The models under the root node on the ray through pixel (x, y), nearest first.
    virtual ResultCode Pick(float x, float y, ComponentBase** outList) = 0;
    // The model node of the nearest hit there, without a reference; *out is left as it was when
    // nothing is hit.
    virtual ResultCode PickFirstModel(float x, float y, NodeInterface** out) = 0;
    virtual ResultCode WindowToView(float x, float y, Vector3* out) = 0;
    virtual ResultCode ViewToWindow(const Vector3* point, int32_t* x, int32_t* y) = 0;
    virtual ResultCode Render(SCXRenderLayer* layer, int32_t x, int32_t y) = 0;
    virtual ResultCode SetClearEnabled(uint32_t buffer, uint32_t enabled) = 0;
    virtual ResultCode SetClearValue(uint32_t buffer, const void* value) = 0;
    virtual ResultCode SetFarClip(float distance) = 0;
    virtual ResultCode SetNearClip(float distance) = 0;
    // Chains `view` (or nothing) behind this one; a view that leads back here lets go of this one
    // first, so that no circle forms. The view itself is refused (ResultBadArgument).
    virtual ResultCode SetNextView(SCXView* view) = 0;
    virtual ResultCode SetOffset(float x, float y) = 0;
    virtual ResultCode SetOrthoHeight(float height) = 0;
    virtual ResultCode SetFieldOfView(float degrees) = 0;
    virtual ResultCode SetProjectionMode(uint32_t mode) = 0;
    virtual ResultCode SetRootNode(NodeInterface* node) = 0;
    virtual ResultCode SetRenderSize(float width, float height) = 0;
    virtual ResultCode SetSize(float width, float height) = 0;
    virtual ResultCode SetScaleX(float scale) = 0;
    virtual ResultCode SetScaleY(float scale) = 0;
    virtual ResultCode SetAttachedNode(NodeInterface* node) = 0;

    // Culling during the render pass.
    virtual void AddToDrawList(ModelNodeInterface* model) = 0;
    // 0 outside (mask 63), 1 crossing a plane, 2 wholly inside.
    virtual uint32_t TestSphereMask(const Vector4* sphere, uint32_t* mask) = 0;
    virtual uint32_t TestSphere(const Vector4* sphere) = 0;

    virtual ResultCode GetFogEnabled(uint32_t* out) = 0;
    virtual ResultCode SetFogEnabled(uint32_t enabled) = 0;
    virtual ResultCode GetFogColor(float* out) = 0;  // four floats
    virtual ResultCode GetFogMode(uint32_t* out) = 0;
    virtual ResultCode GetFogStart(float* out) = 0;
    virtual ResultCode GetFogEnd(float* out) = 0;
    virtual ResultCode GetFogDensity(float* out) = 0;
    virtual ResultCode SetFogColor(float red, float green, float blue, float alpha) = 0;
    // 0 linear, 1 exponential, 2 exponential squared.
    virtual ResultCode SetFogMode(uint32_t mode) = 0;
    virtual ResultCode SetFogStart(float start) = 0;
    virtual ResultCode SetFogEnd(float end) = 0;

protected:
    ~SCXView() = default;
};

}  // namespace scx
