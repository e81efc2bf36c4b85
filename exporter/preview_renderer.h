#pragma once
// The rendering state behind the export preview: the software render layer and a device drawing
// the scene through its default view into a child window over the preview's viewport, and the
// camera moves of the preview's three tools. Every render puts the tools' camera on the scene's
// own view; closing puts back the matrix the view had when the renderer opened.

#include <cstdint>

#include "platform/win32/window.h"
#include "scx/foundation/matrix4.h"
#include "scx/scene/palette.h"

namespace scx {
class SCXDevice;
class SCXRenderLayer;
class SCXView;
class SceneGraphInterface;
}  // namespace scx

// The scene axis about which a horizontal drag turns the camera.
enum class PreviewAxis : int32_t { Y = 0, Z = 1 };

// "z3u_previewchild", 8 hexadecimal digits and the terminator.
inline constexpr uint32_t kChildClassNameSize = 25;

class PreviewRenderer {
public:
    PreviewRenderer() = default;
    ~PreviewRenderer() { Release(); }
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Releases and clears node palette, model palette, scene graph, view, device and render layer.
    void Release();
    // Keeps a reference to each, giving up those held before.
    void SetScene(scx::SceneGraphInterface* sceneGraph, scx::PaletteInterface* modelPalette,
                  scx::PaletteInterface* nodePalette);
    // Makes the layer, the child window at (x, y) of the parent and the device, and binds the
    // scene's "defaultview"; the first failing step's result.
    scx::ResultCode Open(win32::WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height);
    void Close();
    // Puts the camera on the view and draws; nothing when the view refuses the matrix.
    void Render();

    // The tools; deltas in pixels. Pan: new - old; Zoom: old y - new y; Rotate: old - new.
    void Pan(float dx, float dy);
    void Zoom(float dy);
    void Rotate(float dx, float dy, PreviewAxis axis);

    // The pivot: the mean of the model nodes' bounding-sphere centres (the origin without any).
    void ComputePivot(scx::PaletteInterface* palette);
    win32::WindowHandle CreateChildWindow(win32::WindowHandle parent, int32_t x, int32_t y, int32_t width,
                                          int32_t height);
    void ChildClassName(char (&out)[kChildClassNameSize]) const;

    bool IsOpen() const { return window_ != nullptr; }
    win32::WindowHandle Window() const { return window_; }
    const scx::Matrix4& ViewMatrix() const { return viewMatrix_; }
    const scx::Vector4& Pivot() const { return pivot_; }
    float PixelScale() const { return pixelScale_; }
    // Tests place the camera and the pivot without a scene.
    void SetCamera(const scx::Matrix4& viewMatrix, const scx::Vector4& pivot, float pixelScale);

private:
    scx::ResultCode OpenSteps(win32::WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height);

    win32::WindowHandle window_ = nullptr;
    scx::SceneGraphInterface* sceneGraph_ = nullptr;
    scx::PaletteInterface* nodePalette_ = nullptr;
    scx::PaletteInterface* modelPalette_ = nullptr;
    scx::SCXRenderLayer* renderLayer_ = nullptr;
    scx::SCXDevice* device_ = nullptr;
    scx::SCXView* view_ = nullptr;
    scx::Matrix4 viewMatrix_;
    scx::Matrix4 openingViewMatrix_;
    scx::Vector4 pivot_{0.0f, 0.0f, 0.0f, 1.0f};
    float pixelScale_ = 1.0f;
};

// The child window's procedure: mouse moves and left-button presses go on to the parent, in the
// parent's client coordinates.
intptr_t PreviewChildWindowProc(win32::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
