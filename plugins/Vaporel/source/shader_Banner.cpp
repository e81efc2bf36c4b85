/*
 * Draws a strip of three pictures across a shader dialog and opens the About box on a left click.
 * Setup loads the pictures into bitmaps made by the constructor; the minimum size and the painting
 * take their measures from these, so they depend on Setup having run. The ShaderDialogKind is held
 * by reference and must outlive the area.
 */
#include "shader_Banner.h"

#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_dialog.h"
#include "halvex/messages.h"
#include "shader_About.h"
#include "shader_Utilities.h"

namespace vaporel {
namespace {

constexpr int32_t kLibraryTitle = 40001;  // resource string
constexpr float kGround = 63.0f / 255.0f;

void Load(v7::BitmapObject* bitmap, const char* file) { hvx7::BaseBitmap::LoadFile(bitmap, ResourceFile(file), 0, 0); }

}  // namespace

BannerArea::BannerArea(const ShaderDialogKind& kind)
    : kind_(kind),
      logo_(hvx7::BaseBitmap::Create()),
      spacer_(hvx7::BaseBitmap::Create()),
      title_(hvx7::BaseBitmap::Create()) {}

BannerArea::~BannerArea() {
    // The loop runs over the members' addresses because ReleaseHandle works on the handle itself,
    // not on a copy.
    for (v7::BitmapObject** bitmap : {&logo_, &spacer_, &title_}) {
        if (*bitmap) hvx7::BaseBitmap::ReleaseHandle(bitmap);
    }
}

bool BannerArea::Setup() {
    Load(logo_, "Quillfen Logo.tif");
    Load(title_, kind_.titleBitmap);
    Load(spacer_, "Quillfen Spacer.tif");
    StartTimer(0);
    return true;
}

bool BannerArea::QueryMinSize(int32_t* width, int32_t* height) {
    *width = hvx7::BaseBitmap::Width(logo_) - 1;
    *height = hvx7::BaseBitmap::Height(logo_) - 1;
    return true;
}

void BannerArea::Paint(int32_t, int32_t, int32_t, int32_t) {
    namespace bitmap = hvx7::BaseBitmap;
    const int32_t width = Width(), height = Height();
    const int32_t logoWidth = bitmap::Width(logo_), logoHeight = bitmap::Height(logo_);
    const int32_t titleWidth = bitmap::Width(title_), titleHeight = bitmap::Height(title_);
    const int32_t spacerWidth = bitmap::Width(spacer_), spacerHeight = bitmap::Height(spacer_);
    BeginOffscreen();
    SetPenColor({kGround, kGround, kGround});
    FillRect(0, 0, width, height);
    // The spacer is stretched over the full width first; logo and title are then drawn on top of
    // it, so the order matters.
    DrawBitmap(spacer_, 0, 0, width - 1, spacerHeight, 0, 0, spacerWidth, spacerHeight, 0);
    DrawBitmap(logo_, 0, 0, logoWidth - 1, logoHeight - 1, 0, 0, logoWidth - 1, logoHeight - 1, 0);
    // Aligned to the right: in an area 400 wide, a title picture of 120 starts at 279.
    DrawBitmap(title_, width - titleWidth - 1, 0, titleWidth, titleHeight, 0, 0, titleWidth, titleHeight, 0);
}

bool BannerArea::OnInput(const hvx7::BaseContainer& message) {
    const int32_t device = message.ReadLong(halvex::field::kInputDevice, 0);
    const int32_t channel = message.ReadLong(halvex::field::kInputChannel, 0);
    if (device == halvex::input::kMouse && channel == 1) {
        // The dialog can live on the stack because a modal one is done when OpenModal returns; the
        // window title below is set after that.
        AboutDialog about(hvx7::String(kind_.name));
        about.OpenModal(-1, -1);
    }
    if (Owner()) Owner()->SetWindowTitle(hvx7::LoadResourceString(kLibraryTitle));
    return true;
}

}  // namespace vaporel
