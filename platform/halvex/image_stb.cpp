// BMP and TGA files, and pictures held in memory, through stb_image. The picture's size is read
// from its header and checked before any pixel is decoded.
#include <stb_image.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "image_codecs.h"

namespace halvex {

namespace {

// Grey with alpha and RGBA keep their alpha; every picture is read as RGB or RGBA.
bool HasAlpha(int channels) { return channels == 2 || channels == 4; }

template <typename Info, typename Load>
bool Read(Info info, Load load, Image& image) {
    int width = 0, height = 0, channels = 0;
    if (!info(&width, &height, &channels) || !AcceptableImageSize(width, height)) return false;
    const bool withAlpha = HasAlpha(channels);
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(load(&width, &height, &channels, withAlpha ? 4 : 3),
                                                           &stbi_image_free);
    if (!pixels || !AcceptableImageSize(width, height)) return false;
    SetFromInterleaved(image, width, height, pixels.get(), withAlpha);
    return true;
}

}  // namespace

bool ReadWithStb(const std::string& path, Image& image) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    // The header read leaves the file where it was.
    return Read([&](int* w, int* h, int* c) { return stbi_info_from_file(file.get(), w, h, c); },
                [&](int* w, int* h, int* c, int wanted) { return stbi_load_from_file(file.get(), w, h, c, wanted); },
                image);
}

bool ReadImageBytes(const uint8_t* bytes, std::size_t size, Image& image) {
    if (!bytes || size == 0 || size > INT32_MAX) return false;
    const int length = static_cast<int>(size);
    return Read([&](int* w, int* h, int* c) { return stbi_info_from_memory(bytes, length, w, h, c); },
                [&](int* w, int* h, int* c, int wanted) {
                    return stbi_load_from_memory(bytes, length, w, h, c, wanted);
                },
                image);
}

}  // namespace halvex
