#pragma once
// The live preview of a shader dialog: a picture of the preview scene carrying a material of the
// shader with the settings being edited, rendered by the host in a thread of its own so that the
// dialog stays responsive.

#include <cstdint>
#include <mutex>

#include "_api_v7/hvx_thread.h"
#include "_api_v7/hvx_userarea.h"
#include "shader_DialogKind.h"

namespace vaporel {

class PreviewArea;

// Renders the scene once per start; it reads the working record only while it copies it, under the
// area's record guard.
class PreviewRenderThread : public hvx7::HostThread {
public:
    PreviewRenderThread(PreviewArea& area, const ShaderDialogKind& kind);

    void Main() override;

private:
    friend class PreviewArea;

    PreviewArea& area_;
    const ShaderDialogKind& kind_;
    v7::ElementObject* scene_ = nullptr;  // owned
    WorkingRecord record_;                // the dialog's
};

class PreviewArea : public hvx7::GuiUserArea {
public:
    explicit PreviewArea(const ShaderDialogKind& kind);
    // Releases the scene; the dialog has ended the thread before.
    ~PreviewArea() override;

    // 90 x 90.
    bool QueryMinSize(int32_t* width, int32_t* height) override;
    // A picture of the new size in the interface's background colour, then a new render.
    void OnResize(int32_t width, int32_t height) override;
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

    // Ends the render and waits for it.
    void StopRender();
    // Frames the old picture in red, then renders again.
    void RestartRender();
    // Takes the scene (none is allowed: nothing renders) in place of the one held, and the record;
    // only while the render is stopped.
    void SetScene(v7::ElementObject* scene, const WorkingRecord& record);

    v7::BitmapObject* Picture() const { return bitmap_; }
    // Held by the render while it copies the working record, and by the dialog while it writes the
    // record without stopping the render.
    [[nodiscard]] std::unique_lock<std::mutex> GuardRecord() { return std::unique_lock(recordGuard_); }

private:
    v7::BitmapObject* bitmap_;
    std::mutex recordGuard_;
    PreviewRenderThread thread_;
};

}  // namespace vaporel
