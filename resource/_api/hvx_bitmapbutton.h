#pragma once
// Bitmap buttons: gadgets of the host's bitmap-button library (GuiDialog::AddCustomGadget with
// halvex::kBitmapButtonLibraryId), whose entries are called as operations of the gadget. Nothing
// happens when the library or the entry is missing.

#include <cstdint>

#include "halvex/gui.h"
#include "hvx_filename.h"

namespace hvx {

struct BitmapButton {
    // The picture of state 0 or 1, read from the image file.
    static void SetImage(halvex::HostGadget* gadget, const FilePath& image, int32_t state);
    static void SetToggleState(halvex::HostGadget* gadget, int32_t state);
};

}  // namespace hvx
