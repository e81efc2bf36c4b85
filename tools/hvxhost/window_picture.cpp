/*
 * Copies a window's four-byte pixels into a three-byte image, dropping every fourth byte.
 */
#include "window_picture.h"

namespace hvxhost {

halvex::Image PictureOf(const win32::WindowObject& window) {
    if (window.picture.empty()) return halvex::Image();
    halvex::Image picture = halvex::Image::Blank(window.pictureWidth, window.pictureHeight, false);
    // Pixel 5, for example, goes from bytes 20 to 22 into 15 to 17.
    for (std::size_t pixel = 0; pixel < picture.rgb.size() / 3; ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel)
            picture.rgb[3 * pixel + channel] = window.picture[4 * pixel + channel];
    return picture;
}

}  // namespace hvxhost
