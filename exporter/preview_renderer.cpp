/*
 * Draws a scene through its own default view in a child window and lets drags move that view's
 * camera. SetScene must come before Open, which looks the view up in the node palette and fails
 * without one. Open copies the view's matrix, and Pan, Zoom and Rotate change only that copy;
 * Render writes it to the view before drawing. The pivot and pixel scale that Open works out steer
 * Pan and Rotate. Close undoes Open but keeps the palettes, so the renderer can be opened again.
 */
#include "exporter/preview_renderer.h"

#include <cmath>

#include "platform/win32/window_services.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/device.h"
#include "scx/scene/model_node.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_values.h"
#include "scx/scene/view_interface.h"

using scx::ResultCode;

namespace {

constexpr char kClassPrefix[] = "z3u_previewchild";
// Half a degree of turn per pixel, negated: a delta of 100 pixels turns by -50 degrees.
constexpr float kRadiansPerHalfDegree = -0.5f * scx::kDegreesToRadians;
constexpr float kSmallestPanStep = 0.01f;
constexpr float kSmallestPixelScale = 0.001f;
constexpr float kZoomGrowth = 0.001f;
constexpr float kShortestAxis = 0.0001f;

template <typename T>
void Hold(T*& field, T* component) {
    // The new reference is taken before the old one is given up, so passing the component already
    // held cannot destroy it in between. Null just empties the field.
    if (component) component->AddRef();
    scx::ReleaseAndClear(field);
    field = component;
}

// The class name of a renderer numbered `number`: its hexadecimal digits least significant first.
void ClassNameOf(uint32_t number, char (&out)[kChildClassNameSize]) {
    constexpr char kDigits[] = "0123456789abcdef";
    uint32_t at = 0;
    for (const char* c = kClassPrefix; *c; ++c) out[at++] = *c;
    // The lowest four bits come first, so 0x0012ab34 gives "43ba2100"; small numbers are padded
    // with zeros to eight digits.
    for (int digit = 0; digit < 8; ++digit) out[at++] = kDigits[(number >> (4 * digit)) & 0xF];
    out[at] = '\0';
}

}  // namespace

// Gives up references only: the window and the view's matrix are left alone, so an open renderer
// needs Close first, while the view is still held.
void PreviewRenderer::Release() {
    scx::ReleaseAndClear(nodePalette_);
    scx::ReleaseAndClear(modelPalette_);
    scx::ReleaseAndClear(sceneGraph_);
    scx::ReleaseAndClear(view_);
    scx::ReleaseAndClear(device_);
    scx::ReleaseAndClear(renderLayer_);
}

void PreviewRenderer::SetScene(scx::SceneGraphInterface* sceneGraph, scx::PaletteInterface* modelPalette,
                               scx::PaletteInterface* nodePalette) {
    Hold(sceneGraph_, sceneGraph);
    Hold(modelPalette_, modelPalette);
    Hold(nodePalette_, nodePalette);
}

ResultCode PreviewRenderer::Open(win32::WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    const ResultCode result = OpenSteps(parent, x, y, width, height);
    // Kept before any tool can change the camera, because Close writes this matrix back to the
    // view.
    openingViewMatrix_.CopyAffine(viewMatrix_);
    if (scx::Failed(result)) {
        // What the open made goes again, so that the next paint can try anew; the view keeps its
        // matrix, which no render changed.
        scx::ReleaseAndClear(view_);
        Close();
    }
    return result;
}

ResultCode PreviewRenderer::OpenSteps(win32::WindowHandle parent, int32_t x, int32_t y, int32_t width,
                                      int32_t height) {
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXRenderLayerSW, &renderLayer_);
    if (scx::Failed(result)) return result;
    window_ = CreateChildWindow(parent, x, y, width, height);
    if (!window_) return scx::ResultBadArgument;
    win32::DeviceContextHandle context = win32::GetDC(window_);
    if (!context) return scx::ResultBadArgument;
    const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
    result = renderLayer_->Initialize(context, &params);
    // Released before the result is looked at, so a failed initialization does not keep the device
    // context.
    win32::ReleaseDC(window_, context);
    if (scx::Failed(result)) return result;

    result = scx::CreateComponent(scx::clsid::CSCXDevice, &device_);
    if (scx::Succeeded(result)) result = device_->SetRenderLayer(renderLayer_);
    if (scx::Failed(result)) return result;
    if (!nodePalette_) return scx::ResultNotInitialized;
    uint32_t index = 0;
    result = nodePalette_->Find("defaultview", &index);
    // From here each step runs only if the one before succeeded, so `result` keeps the first
    // failure.
    if (scx::Succeeded(result))
        result = nodePalette_->GetResourcePtr(index, &scx::SCXView::kIid, reinterpret_cast<void**>(&view_));
    if (scx::Succeeded(result)) result = device_->SetView(view_);
    if (scx::Succeeded(result)) result = renderLayer_->SetWindowRect(0, 0, width, height, 0);
    if (scx::Succeeded(result)) result = view_->SetRenderSize(float(width), float(height));
    if (scx::Succeeded(result)) result = view_->SetSize(float(width), float(height));
    float fieldOfView = 0.0f;
    if (scx::Succeeded(result)) result = view_->GetFieldOfView(&fieldOfView);
    if (scx::Failed(result)) return result;
    // Pixels per unit of length at depth 1: a height of 479 and a field of view of 90 degrees give
    // 480 / (2 * 1) = 240.
    pixelScale_ = float(height + 1) / (2.0f * std::tan(fieldOfView * 0.5f * scx::kDegreesToRadians));
    ComputePivot(nodePalette_);
    return view_->GetLocalMatrix(&viewMatrix_);
}

void PreviewRenderer::Close() {
    // The window goes first, since Windows does not unregister a class that still has a window.
    // The class is unregistered even without a window, as creation can fail after registration.
    if (window_) {
        win32::DestroyWindow(window_);
        window_ = nullptr;
    }
    char name[kChildClassNameSize];
    ChildClassName(name);
    win32::UnregisterClass(name);
    if (view_) view_->SetLocalMatrix(&openingViewMatrix_);
    if (device_) device_->SetView(nullptr);
    scx::ReleaseAndClear(renderLayer_);
    scx::ReleaseAndClear(view_);
    scx::ReleaseAndClear(device_);
}

void PreviewRenderer::Render() {
    if (!view_ || !device_) return;
    if (scx::Failed(view_->SetLocalMatrix(&viewMatrix_))) return;
    device_->Render();
}

void PreviewRenderer::Pan(float dx, float dy) {
    // The inverse camera matrix brings the pivot into camera space, where z is its depth. Dividing
    // by the pixel scale makes the scene at that depth keep up with the pointer: depth 480 and
    // scale 240 move 2 units per pixel. The lower limit keeps panning possible when the pivot lies
    // level with the camera.
    const scx::Vector4 seen = viewMatrix_.InvertAffine().TransformVector4(pivot_);
    float step = std::fabs(seen.z);
    if (pixelScale_ >= kSmallestPixelScale) step /= pixelScale_;
    if (step < kSmallestPanStep) step = kSmallestPanStep;
    viewMatrix_.TranslateLocal(-step * dx, step * dy, 0.0f);
}

void PreviewRenderer::Zoom(float dy) {
    const scx::Vector4& t = viewMatrix_.translation;
    const float distance = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    const float grown = dy * kZoomGrowth * distance;
    // The larger step wins. The distance is the length of the matrix's translation, not that to
    // the pivot: for 10 pixels, 500 units away gives 5, so the camera moves 10; 5000 units away
    // gives 50.
    viewMatrix_.TranslateLocal(0.0f, 0.0f, std::fabs(dy) > std::fabs(grown) ? dy : grown);
}

void PreviewRenderer::Rotate(float dx, float dy, PreviewAxis axis) {
    const scx::Vector3 pivot{pivot_.x, pivot_.y, pivot_.z};
    if (dy != 0.0f) {
        const scx::Vector4& x = viewMatrix_.xAxis;
        const float length = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
        // The camera's own x axis is scaled to length 1, and copied before the rotation changes
        // the matrix. An axis too short to divide by becomes zero.
        const scx::Vector3 across = length < kShortestAxis ? scx::Vector3{0.0f, 0.0f, 0.0f}
                                                           : scx::Vector3{x.x / length, x.y / length, x.z / length};
        viewMatrix_.RotateAboutPivot(pivot, across, dy * kRadiansPerHalfDegree);
    }
    if (dx != 0.0f) {
        const scx::Vector3 up = axis == PreviewAxis::Y ? scx::Vector3{0.0f, 1.0f, 0.0f} : scx::Vector3{0.0f, 0.0f, 1.0f};
        viewMatrix_.RotateAboutPivot(pivot, up, dx * kRadiansPerHalfDegree);
    }
}

void PreviewRenderer::ComputePivot(scx::PaletteInterface* palette) {
    if (!palette) return;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    uint32_t models = 0, count = 0, index = 0;
    ResultCode walked = palette->GetCount(&count);
    if (scx::Succeeded(walked)) walked = palette->First(&index);
    for (uint32_t visited = 0; scx::Succeeded(walked) && visited < count; ++visited) {
        // The first round uses the index from First; later ones step on. A failure ends the walk,
        // and the pivot comes from the spheres summed so far.
        if (visited > 0 && scx::Failed(palette->Next(&index))) break;
        scx::ComponentBase* resource = nullptr;
        if (scx::Failed(palette->GetResourcePtr(index, &resource))) break;
        scx::ModelNodeInterface* model = nullptr;
        if (scx::Succeeded(resource->QueryInterface(&scx::ModelNodeInterface::kIid, reinterpret_cast<void**>(&model)))) {
            scx::Vector4 sphere;
            if (scx::Succeeded(model->GetBoundingSphere(&sphere))) {
                sum[0] += sphere.x;
                sum[1] += sphere.y;
                sum[2] += sphere.z;
                ++models;
            }
            model->Release();
        }
        resource->Release();
    }
    // Centres (0, 0, 0) and (10, 4, 2) give the pivot (5, 2, 1). Without models the factor stays
    // 1, which avoids dividing by zero and leaves the origin.
    const float share = models > 1 ? 1.0f / float(models) : 1.0f;
    pivot_.Set(sum[0] * share, sum[1] * share, sum[2] * share, 1.0f);
}

win32::WindowHandle PreviewRenderer::CreateChildWindow(win32::WindowHandle parent, int32_t x, int32_t y,
                                                       int32_t width, int32_t height) {
    char name[kChildClassNameSize];
    ChildClassName(name);
    if (!win32::RegisterClass({0, &PreviewChildWindowProc, name})) return nullptr;
    win32::WindowHandle window = win32::CreateWindowEx(0, name, nullptr, win32::kStyleChild | win32::kStyleVisible,
                                                       0, 0, 0, 0, parent);
    if (window) win32::MoveWindow(window, x, y, width, height, false);
    return window;
}

void PreviewRenderer::ChildClassName(char (&out)[kChildClassNameSize]) const {
    // The address serves as the number, so Close can rebuild the name Open registered without
    // storing it; the class cannot be copied, so the address holds.
    ClassNameOf(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)), out);
}

void PreviewRenderer::SetCamera(const scx::Matrix4& viewMatrix, const scx::Vector4& pivot, float pixelScale) {
    viewMatrix_ = viewMatrix;
    pivot_ = pivot;
    pixelScale_ = pixelScale;
}

intptr_t PreviewChildWindowProc(win32::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message < win32::kMessageMouseMove || message > win32::kMessageLeftButtonUp)
        return win32::DefWindowProc(window, message, wParam, lParam);
    const uint32_t packed = static_cast<uint32_t>(lParam);
    win32::Point point{int32_t(packed & 0xFFFF), int32_t(packed >> 16)};
    win32::WindowHandle parent = win32::GetParent(window);
    win32::ClientToScreen(window, &point);
    win32::ScreenToClient(parent, &point);
    // The position is packed again with y in the high half and x in the low. With the child at
    // (10, 20) in the parent, (5, 7) becomes (15, 27), or 0x001B000F. The mask keeps the sign bits
    // of a negative x out of y.
    const uint32_t forwarded = (uint32_t(point.y) << 16) | (uint32_t(point.x) & 0xFFFF);
    win32::SendMessage(parent, message, wParam, static_cast<intptr_t>(forwarded));
    return 0;
}
