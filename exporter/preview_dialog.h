#pragma once
// The export preview: a non-modal dialog that shows the converted scene through its default view,
// lets the person move the camera with three tools, and writes the dump, the file and the size
// report when it closes (nothing when it is cancelled), seen through the camera as it was left.

#include <cstdint>

#include "exporter/export_options.h"
#include "exporter/preview_renderer.h"
#include "hvx_dialog.h"
#include "hvx_string.h"
#include "hvx_userarea.h"

class ExportSceneContext;

// What a drag with the left mouse button does to the camera.
enum class PreviewTool : int32_t { Move = 0, Scale = 1, Rotate = 2 };

// Resources and gadgets of the preview dialog.
namespace preview_id {
inline constexpr int32_t kLayout = 10031;
inline constexpr int32_t kTitleString = 10003;
inline constexpr int32_t kViewportGroup = 10032;
inline constexpr int32_t kViewport = 10033;
inline constexpr int32_t kToolGroup = 10034;
inline constexpr int32_t kAxisGroup = 10035;
inline constexpr int32_t kMove = 10036;
inline constexpr int32_t kScale = 10037;
inline constexpr int32_t kRotate = 10038;
inline constexpr int32_t kYAxis = 10039;
inline constexpr int32_t kZAxis = 10040;
inline constexpr int32_t kCancel = 10041;
inline constexpr int32_t kWrite = 10042;
}  // namespace preview_id

// The user area that owns the renderer: paints open it and render, drags move the camera.
class PreviewViewport final : public hvx::GuiUserArea {
public:
    PreviewViewport() = default;
    // Closes an open renderer.
    ~PreviewViewport() override;

    bool SetScene(ExportSceneContext* scene);
    void SetTool(PreviewTool tool) { tool_ = tool; }
    void SetAxis(PreviewAxis axis) { axis_ = axis; }
    // Closes the renderer, which puts the view's matrix from before the preview back.
    void Close();

    bool QueryMinSize(int32_t* width, int32_t* height) override;
    void OnResize(int32_t width, int32_t height) override;
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    bool OnInput(const hvx::BaseContainer& message) override;
    int32_t OnMessage(const hvx::BaseContainer& message, hvx::BaseContainer& result) override;

    PreviewTool Tool() const { return tool_; }
    PreviewAxis Axis() const { return axis_; }
    bool Opened() const { return opened_; }
    PreviewRenderer& Renderer() { return renderer_; }

private:
    void CloseRenderer();

    win32::WindowHandle ownerWindow_ = nullptr;
    ExportSceneContext* scene_ = nullptr;  // not owned
    PreviewRenderer renderer_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool opened_ = false;
    PreviewTool tool_ = PreviewTool::Rotate;
    PreviewAxis axis_ = PreviewAxis::Y;
};

class PreviewDialog final : public hvx::GuiDialog {
public:
    // Puts itself at the head of the list of preview dialogs.
    PreviewDialog();
    // Releases a scene still held (never written).
    ~PreviewDialog() override;

    // Takes the scene out of `*scene` (which becomes null), copies the options and the name;
    // a scene held before is released. Null arguments leave no scene and keep the options.
    bool SetScene(ExportSceneContext** scene, const ExportOptions* options, const hvx::String& name);

    bool BuildLayout() override;
    bool FillValues() override;
    bool OnCommand(int32_t id, const hvx::BaseContainer& message) override;
    // Unless cancelled writes the dump, the file and the report; then frees the scene. Always 0.
    int32_t QueryClose() override;

    PreviewDialog* Next() const { return next_; }
    PreviewViewport& Viewport() { return viewport_; }
    const ExportSceneContext* Scene() const { return scene_; }

private:
    void SetToolToggles(int32_t move, int32_t scale, int32_t rotate);
    void SetAxisToggles(int32_t y, int32_t z);
    void ReleaseScene();

    PreviewDialog* next_ = nullptr;
    PreviewViewport viewport_;
    ExportSceneContext* scene_ = nullptr;  // owned
    ExportOptions options_;
    hvx::String targetName_;
    bool cancelled_ = false;
    halvex::HostGadget* move_ = nullptr;
    halvex::HostGadget* scale_ = nullptr;
    halvex::HostGadget* rotate_ = nullptr;
    halvex::HostGadget* yAxis_ = nullptr;
    halvex::HostGadget* zAxis_ = nullptr;
};

// The head of the list of preview dialogs, newest first.
PreviewDialog* PreviewDialogs();
// Forgets the list without destroying anything (the plug-in's start).
void ClearPreviewDialogs();
// Destroys every dialog of the list (the plug-in's end).
void DestroyPreviewDialogs();
