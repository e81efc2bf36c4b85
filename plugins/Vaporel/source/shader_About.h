#pragma once
// The About box of the shader set: the About picture, the shader's name, the product lines and a
// slowly rising list of credits. A click into it closes it.

#include <cstdint>

#include "_api_v7/hvx_dialog.h"

namespace vaporel {

namespace v7 = halvex::v7;

class AboutArea : public hvx7::GuiUserArea {
public:
    AboutArea();
    ~AboutArea() override;

    // Loads the picture and starts the 35 ms timer of the scrolling.
    bool Setup() override;
    // The picture's width less one, 250 high.
    bool QueryMinSize(int32_t* width, int32_t* height) override;
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // A left click closes the box.
    bool OnInput(const hvx7::BaseContainer& message) override;
    // The credits rise by one pixel.
    void OnTimer(const hvx7::BaseContainer& message) override;

    int32_t Scroll() const { return scroll_; }

private:
    v7::BitmapObject* bitmap_;
    int32_t scroll_;
};

class AboutDialog : public hvx7::GuiModalDialog {
public:
    // The title is the shader's name, drawn in the box.
    explicit AboutDialog(hvx7::String title);

    bool BuildLayout() override;
    bool OnCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override;

    const hvx7::String& Title() const { return title_; }
    AboutArea& Area() { return area_; }

private:
    AboutArea area_;
    hvx7::String title_;
};

}  // namespace vaporel
