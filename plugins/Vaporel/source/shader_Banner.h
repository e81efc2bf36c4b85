#pragma once
// The banner at the top of every shader dialog: the maker's logo at the left, the shader's title
// picture at the right, a spacer stretched between them on dark grey. A left click opens the About
// box.

#include <cstdint>

#include "_api_v7/hvx_userarea.h"
#include "shader_DialogKind.h"

namespace vaporel {

class BannerArea : public hvx7::GuiUserArea {
public:
    explicit BannerArea(const ShaderDialogKind& kind);
    ~BannerArea() override;

    // Loads the three pictures.
    bool Setup() override;
    // The logo's size less one pixel each way.
    bool QueryMinSize(int32_t* width, int32_t* height) override;
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // A left click opens the About box; any input sets the dialog's title again.
    bool OnInput(const hvx7::BaseContainer& message) override;

private:
    const ShaderDialogKind& kind_;  // the title picture and the About box's title
    v7::BitmapObject* logo_;
    v7::BitmapObject* spacer_;
    v7::BitmapObject* title_;
};

}  // namespace vaporel
