/*
 * Calls entries of the host's bitmap-button library, looking up both the library and the entry
 * again for each operation.
 */
#include "hvx_bitmapbutton.h"

#include "hvx_hostlibrary.h"

namespace hvx {
namespace {

namespace entry = halvex::bitmapbutton;

template <typename S>
typename S::Function Entry() {
    // A missing library gives a null function, just as a missing entry would, so callers have a
    // single test to make.
    HostLibraryTable library = BitmapButtonLibrary(S::kByteOffset);
    return library ? halvex::LibraryEntry<S>(library) : nullptr;
}

}  // namespace

void BitmapButton::SetImage(halvex::HostGadget* gadget, const FilePath& image, int32_t state) {
    if (const auto setImage = Entry<entry::SetImage>()) setImage(gadget, image.Storage(), state);
}

void BitmapButton::SetToggleState(halvex::HostGadget* gadget, int32_t state) {
    if (const auto setToggleState = Entry<entry::SetToggleState>()) setToggleState(gadget, state);
}

}  // namespace hvx
