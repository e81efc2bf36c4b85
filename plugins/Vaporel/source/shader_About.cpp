/*
 * Paints the About box from a picture, three header lines and a credit list that moves upward, and
 * builds the modal dialog around it. The timer started in Setup raises scroll_, Paint places the
 * credits by it and sets it back to 0 after a full run. The area reaches its dialog through
 * Owner(), to draw the dialog's title and to close the window on a click.
 */
#include "shader_About.h"

#include <iterator>
#include <utility>

#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_general.h"
#include "halvex/messages.h"
#include "shader_Utilities.h"

namespace vaporel {
namespace {

constexpr int32_t kWindowTitle = 10004;   // resource string
constexpr int32_t kLibraryTitle = 40001;  // resource string
constexpr int32_t kAreaGadget = 35000;
constexpr int32_t kAreaHeight = 250;
constexpr int32_t kTimerInterval = 35;
constexpr int32_t kCloseKey = 32785;
constexpr int32_t kScrollSpan = 65;  // lines the credits rise before they start again
constexpr char kPicture[] = "quillfen About.tif";
constexpr char kThirdHeaderLine[] = "Material shaders for Halvex 7";

// The credit list, one text height a slot; slots 1, 39 and 51 stay empty.
constexpr const char* kCredits[] = {
    "Thanks to the following:",
    nullptr,
    "Ada Brennan", "Bram Castell", "Cora Delisle", "Dario Ekholm", "Edda Farrow", "Finn Galloway",
    "Greta Hollis", "Hugo Ingram", "Iris Jansen", "Jonas Kettle", "Kira Lindqvist", "Lars Merrow",
    "Mira Nolan", "Nils Oakley", "Olga Pryor", "Pavel Quint", "Rhea Salter", "Sami Thorne",
    "Tess Underhill", "Uma Varga", "Viktor Wade", "Wren Yardley", "Xena Zoller", "Yuri Abbot",
    "Zora Bellamy", "Anton Crane", "Bea Dunmore", "Cyril Eastwood", "Dina Fairbanks", "Emil Greer",
    "Flora Hale", "Gideon Irvine", "Hana Joyce", "Ivo Kerr", "Jana Lowe", "Kurt Marsh", "Lena Nash",
    nullptr,
    "We would also like to thank...",
    "The Halvex developers", "Everyone on the beta list", "The shader workshop", "Our translators",
    "The documentation team", "The render farm crew", "Friends of the forum", "The test scenes' artists",
    "Our families", "And you",
    nullptr,
    "Quillfen Vaporel - made with care",
};
// kScrollSpan depends on this count: it has to exceed the 53 slots by enough lines for the last
// one to leave the box, so a longer list needs both numbers changed.
static_assert(std::size(kCredits) == 53);

}  // namespace

AboutArea::AboutArea() : bitmap_(hvx7::BaseBitmap::Create()), scroll_(0) {}

AboutArea::~AboutArea() {
    // The area owns the bitmap made in the constructor; ReleaseHandle takes the address of the
    // member.
    if (bitmap_) hvx7::BaseBitmap::ReleaseHandle(&bitmap_);
}

bool AboutArea::Setup() {
    hvx7::BaseBitmap::LoadFile(bitmap_, ResourceFile(kPicture), 0, 0);
    StartTimer(kTimerInterval);
    return true;
}

bool AboutArea::QueryMinSize(int32_t* width, int32_t* height) {
    *width = hvx7::BaseBitmap::Width(bitmap_) - 1;
    *height = kAreaHeight;
    return true;
}

void AboutArea::OnTimer(const hvx7::BaseContainer&) {
    // One pixel a tick: with a text height of 14 a run lasts 911 ticks of 35 ms, about 32 seconds.
    ++scroll_;
    Redraw(false);
}

bool AboutArea::OnInput(const hvx7::BaseContainer& message) {
    if (message.ReadLong(halvex::field::kInputDevice, 0) == halvex::input::kMouse &&
        message.ReadLong(halvex::field::kInputChannel, 0) == 1 && Owner()) {
        Owner()->CloseWindow();
    }
    return true;
}

void AboutArea::Paint(int32_t, int32_t, int32_t, int32_t) {
    const int32_t w = hvx7::BaseBitmap::Width(bitmap_), h = hvx7::BaseBitmap::Height(bitmap_);
    BeginOffscreen();
    SetPenColor({0.1f, 0.1f, 0.1f});
    // The whole area is filled on each paint, which wipes the credits drawn at their previous
    // height.
    FillRect(0, 0, Width(), Height());
    DrawBitmap(bitmap_, 0, 30, w, h, 0, 0, w, h, 0);
    SetTextColors({1.0f, 1.0f, 0.8f}, 999);
    SelectFont(1);
    const int32_t e = TextHeight();

    const hvx7::String libraryTitle = hvx7::LoadResourceString(kLibraryTitle);
    // The library title ends 15 pixels before the picture's right edge, and the other two lines
    // start at the same x.
    const int32_t x = w - TextWidth(libraryTitle) - 15;
    // Centres the three lines between the picture's lower edge at 30 + h and the area's at 250.
    // With h = 100 and e = 14, g is 39: the lines begin at 169 and end at 211, with 39 pixels free
    // above and below.
    const int32_t g = (220 - 3 * e - h) / 2;
    // The cast is unchecked, so this area may be bound to an AboutDialog only. Without an owner
    // the title line is left out.
    const auto* dialog = static_cast<const AboutDialog*>(Owner());
    if (dialog) DrawText(dialog->Title(), x, kAreaHeight - 3 * e - g);
    DrawText(libraryTitle, x, kAreaHeight - 2 * e - g);
    DrawText(hvx7::String(kThirdHeaderLine), x, kAreaHeight - e - g);

    // Set after the picture and the header lines, so that it limits only the credits.
    SetClipRect(25, h + 40, 150, 200 - h);
    for (int32_t slot = 0; slot < static_cast<int32_t>(std::size(kCredits)); ++slot) {
        // An empty slot draws nothing but still takes up a line, which makes the gaps in the list.
        // At scroll 0 the first line starts at 250, just below the area.
        if (kCredits[slot]) DrawText(hvx7::String(kCredits[slot]), 25, kAreaHeight + slot * e - scroll_);
    }
    // At the limit the last slot, 52, stands at 250 - 13 * e, which is 68 for e = 14. The next
    // paint starts the list from below again.
    if (scroll_ > kScrollSpan * e) scroll_ = 0;
}

AboutDialog::AboutDialog(hvx7::String title) : title_(std::move(title)) {}

bool AboutDialog::BuildLayout() {
    const bool built = GuiModalDialog::BuildLayout();
    SetWindowTitle(hvx7::LoadResourceString(kWindowTitle));
    BeginGroup(0, 33, 0, 2, hvx7::String(""), 0);
    AddUserAreaGadget(kAreaGadget, 57, 0, 0);
    EndGroup();
    // The gadget has to exist before the area can be bound to it, so this follows the group.
    BindUserArea(area_, kAreaGadget);
    return built;
}

bool AboutDialog::OnCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    if (gadgetId == 35001 || gadgetId == 35002) {
        hvx7::FilePath page = hvx7::FilePathJoin(hvx7::PluginDirectory().DirectoryPart(),
                                                 hvx7::FilePath(hvx7::String("Documentation")));
        page.AppendComponent(hvx7::FilePath(hvx7::String("index.html")));
        hvx7::OpenFileExternally(page);
        return true;
    }
    // Key presses arrive here with the keyboard's id in place of a gadget's. The answer is false
    // for every key, the closing one included.
    if (gadgetId == halvex::input::kKeyboard) {
        if (message.ReadLong(halvex::field::kInputChannel, 0) == kCloseKey) CloseWithResult(0);
        return false;
    }
    return true;
}

}  // namespace vaporel
