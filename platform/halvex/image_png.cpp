// PNG through libpng's simplified interface: 8-bit sRGB, alpha kept when the file has it.
#include <png.h>

#include "image_codecs.h"

namespace halvex {

bool ReadPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    const bool withAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Setting the format asks libpng to convert, so palette, grey and 16-bit files all arrive as 3
    // or 4 bytes a pixel. It must precede PNG_IMAGE_SIZE, which is worked out from it.
    png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Only the header has been read so far, so an oversized picture is refused before its pixels
    // are allocated.
    if (!AcceptableImageSize(png.width, png.height)) {
        // Needed because the read is abandoned here; png_image_finish_read releases the state
        // itself.
        png_image_free(&png);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return false;
    SetFromInterleaved(image, static_cast<int32_t>(png.width), static_cast<int32_t>(png.height), pixels.data(),
                       withAlpha);
    return true;
}

bool WritePng(const Image& image, std::FILE* file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = image.HasAlpha() ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const std::vector<uint8_t> pixels = Interleaved(image);
    // The zero stride means tightly packed rows, which is how Interleaved lays them out.
    return png_image_write_to_stdio(&png, file, 0, pixels.data(), 0, nullptr) != 0;
}

}  // namespace halvex
