#pragma once
// Pictures as the host keeps them, and their files: PNG, JPEG and TIFF through the system's image
// libraries; BMP and TGA are read, not written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/replacing_file.h"

namespace halvex {

// 8-bit red, green and blue per pixel, rows from the top, and an optional alpha channel.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;    // 3 bytes a pixel
    std::vector<uint8_t> alpha;  // a byte a pixel, or empty

    bool HasAlpha() const { return !alpha.empty(); }
    // A black picture of the size, with an opaque alpha channel when asked.
    static Image Blank(int32_t width, int32_t height, bool withAlpha);

    // Black pixels of the new size and no alpha; a negative size is taken as 0.
    void Resize(int32_t newWidth, int32_t newHeight);
    uint8_t* Pixel(int32_t x, int32_t y) { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
    }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Fills the rectangle between the two corners (inclusive) with the colour, clipped to the picture.
    void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t colour[3]);
};

enum class ImageFileStatus { kLoaded, kMissing, kUnreadable };

// The format is told by the file's first bytes, not by its name; only TGA, which has no signature,
// is told by its ".tga" suffix. A damaged file, or one larger than the host takes, is unreadable.
ImageFileStatus LoadImageFile(const std::string& path, Image& image);
// Why a picture that did not load is not there, for a person: "there is no picture PATH" or
// "cannot read the picture PATH (damaged, or no picture the host reads)".
std::string ImageFileProblem(ImageFileStatus status, const std::string& path);

// A picture file held in memory (PNG, JPEG, BMP, TGA and the other formats stb_image reads);
// false when it is damaged or larger than the host takes, leaving the image as it was.
bool ReadImageBytes(const uint8_t* bytes, std::size_t size, Image& image);

// Whether a picture of the size can be saved at the path: the format follows the suffix, ".png",
// ".jpg" or ".jpeg" (no alpha), ".tif" or ".tiff", and the size is one the host takes. False with
// the reason in `reason` when it cannot.
bool CanSaveImage(const std::string& path, int64_t width, int64_t height, std::string& reason);

// Writes the picture beside the path into `file`, finished but not yet in place: file.Commit puts
// it there. False with the reason in `error` ("cannot write PATH: ...") when it cannot be saved
// there or a write fails.
bool WriteImageFile(const Image& image, const std::string& path, win32::ReplacingFile& file, std::string& error);

// WriteImageFile, then the file in place of the one at the path; false with the reason in `error`.
bool SaveImageFile(const Image& image, const std::string& path, std::string& error);
bool SaveImageFile(const Image& image, const std::string& path);

}  // namespace halvex
