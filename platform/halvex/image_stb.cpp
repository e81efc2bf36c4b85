// BMP and TGA files, and pictures held in memory other than JPEG, through stb_image. The picture's size is read
// from its header and checked, against the budget and against the file's length, before any pixel
// is decoded.
#include <stb_image.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "image_codecs.h"

namespace halvex {

namespace {

// Grey with alpha and RGBA keep their alpha; every picture is read as RGB or RGBA.
bool HasAlpha(int channels) { return channels == 2 || channels == 4; }

// No format read here codes more pixels per byte of its file than a deflated one-bit picture does
// (eight pixels a byte, 1032 bytes per deflated byte). A file claiming more was cut short: stb
// would make up the missing pixels, which for a few bytes claiming a large picture takes seconds.
constexpr uint64_t kMostPixelsPerByte = 8 * 1032;

bool HoldsItsPixels(int width, int height, std::size_t size) {
    return AcceptableImageSize(width, height) &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= size * kMostPixelsPerByte;
}

}  // namespace

// The file is read whole first: stb_image reading a file shorter than its header claims asks the
// file for each missing byte, which takes seconds; from memory it is done at once.
bool ReadWithStb(const std::string& path, Image& image) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size <= 0 || size > INT32_MAX) return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return ReadStbBytes(bytes.data(), bytes.size(), image);
}

bool ReadStbBytes(const uint8_t* bytes, std::size_t size, Image& image) {
    if (!bytes || size == 0 || size > INT32_MAX) return false;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels) || !HoldsItsPixels(width, height, size))
        return false;
    const bool withAlpha = HasAlpha(channels);
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes, length, &width, &height, &channels, withAlpha ? 4 : 3), &stbi_image_free);
    if (!pixels || !AcceptableImageSize(width, height)) return false;
    SetFromInterleaved(image, width, height, pixels.get(), withAlpha);
    return true;
}

}  // namespace halvex
