// The model resource in the preview: the resolution chosen for the view, then the drawing through
// the modifier chain.

#include <cmath>

#include "scx/scene/device.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/view_interface.h"

namespace scx {

namespace {

constexpr uint32_t kResolutionFromView = 1;
// Resolutions per unit of the model's size on screen.
constexpr float kPerspectiveDetail = 2000.0f;
constexpr float kOrthographicDetail = 500.0f;

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The resolution that shows the model at the detail its size on the view calls for, as a share of
// `count`.
float FractionForView(ModelNodeInterface& modelNode, SCXView& view, float bias, uint32_t count) {
    Vector4 sphere;
    modelNode.GetModelSphere(&sphere);
    float width = 0.0f, height = 0.0f;
    view.GetSize(&width, &height);
    const float size = FrameRateFactor() * sphere.w * height * bias;
    uint32_t projection = kPerspective;
    view.GetProjectionMode(&projection);
    float wanted = 0.0f;
    if (projection == kPerspective) {
        float fieldOfView = 0.0f;
        view.GetFieldOfView(&fieldOfView);
        const float distance = Distance(modelNode.GetWorldPositionPtr(), view.GetWorldPositionPtr());
        wanted = size * kPerspectiveDetail / (distance * fieldOfView);
    } else {
        float orthoHeight = 0.0f;
        view.GetOrthoHeight(&orthoHeight);
        wanted = size * kOrthographicDetail / orthoHeight;
    }
    // A model without size (no radius at the eye gives 0 / 0) wants none.
    if (!(wanted > 0.0f)) return 0.0f;
    return wanted < float(count) ? wanted / float(count) : 1.0f;
}

}  // namespace

ResultCode CSCXModelResource::ChooseResolution(ModelNodeInterface& modelNode, SCXView& view) {
    uint32_t count = 0;
    if (!controller_ || Failed(GetResolutionCount(&count)) || count == 0) return ResultOk;
    const float fraction = resolutionMode_ == kResolutionFromView
                               ? FractionForView(modelNode, view, resolutionBias_, count)
                               : resolutionFraction_;
    return SetResolutionFraction(fraction);
}

ResultCode CSCXModelResource::Render(SCXRenderLayer* layer, ModelNodeInterface* modelNode,
                                     ModifierParamInterface* parameterChain, uint32_t lightCount,
                                     LightNodeInterface* const* lights, SCXView* view) {
    if (!modelNode || !view) return ResultInvalidPointer;
    const ResultCode chosen = ChooseResolution(*modelNode, *view);
    if (Failed(chosen)) return chosen;
    if (!next_) return DrawWithShaders({layer, modelNode, lightCount, lights, view});
    next_->SetModelData(modelData_);
    return next_->Render(layer, modelNode, parameterChain, lightCount, lights, view);
}

}  // namespace scx
