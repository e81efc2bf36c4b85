#pragma once
// One reader and one writer per file format. Readers fill the image only when they answer true;
// writers write to an open stream, which they leave open.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image.h"

namespace halvex {

// Pictures with more pixels than this (8192 x 8192) are refused rather than allocated: a few bytes
// of a run-length file can claim them, and each takes a quarter of a gigabyte.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;

inline bool AcceptableImageSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxImagePixels;
}

// The pixels as one interleaved run, RGB or, with alpha, RGBA; and back.
std::vector<uint8_t> Interleaved(const Image& image);
void SetFromInterleaved(Image& image, int32_t width, int32_t height, const uint8_t* pixels, bool withAlpha);

bool ReadPng(const std::string& path, Image& image);
bool WritePng(const Image& image, std::FILE* file);
bool ReadJpeg(const std::string& path, Image& image);
bool ReadJpegBytes(const uint8_t* bytes, std::size_t size, Image& image);
bool WriteJpeg(const Image& image, std::FILE* file);
bool ReadTiff(const std::string& path, Image& image);
bool WriteTiff(const Image& image, std::FILE* file);
// BMP and TGA, and the formats stb_image reads from memory; only read.
bool ReadWithStb(const std::string& path, Image& image);
bool ReadStbBytes(const uint8_t* bytes, std::size_t size, Image& image);

}  // namespace halvex
