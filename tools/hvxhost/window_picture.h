#pragma once
// What a native window last showed, as a picture.

#include "image.h"
#include "platform/win32/window.h"

namespace hvxhost {

// The window's last picture without its alpha; an empty image when nothing was shown.
halvex::Image PictureOf(const win32::WindowObject& window);

}  // namespace hvxhost
