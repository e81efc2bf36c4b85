// The view's camera: projection, sizes, clear and fog settings and the coordinate conversions.

#include "scx/scene/view.h"

#include <algorithm>
#include <cmath>

#include "scx/scene/view_render_lists.h"

namespace scx {
namespace {

// A density of ln(100) / end makes exp(-density * end) equal 0.01; the square root does the same
// for exp(-(density * end)^2).
constexpr float kLn100 = 4.6051702f;
constexpr float kSqrtLn100 = 2.145966f;

// height x 0.5 / tan(half angle); FLT_MAX where the tangent is 0.
float FocalLength(float height, float halfRadians) {
    const float tangent = std::tan(halfRadians);
    return tangent == 0.0f ? FLT_MAX : height * 0.5f / tangent;
}

bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

// The member initialisers leave both focal lengths at 0, so they are derived here from the default
// angle and heights.
CSCXView::CSCXView() { UpdateFocalLengths(); }

void CSCXView::UpdateFocalLengths() {
    // The view's own height counts with its scale, the render height without one. Every setter
    // that changes the angle or either height has to refresh the matching value.
    focalLength_ = FocalLength(height_ * scaleY_, halfFovRadians_);
    renderFocalLength_ = FocalLength(renderHeight_, halfFovRadians_);
}

void CSCXView::UpdateViewAspect() { viewAspect_ = (width_ * scaleX_) / (height_ * scaleY_); }

ResultCode CSCXView::GetClearEnabled(uint32_t buffers, uint32_t* out) {
    return CopyOut(out, (clearFlags_ & buffers) ? 1u : 0u);
}

// The buffer decides what out must have room for: one float for depth, three for color and
// accumulation, one uint32_t for stencil.
ResultCode CSCXView::GetClearValue(uint32_t buffer, void* out) {
    if (!out) return ResultInvalidPointer;
    float* floats = static_cast<float*>(out);
    switch (buffer) {
        case kBufferDepth: *floats = clearDepth_; return ResultOk;
        case kBufferAccumulation: std::copy(clearAccumulation_, clearAccumulation_ + 3, floats); return ResultOk;
        case kBufferStencil: *static_cast<uint32_t*>(out) = clearStencil_; return ResultOk;
        case kBufferColor: std::copy(clearColor_, clearColor_ + 3, floats); return ResultOk;
        default: return ResultNotDefined;
    }
}

ResultCode CSCXView::SetClearEnabled(uint32_t buffer, uint32_t enabled) {
    // Other buffers are accepted without effect, and so is a combination of flags, since the value
    // must equal one of the two.
    if (buffer != kBufferDepth && buffer != kBufferColor) return ResultOk;
    clearFlags_ = enabled ? (clearFlags_ | buffer) : (clearFlags_ & ~buffer);
    return ResultOk;
}

ResultCode CSCXView::SetClearValue(uint32_t buffer, const void* value) {
    if (!value) return ResultInvalidPointer;
    const float* floats = static_cast<const float*>(value);
    switch (buffer) {
        case kBufferDepth:
            if (!InUnitRange(*floats)) return ResultOutOfRange;
            clearDepth_ = *floats;
            return ResultOk;
        case kBufferAccumulation:
        case kBufferColor: {
            // The caller must supply four components, and all are checked before anything is
            // stored. Only the first three are kept; the stored fourth does not change.
            for (int i = 0; i < 4; ++i)
                if (!InUnitRange(floats[i])) return ResultOutOfRange;
            float* stored = buffer == kBufferColor ? clearColor_ : clearAccumulation_;
            std::copy(floats, floats + 3, stored);
            return ResultOk;
        }
        case kBufferStencil: clearStencil_ = *static_cast<const uint32_t*>(value); return ResultOk;
        default: return ResultNotDefined;
    }
}

ResultCode CSCXView::GetOffset(float* x, float* y) {
    if (!x || !y) return ResultInvalidPointer;
    *x = offsetX_;
    *y = offsetY_;
    return ResultOk;
}

ResultCode CSCXView::GetSize(float* width, float* height) {
    if (!width || !height) return ResultInvalidPointer;
    *width = width_;
    *height = height_;
    return ResultOk;
}

ResultCode CSCXView::GetRenderSize(float* width, float* height) {
    if (!width || !height) return ResultInvalidPointer;
    *width = renderWidth_;
    *height = renderHeight_;
    return ResultOk;
}

ResultCode CSCXView::SetFarClip(float distance) {
    // Written as a negated comparison so that NaN is refused as well. The near distance is not
    // consulted.
    if (!(distance >= 1.0f)) return ResultOutOfRange;
    farClip_ = distance;
    return ResultOk;
}

ResultCode CSCXView::SetNearClip(float distance) {
    if (!(distance >= 1.0f)) return ResultOutOfRange;
    nearClip_ = distance;
    return ResultOk;
}

ResultCode CSCXView::SetOffset(float x, float y) {
    offsetX_ = x;
    offsetY_ = y;
    return ResultOk;
}

ResultCode CSCXView::SetOrthoHeight(float height) {
    if (!(height > 0.0f)) return ResultOutOfRange;
    orthoHeight_ = height;
    return ResultOk;
}

ResultCode CSCXView::SetFieldOfView(float degrees) {
    // An angle of 0 is allowed: its tangent is 0 and both focal lengths become FLT_MAX.
    if (!(degrees >= 0.0f && degrees <= 180.0f)) return ResultOutOfRange;
    halfFovDegrees_ = degrees * 0.5f;
    halfFovRadians_ = halfFovDegrees_ * kDegreesToRadians;
    UpdateFocalLengths();
    return ResultOk;
}

ResultCode CSCXView::SetProjectionMode(uint32_t mode) {
    projectionMode_ = mode;
    return ResultOk;
}

ResultCode CSCXView::SetRenderSize(float width, float height) {
    // An unchanged size returns before autoSize_ is cleared, so the render size can still be taken
    // over from SetSize later.
    if (width == renderWidth_ && height == renderHeight_) return ResultOk;
    if (!(width > 0.0f) || !(height > 0.0f)) return ResultOutOfRange;
    renderWidth_ = width;
    renderHeight_ = height;
    // Ends the takeover of the view size as render size, also when SetSize itself made this call.
    autoSize_ = 0;
    renderAspect_ = width / height;
    renderFocalLength_ = FocalLength(renderHeight_, halfFovRadians_);
    return PlaceAllLayers();
}

ResultCode CSCXView::SetSize(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f)) return ResultOutOfRange;
    const bool changed = width != width_ || height != height_;
    ResultCode result = ResultOk;
    if (changed) {
        // Until a render size is set, the view size serves as one too, except for a width of 1.
        // This has to precede the chain scales below, which divide by the render size.
        if (autoSize_ && width != 1.0f) result = SetRenderSize(width, height);
        width_ = width;
        height_ = height;
        UpdateViewAspect();
        focalLength_ = FocalLength(height_ * scaleY_, halfFovRadians_);
    }
    // The following views are scaled by the ratio of this view's scaled size to its render size:
    // width 800 at scale 1 over a render width of 400 gives 2. This is passed on even when the
    // size is unchanged.
    const float chainScaleX = scaleX_ * width / renderWidth_;
    const float chainScaleY = scaleY_ * height / renderHeight_;
    SCXView* view = nullptr;
    GetNextView(&view);
    while (view && Succeeded(result)) {
        result = view->SetScaleX(chainScaleX);
        if (Succeeded(result)) result = view->SetScaleY(chainScaleY);
        // The successor is fetched while the reference to the current view is still held.
        SCXView* next = nullptr;
        view->GetNextView(&next);
        view->Release();
        view = next;
    }
    // A failure ends the loop only after the step to the next view, whose reference must still be
    // given back.
    if (view) view->Release();
    if (changed && Succeeded(result)) result = PlaceAllLayers();
    // ResultCannotFind from the chain or the layers does not count as a failure of setting the
    // size.
    return result == ResultCannotFind ? ResultOk : result;
}

ResultCode CSCXView::SetScaleX(float scale) {
    scaleX_ = scale;
    // The focal lengths depend on heights only, so the aspect is all that changes here.
    UpdateViewAspect();
    return ResultOk;
}

ResultCode CSCXView::SetScaleY(float scale) {
    if (scale == scaleY_) return ResultOk;
    scaleY_ = scale;
    UpdateViewAspect();
    focalLength_ = FocalLength(height_ * scaleY_, halfFovRadians_);
    PlaceAllLayers();
    return ResultOk;
}

ResultCode CSCXView::SetFogEnabled(uint32_t enabled) {
    fogEnabled_ = enabled;
    return ResultOk;
}

ResultCode CSCXView::GetFogColor(float* out) {
    if (!out) return ResultInvalidPointer;
    std::copy(fogColor_, fogColor_ + 4, out);
    return ResultOk;
}

ResultCode CSCXView::SetFogColor(float red, float green, float blue, float alpha) {
    fogColor_[0] = red;
    fogColor_[1] = green;
    fogColor_[2] = blue;
    fogColor_[3] = alpha;
    return ResultOk;
}

ResultCode CSCXView::SetFogMode(uint32_t mode) {
    fogMode_ = mode;
    // The density follows from fogEnd_: with an end of 1000, mode 1 gives about 0.0046 and mode 2
    // about 0.0021. Any other mode gets 1.
    fogDensity_ = mode == 1 ? kLn100 / fogEnd_ : mode == 2 ? kSqrtLn100 / fogEnd_ : 1.0f;
    return ResultOk;
}

ResultCode CSCXView::SetFogStart(float start) {
    fogStart_ = start;
    return ResultOk;
}

ResultCode CSCXView::SetFogEnd(float end) {
    fogEnd_ = end;
    // Setting the same mode again recomputes the density, which depends on the end distance.
    return SetFogMode(fogMode_);
}

ResultCode CSCXView::WindowToView(float x, float y, Vector3* out) {
    if (!out) return ResultInvalidPointer;
    // Pixels are measured from the middle of the first to the last one, so in a render width of
    // 800 the centre is 399.5. The aspect ratio corrects x for a render target shaped differently
    // from the view.
    const float a = (x - (renderWidth_ - 1.0f) * 0.5f) * (viewAspect_ / renderAspect_);
    // Window y grows downwards and view y upwards, hence the reversed difference.
    const float b = (renderHeight_ - 1.0f) * 0.5f - y;
    // Orthographic pixels become view units: an orthoHeight_ of 200 over 600 pixels makes each a
    // third of a unit. In perspective the offsets stay in pixels, matching the focal length in
    // pixels used as depth.
    const float s = projectionMode_ == kOrthographic ? orthoHeight_ / renderHeight_ : 1.0f;
    out->Set(a * s, b * s, -renderFocalLength_);
    return ResultOk;
}

ResultCode CSCXView::ViewToWindow(const Vector3* point, int32_t* x, int32_t* y) {
    if (!point || !x || !y) return ResultInvalidPointer;
    // The view looks along negative z, so visible points lie between -farClip_ and -nearClip_. As
    // the near distance is at least 1, this also keeps the division by z below away from 0.
    if (point->z > -nearClip_ || point->z < -farClip_) return ResultViewPointOutside;
    // Pixels per view unit at the point's depth: a focal length of 1000 and z = -500 give 2, so x
    // = 10 lands 20 pixels right of the centre when the aspects agree.
    const float d = projectionMode_ == kOrthographic ? renderHeight_ / orthoHeight_
                                                     : -(renderFocalLength_ / point->z);
    // Rounding down, not towards zero, turns -0.5 into -1, so a point just outside the left or top
    // edge is not taken for pixel 0.
    const float windowX = std::floor(point->x * d / (viewAspect_ / renderAspect_) + renderWidth_ * 0.5f);
    const float windowY = std::floor(renderHeight_ * 0.5f - point->y * d);
    // The negated ranges reject NaN too, and x and y are written only once both coordinates have
    // passed.
    if (!(windowX >= 0.0f && windowX <= renderWidth_ - 1.0f) || !(windowY >= 0.0f && windowY <= renderHeight_ - 1.0f))
        return ResultViewPointOutside;
    *x = int32_t(windowX);
    *y = int32_t(windowY);
    return ResultOk;
}

ResultCode CreateView(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXView>(interfaceId, out);
}

}  // namespace scx
