/*
 * Shows an export scene in a preview window and writes its files when the window closes, unless
 * the user cancelled. SetScene comes first, because BuildLayout reads the target name and
 * FillValues hands the scene on to the viewport. The dialog owns the scene and the viewport only
 * borrows it, opening its renderer when it paints. Button commands set the tool and axis that the
 * viewport's drag loop then applies. Dialogs chain themselves into one global list as they are
 * constructed, and DestroyPreviewDialogs frees that list.
 */
#include "exporter/preview_dialog.h"

#include <algorithm>

#include "exporter/builder_entries.h"
#include "exporter/export_scene_context.h"
#include "halvex/messages.h"
#include "hvx_bitmapbutton.h"
#include "hvx_filename.h"
#include "hvx_resource.h"

using scx::ResultCode;

namespace {

namespace field = halvex::field;

constexpr int32_t kMinimumWidth = 256;
constexpr int32_t kMinimumHeight = 192;
constexpr int32_t kLeftButtonChannel = 1;
constexpr int32_t kCursorInfo = halvex::FourCc("cinf");
constexpr int32_t kCursorInfoAnswer = 20;

constexpr int32_t kButtonFlags = 24;
constexpr int32_t kViewportFlags = 63;
constexpr int32_t kBindFlags = 4;

PreviewDialog* gPreviewDialogs = nullptr;

// A toggling bitmap button with its two pictures from the plug-in's "res" folder.
halvex::HostGadget* AddToggleButton(hvx::GuiDialog& dialog, int32_t id, const char* image, const char* selected,
                                    int32_t state) {
    hvx::BaseContainer settings;
    settings.WriteBool(field::kToggle, true);
    halvex::HostGadget* button =
        dialog.AddCustomGadget(id, halvex::kBitmapButtonLibraryId, hvx::String(), kButtonFlags, 0, 0, settings);
    if (!button) return nullptr;
    const hvx::FilePath folder = hvx::FilePathJoin(hvx::PluginDirectory(), hvx::FilePath(hvx::String("res")));
    hvx::BitmapButton::SetImage(button, hvx::FilePathJoin(folder, hvx::FilePath(hvx::String(image))), 0);
    hvx::BitmapButton::SetImage(button, hvx::FilePathJoin(folder, hvx::FilePath(hvx::String(selected))), 1);
    hvx::BitmapButton::SetToggleState(button, state);
    return button;
}

// A button is null when its gadget could not be created; the other buttons keep working.
void SetToggle(halvex::HostGadget* button, int32_t state) {
    if (button) hvx::BitmapButton::SetToggleState(button, state);
}

// The characters after the last separator, or the whole name.
hvx::String FileNameOf(const hvx::String& name) {
    for (const char* separator : {"\\", "/"}) {
        int32_t position = 0;
        // The separator itself is skipped: in "C:\out\car.scx" the last one is at 6 of 14
        // characters, so the slice starts at 7 and takes 7, giving "car.scx".
        if (name.SearchBackward(hvx::String(separator), &position, -1))
            return name.Slice(position + 1, name.CharCount() - position - 1);
    }
    return name;
}

// What the write on close cannot answer to anyone is told on standard output.
void TellFailure(const char* step, int32_t line, ResultCode result) {
    if (scx::Failed(result)) PrintBuilderFailure(FailureLine{step, line}, result);
}

}  // namespace

PreviewViewport::~PreviewViewport() {
    Close();
    renderer_.Release();
}

// Only stores the pointer. The renderer gets the scene's graph and palettes when Paint next opens
// it.
bool PreviewViewport::SetScene(ExportSceneContext* scene) {
    scene_ = scene;
    return true;
}

// The flag makes this harmless to repeat, which the resize, paint, close and destructor paths rely
// on.
void PreviewViewport::CloseRenderer() {
    if (!opened_) return;
    renderer_.Close();
    opened_ = false;
}

void PreviewViewport::Close() { CloseRenderer(); }

bool PreviewViewport::QueryMinSize(int32_t* width, int32_t* height) {
    *width = kMinimumWidth;
    *height = kMinimumHeight;
    return true;
}

void PreviewViewport::OnResize(int32_t width, int32_t height) {
    // The renderer is opened for a fixed size, so a change closes it and the next Paint opens it
    // again with the new one. A resize to the same size keeps it open.
    if (opened_ && (width != width_ || height != height_)) CloseRenderer();
    width_ = width;
    height_ = height;
}

// Brings the renderer in line with the present window before drawing. A new position or owner
// window closes it, since both were fixed when it was opened, and it is then opened again here. If
// opening fails, `opened_` stays false and the next Paint tries once more.
void PreviewViewport::Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t x = 0, y = 0;
    if (WindowOffset(&x, &y)) {
        // The offset is used with its signs turned: an answer of (-8, -30) puts the view at (8,
        // 30). Without an answer it stays at (0, 0).
        x = -x;
        y = -y;
    }
    if (x != x_ || y != y_) {
        x_ = x;
        y_ = y;
        CloseRenderer();
    }
    win32::WindowHandle window = Owner() ? Owner()->WindowHandle() : nullptr;
    if (window != ownerWindow_) {
        CloseRenderer();
        ownerWindow_ = window;
    }
    if (!opened_ && scene_) {
        renderer_.SetScene(scene_->GetSceneGraph(), scene_->GetModelPalette(), scene_->GetNodePalette());
        opened_ = scx::Succeeded(renderer_.Open(ownerWindow_, x_, y_, width_, height_));
    }
    // Draws only when the painted rectangle overlaps the view by some area. With the view starting
    // at x = 10, a rectangle from 0 to 10 gives 10 < 10 and is skipped.
    if (opened_ && std::max(x1, x_) < std::min(x2, x_ + width_) && std::max(y1, y_) < std::min(y2, y_ + height_))
        renderer_.Render();
}

// Follows a left-button drag to its end inside this one call: the loop polls the mouse until the
// button is up or its state cannot be read. Input from other devices or buttons is answered true
// without any action.
bool PreviewViewport::OnInput(const hvx::BaseContainer& message) {
    if (message.ReadLong(field::kInputDevice, 0) != halvex::input::kMouse) return true;
    if (message.ReadLong(field::kInputChannel, 0) != kLeftButtonChannel) return true;
    int32_t oldX = message.ReadLong(field::kInputX, 0);
    int32_t oldY = message.ReadLong(field::kInputY, 0);
    hvx::BaseContainer state;
    while (ReadInputState(halvex::input::kMouse, kLeftButtonChannel, state) &&
           state.ReadLong(field::kInputValue, 0) != 0) {
        const int32_t newX = state.ReadLong(field::kInputX, 0);
        const int32_t newY = state.ReadLong(field::kInputY, 0);
        // An unmoved mouse costs no redraw, but polling goes on so that the release is noticed.
        if (newX == oldX && newY == oldY) continue;
        // Each step passes on only the movement since the last one. From (100, 50) to (110, 45),
        // Rotate gets (-10, 5), Zoom gets 5 and Pan gets (10, -5): panning follows the mouse,
        // while the other two take the difference the other way round.
        switch (tool_) {
            case PreviewTool::Rotate: renderer_.Rotate(float(oldX - newX), float(oldY - newY), axis_); break;
            case PreviewTool::Scale: renderer_.Zoom(float(oldY - newY)); break;
            case PreviewTool::Move: renderer_.Pan(float(newX - oldX), float(newY - oldY)); break;
        }
        renderer_.Render();
        oldX = newX;
        oldY = newY;
    }
    return true;
}

int32_t PreviewViewport::OnMessage(const hvx::BaseContainer& message, hvx::BaseContainer& result) {
    if (message.ContainerId() != kCursorInfo) return GuiUserArea::OnMessage(message, result);
    result.SetContainerId(1);
    result.WriteLong(1, kCursorInfoAnswer);
    return 1;
}

PreviewDialog::PreviewDialog() : next_(gPreviewDialogs) { gPreviewDialogs = this; }

PreviewDialog::~PreviewDialog() { ReleaseScene(); }

void PreviewDialog::ReleaseScene() {
    delete scene_;
    scene_ = nullptr;
}

// Takes the scene over: the caller's pointer is set to null and the dialog deletes the scene
// later. A null `scene` leaves the dialog without one, and null `options` keep the earlier ones.
// Clearing `cancelled_` lets a dialog used again after a cancel write its files.
bool PreviewDialog::SetScene(ExportSceneContext** scene, const ExportOptions* options, const hvx::String& name) {
    ReleaseScene();
    if (scene) {
        scene_ = *scene;
        *scene = nullptr;
    }
    if (options) options_ = *options;
    targetName_ = name;
    cancelled_ = false;
    return true;
}

bool PreviewDialog::BuildLayout() {
    using namespace preview_id;
    LoadLayoutResource(kLayout, nullptr, 0);
    SetWindowTitle(hvx::StringConcat(hvx::LoadResourceString(kTitleString), FileNameOf(targetName_)));

    ClearGroup({kToolGroup});
    move_ = AddToggleButton(*this, kMove, "move.tif", "move_sel.tif", 0);
    scale_ = AddToggleButton(*this, kScale, "scale.tif", "scale_sel.tif", 0);
    // The buttons that start pressed, this one and the Y axis, must match the tool and axis that
    // FillValues sets.
    rotate_ = AddToggleButton(*this, kRotate, "rotate.tif", "rotate_sel.tif", 1);
    RefreshGroup({kToolGroup});

    ClearGroup({kAxisGroup});
    yAxis_ = AddToggleButton(*this, kYAxis, "yaxis.tif", "yaxis_sel.tif", 1);
    zAxis_ = AddToggleButton(*this, kZAxis, "zaxis.tif", "zaxis_sel.tif", 0);
    RefreshGroup({kAxisGroup});

    ClearGroup({kViewportGroup});
    BeginGroup(0, kViewportFlags, 1, 0, hvx::String(), 0);
    halvex::HostGadget* area = AddUserAreaGadget(kViewport, kViewportFlags, 0, 0);
    BindUserArea(viewport_, {kViewport, area}, kBindFlags);
    EndGroup();
    RefreshGroup({kViewportGroup});
    return true;
}

bool PreviewDialog::FillValues() {
    viewport_.SetScene(scene_);
    viewport_.SetTool(PreviewTool::Rotate);
    viewport_.SetAxis(PreviewAxis::Y);
    return true;
}

// Sets all the buttons of the group, the clicked one too, so that exactly one shows as pressed
// even though each toggles by itself.
void PreviewDialog::SetToolToggles(int32_t move, int32_t scale, int32_t rotate) {
    SetToggle(move_, move);
    SetToggle(scale_, scale);
    SetToggle(rotate_, rotate);
}

void PreviewDialog::SetAxisToggles(int32_t y, int32_t z) {
    SetToggle(yAxis_, y);
    SetToggle(zAxis_, z);
}

bool PreviewDialog::OnCommand(int32_t id, const hvx::BaseContainer&) {
    using namespace preview_id;
    switch (id) {
        case kMove:
            viewport_.SetTool(PreviewTool::Move);
            SetToolToggles(1, 0, 0);
            break;
        case kScale:
            viewport_.SetTool(PreviewTool::Scale);
            SetToolToggles(0, 1, 0);
            break;
        case kRotate:
            viewport_.SetTool(PreviewTool::Rotate);
            SetToolToggles(0, 0, 1);
            break;
        case kYAxis:
            viewport_.SetAxis(PreviewAxis::Y);
            SetAxisToggles(1, 0);
            break;
        case kZAxis:
            viewport_.SetAxis(PreviewAxis::Z);
            SetAxisToggles(0, 1);
            break;
        case kCancel:
            // Set before the window closes, because QueryClose decides by this flag whether to
            // write.
            cancelled_ = true;
            CloseWindow();
            break;
        case kWrite:
            CloseWindow();
            break;
        default:
            break;
    }
    return true;
}

int32_t PreviewDialog::QueryClose() {
    // The scene is gone after the first close, so a repeated call writes nothing.
    if (!scene_) return 0;
    // A failed write is only printed; the scene is released all the same.
    if (!cancelled_)
        TellFailure("ExportSceneContext::WriteFiles", __LINE__,
                    scene_->WriteFiles(targetName_, options_.reportBits, options_.quality23, options_.quality1,
                                       options_.quality12));
    // The renderer works on the scene's graph and palettes, so it has to close before the scene is
    // deleted.
    viewport_.Close();
    ReleaseScene();
    return 0;
}

PreviewDialog* PreviewDialogs() { return gPreviewDialogs; }

// Forgets the dialogs without deleting them, unlike DestroyPreviewDialogs.
void ClearPreviewDialogs() { gPreviewDialogs = nullptr; }

void DestroyPreviewDialogs() {
    while (PreviewDialog* dialog = gPreviewDialogs) {
        // The head moves on before the delete, because the link to the next dialog is stored in
        // the dialog itself.
        gPreviewDialogs = dialog->Next();
        delete dialog;
    }
}
