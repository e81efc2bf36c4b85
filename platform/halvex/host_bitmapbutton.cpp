// The host's bitmap-button library: buttons of a dialog that show one picture per state.
#include "host_dialog.h"
#include "host_values.h"
#include "image.h"

namespace halvex {
namespace {

// A file that cannot be read leaves the state's picture as it was.
void SetImage(HostGadget* self, const HostFilePath* image, int32_t state) {
    gui::Gadget* gadget = DialogGadget(self);
    if (gadget && image && (state == 0 || state == 1)) LoadImageFile(FilePathText(image), gadget->images[state]);
}

void SetToggleState(HostGadget* self, int32_t state) {
    if (gui::Gadget* gadget = DialogGadget(self)) gadget->toggleState = state;
}

struct Library : FunctionTable<bitmapbutton::SetToggleState::kIndex + 1> {
    Library() {
        entries[1] = reinterpret_cast<void*>(static_cast<intptr_t>(4 * kEntries));
        Set<bitmapbutton::SetImage>(&SetImage);
        Set<bitmapbutton::SetToggleState>(&SetToggleState);
    }
};

}  // namespace

HostLibraryTable BitmapButtonLibraryTable() {
    static const Library library;
    return library.entries;
}

}  // namespace halvex
