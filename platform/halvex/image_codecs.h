#pragma once
// One reader and one writer per file format. Readers fill the image only when they answer true.

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace halvex {

// Pictures with more pixels than this are refused rather than allocated.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

inline bool AcceptableImageSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxImagePixels;
}

// The pixels as one interleaved run, RGB or, with alpha, RGBA; and back.
std::vector<uint8_t> Interleaved(const Image& image);
void SetFromInterleaved(Image& image, int32_t width, int32_t height, const uint8_t* pixels, bool withAlpha);

bool ReadPng(const std::string& path, Image& image);
bool WritePng(const Image& image, const std::string& path);
bool ReadJpeg(const std::string& path, Image& image);
bool WriteJpeg(const Image& image, const std::string& path);
bool ReadTiff(const std::string& path, Image& image);
bool WriteTiff(const Image& image, const std::string& path);
// BMP and TGA; only read.
bool ReadWithStb(const std::string& path, Image& image);

}  // namespace halvex
