/*
 * Renders a chain of views through one layer and turns the time between frames into a factor that
 * other code reads through FrameRateFactor. Render needs a layer from SetRenderLayer, which also
 * creates the timer that MeasureFrame reads. Render walks the chain from firstView_ and then
 * presents once for all views. The setters for the rates, measuring and pixel aspect only store
 * values, which take effect in a later Render.
 */
#include "scx/scene/device.h"

#include <algorithm>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/performance_timer.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_values.h"
#include "scx/scene/view_interface.h"
#include "scx/scene/view_render_lists.h"

namespace scx {
namespace {

constexpr uint32_t kFrameStopwatch = 0;
constexpr int32_t kViewportWithoutView = 100000;
constexpr float kMaxFactorSpan = 9.0f;

float frameRateFactor = 1.0f;

}  // namespace

float FrameRateFactor() { return frameRateFactor; }
void ResetFrameRateFactorForTests() { frameRateFactor = 1.0f; }

CSCXDevice::~CSCXDevice() {
    ReleaseAndClear(firstView_);
    ReleaseAndClear(layer_);
    ReleaseAndClear(timer_);
}

ResultCode CSCXDevice::GetViewportOrigin(float* x, float* y) {
    if (!x || !y || !layer_) return ResultInvalidPointer;
    int32_t vx = 0, vy = 0, width = 0, height = 0;
    const ResultCode read = layer_->GetViewport(&vx, &vy, &width, &height);
    *x = float(vx);
    *y = float(vy);
    return read;
}

ResultCode CSCXDevice::GetViewportSize(float* width, float* height) {
    if (!width || !height || !layer_) return ResultInvalidPointer;
    int32_t x = 0, y = 0, w = 0, h = 0;
    const ResultCode read = layer_->GetViewport(&x, &y, &w, &h);
    *width = float(w);
    *height = float(h);
    return read;
}

ResultCode CSCXDevice::ChangeViewport(bool origin, float first, float second) {
    if (!layer_) return ResultInvalidPointer;
    int32_t x = 0, y = 0, width = 0, height = 0;
    // The layer takes all four values at once, so the pair that stays is read back first.
    // Fractions are cut: a width of 800.9 becomes 800.
    layer_->GetViewport(&x, &y, &width, &height);
    if (origin) {
        x = int32_t(first);
        y = int32_t(second);
    } else {
        width = int32_t(first);
        height = int32_t(second);
    }
    layer_->SetViewport(x, y, width, height);
    return ResultOk;
}

ResultCode CSCXDevice::SetViewportSize(float width, float height) { return ChangeViewport(false, width, height); }

ResultCode CSCXDevice::SetViewportOrigin(float x, float y) { return ChangeViewport(true, x, y); }

ResultCode CSCXDevice::SetRenderLayer(SCXRenderLayer* layer) {
    if (!layer) return ResultInvalidPointer;
    ReleaseAndClear(layer_);
    layer_ = layer;
    layer->MakeCurrent();
    layer->AddRef();
    layer->SetCullMode(kCullBack);
    layer->Enable(kCapabilityFaceCulling, 0);
    layer->Enable(kCapabilityDepthTest, 0);
    layer->Enable(kCapabilityTextureUnit, 0);
    layer->Enable(kCapabilityLighting, 0);
    ResultCode result = ResultOk;
    // Made once and kept for later layers. If this fails the layer stays bound and Render skips
    // the measuring.
    if (!timer_) result = CreateComponent(clsid::CSCXPerformanceTimer, &timer_);
    if (timer_) timer_->StartTimer(kFrameStopwatch);
    return result;
}

void CSCXDevice::MeasureFrame() {
    uint32_t now = 0;
    timer_->GetElapsed(kFrameStopwatch, &now);
    if (stampCount_ > 0) {
        // Until the ring is full the oldest stamp is in slot 0; afterwards it is in the slot about
        // to be overwritten, so the span covers 128 frames.
        const uint32_t oldest = stamps_[stampCount_ == kRingSize ? writeIndex_ : 0];
        // Unsigned subtraction gives the right span even when the clock has wrapped past zero
        // once.
        const uint32_t span = now - oldest;
        // With 10 stamps and a span of 250 the rate is 10 * 1000 / 250 = 40. A span of 0 keeps the
        // previous rate, as it cannot be divided by.
        if (span != 0) frameRate_ = float(stampCount_) * 1000.0f / float(span);
        const float limit = std::min(target_, ceiling_);
        // Above 1 when faster than the limit, below 1 when slower. With a limit of 30, a rate of
        // 40 gives 11, 28 gives 1/3, and 21 or less gives 0.1, the lowest value.
        frameRateFactor = frameRate_ > limit ? frameRate_ + 1.0f - limit
                                             : 1.0f / (std::min(limit - frameRate_, kMaxFactorSpan) + 1.0f);
    }
    stamps_[writeIndex_] = now;
    stampCount_ = std::min(stampCount_ + 1, kRingSize);
    writeIndex_ = (writeIndex_ + 1) % kRingSize;
}

ResultCode CSCXDevice::Render() {
    if (!layer_ || Failed(layer_->MakeCurrent())) return ResultNotInitialized;
    SCXView* view = firstView_;
    // The walk holds its own reference, so the view outlives a SetView made while it renders.
    if (view) view->AddRef();
    if (view && measuring_ && timer_) MeasureFrame();
    else frameRateFactor = 1.0f;
    layer_->SetPixelAspect(pixelAspect_);
    ForgetPreparedRoot();
    ResultCode viewFailure = ResultOk;
    bool drawn = false;
    while (view) {
        const ResultCode rendered = view->Render(layer_, 0, 0);
        // A failed view does not stop the others. The last failure is answered after the frame is
        // presented, unless Present fails and its code is answered instead.
        if (Failed(rendered)) viewFailure = rendered;
        else drawn = true;
        SCXView* next = nullptr;
        // Fetched before the current view is let go; the loop releases the next view in its turn.
        view->GetNextView(&next);
        view->Release();
        view = next;
    }
    if (!firstView_) layer_->SetViewport(0, 0, kViewportWithoutView, kViewportWithoutView);
    if (drawn) {
        const ResultCode presented = layer_->Present();
        if (Failed(presented)) return presented;
    }
    return viewFailure;
}

ResultCode CSCXDevice::SetView(SCXView* view) {
    // The new view is referenced before the old one is released, so setting the view already held
    // cannot destroy it.
    if (view) view->AddRef();
    ReleaseAndClear(firstView_);
    firstView_ = view;
    return ResultOk;
}

ResultCode CSCXDevice::SetDeviceContext(win32::DeviceContextHandle context) {
    if (!context) return ResultInvalidPointer;
    // Without a layer the call succeeds, but the context is not kept for a layer set later.
    return layer_ ? layer_->SetDeviceContext(context) : ResultOk;
}

ResultCode CSCXDevice::SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) {
    return layer_ ? layer_->SetWindowRect(x, y, width, height, flag) : ResultOk;
}

ResultCode CSCXDevice::SetFrameRateCeiling(float rate) {
    ceiling_ = rate;
    return ResultOk;
}

ResultCode CSCXDevice::SetTargetFrameRate(float rate) {
    target_ = rate;
    return ResultOk;
}

ResultCode CSCXDevice::SetMeasuring(uint32_t measuring) {
    measuring_ = measuring;
    return ResultOk;
}

ResultCode CSCXDevice::GetView(SCXView** out) {
    if (!out) return ResultInvalidPointer;
    *out = firstView_;
    if (firstView_) firstView_->AddRef();
    return ResultOk;
}

ResultCode CSCXDevice::SetPixelAspect(float aspect) {
    // The negated test refuses NaN along with zero and negative values.
    if (!(aspect > 0.0f)) return ResultOutOfRange;
    pixelAspect_ = aspect;
    return ResultOk;
}

ResultCode CreateDevice(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXDevice>(interfaceId, out);
}

}  // namespace scx
