#pragma once
// CSCXDevice: binds one render layer to a chain of views and draws one frame per Render; measures
// the frame rate over the last 128 frames and publishes the frame-rate factor that automatic level
// of detail reads.

#include <cfloat>
#include <cstdint>

#include "platform/win32/handles.h"
#include "scx/foundation/component.h"

namespace scx {

class PerformanceTimerInterface;
class SCXRenderLayer;
class SCXView;

inline constexpr ComponentGuid IID_SCXDevice = MakeGuid("4984E838-C417-444E-9444-0EAC26E6665E");

// The process-wide frame-rate factor: 1.0 unless the device measures its frame rate.
float FrameRateFactor();
void ResetFrameRateFactorForTests();

class SCXDevice : public ComponentBase {
public:
    static constexpr const ComponentGuid& kIid = IID_SCXDevice;

    // Always ResultNotDefined.
    virtual ResultCode Reserved(uint32_t) = 0;
    virtual ResultCode GetViewportOrigin(float* x, float* y) = 0;
    virtual ResultCode GetViewportSize(float* width, float* height) = 0;
    // Keeps the layer, sets its initial state and starts the frame clock.
    virtual ResultCode SetRenderLayer(SCXRenderLayer* layer) = 0;
    virtual ResultCode Render() = 0;
    virtual ResultCode SetView(SCXView* view) = 0;
    virtual ResultCode SetDeviceContext(win32::DeviceContextHandle context) = 0;
    virtual ResultCode SetViewportSize(float width, float height) = 0;
    virtual ResultCode SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) = 0;
    virtual ResultCode SetViewportOrigin(float x, float y) = 0;
    virtual ResultCode GetFrameRateCeiling(float* out) = 0;
    virtual ResultCode SetFrameRateCeiling(float rate) = 0;
    virtual ResultCode GetTargetFrameRate(float* out) = 0;
    virtual ResultCode SetTargetFrameRate(float rate) = 0;
    virtual ResultCode GetMeasuring(uint32_t* out) = 0;
    virtual ResultCode SetMeasuring(uint32_t measuring) = 0;
    // With a reference added.
    virtual ResultCode GetView(SCXView** out) = 0;
    virtual ResultCode SetPixelAspect(float aspect) = 0;

protected:
    ~SCXDevice() = default;
};

class CSCXDevice final : public Component<CSCXDevice, SCXDevice> {
public:
    ~CSCXDevice();

    ResultCode Reserved(uint32_t) override { return ResultNotDefined; }
    ResultCode GetViewportOrigin(float* x, float* y) override;
    ResultCode GetViewportSize(float* width, float* height) override;
    ResultCode SetRenderLayer(SCXRenderLayer* layer) override;
    ResultCode Render() override;
    ResultCode SetView(SCXView* view) override;
    ResultCode SetDeviceContext(win32::DeviceContextHandle context) override;
    ResultCode SetViewportSize(float width, float height) override;
    ResultCode SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flag) override;
    ResultCode SetViewportOrigin(float x, float y) override;
    ResultCode GetFrameRateCeiling(float* out) override { return CopyOut(out, ceiling_); }
    ResultCode SetFrameRateCeiling(float rate) override;
    ResultCode GetTargetFrameRate(float* out) override { return CopyOut(out, target_); }
    ResultCode SetTargetFrameRate(float rate) override;
    ResultCode GetMeasuring(uint32_t* out) override { return CopyOut(out, measuring_); }
    ResultCode SetMeasuring(uint32_t measuring) override;
    ResultCode GetView(SCXView** out) override;
    ResultCode SetPixelAspect(float aspect) override;

private:
    static constexpr uint32_t kRingSize = 128;

    // Takes this frame's time stamp and updates the measured rate and the frame-rate factor.
    void MeasureFrame();
    // The layer's viewport with x and y (keep) or width and height replaced.
    ResultCode ChangeViewport(bool origin, float first, float second);

    float frameRate_ = 0.0f;
    uint32_t measuring_ = 0;
    float target_ = 30.0f;
    float ceiling_ = FLT_MAX;
    PerformanceTimerInterface* timer_ = nullptr;  // counted
    uint32_t stamps_[kRingSize] = {};
    uint32_t writeIndex_ = 0;
    uint32_t stampCount_ = 0;
    float pixelAspect_ = 1.0f;
    SCXRenderLayer* layer_ = nullptr;  // counted
    SCXView* firstView_ = nullptr;     // counted
};

// Registry factory of CSCXDevice.
ResultCode CreateDevice(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
