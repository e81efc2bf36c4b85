#pragma once
// Texture pictures of the material conversion: plain pixel blocks, rows from the top, 1 (grey or
// alpha), 3 (RGB) or 4 (RGBA) bytes a pixel, in host memory; and the pixel work on them that the
// host's channels call for: the channel mix, grey pictures, masks, products, an alpha channel and
// resizing, with the names that tell what was done.

#include <cstdint>
#include <memory>

#include "hvx_string.h"
#include "scx/foundation/memory.h"

struct TextureImage : scx::HostAllocated {
    TextureImage() = default;
    ~TextureImage() { scx::MemFree(pixels); }
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    // Takes the pixels (which may be null) in place of the ones held.
    void ReplacePixels(uint8_t* newPixels, int32_t newBytesPerPixel);

    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    int32_t mixMode = 0;  // the channel's: 0 blend, 1 add, 2 subtract, 3 multiply; others mix nothing
    float mixStrength = 0;
};

// Frees the picture with its pixels.
using TextureImagePtr = std::unique_ptr<TextureImage>;

struct TextureColour {
    float r, g, b;
};

// A block of width x height x bytesPerPixel bytes from the host; null for a size that is not
// positive or does not fit 32 bits, or when memory is short.
uint8_t* AllocatePixels(int64_t width, int64_t height, int32_t bytesPerPixel);

// Mixes the channel's colour into an RGB picture by its mix mode and strength and appends to the
// name what was done ("_blend", "_add", "_sub" or "_mul", the strength, the colour tag). A mix that
// would change nothing changes neither pixels nor name. Answers whether it mixed.
bool ApplyChannelMix(TextureImage& image, const TextureColour& colour, hvx::String& name);

// Every RGB pixel becomes the integer average of its three bytes, three times.
void GreyInPlace(uint8_t* pixels, int32_t width, int32_t height);
// An RGB picture becomes a one-byte picture of its averages, inverted when asked. When memory is
// short the picture is left without pixels and null is answered.
uint8_t* ConvertToGrey(TextureImage& image, bool invert);
// New pixels of the picture's size and format: each byte trunc(c x 255) of the colour where the
// picture's byte is not 0, else 0 (RGBA copies the alpha byte; a one-byte picture uses the sum of
// the colour x 85). Null for other formats or when memory is short.
uint8_t* MakeNonZeroMask(const TextureImage& image, const TextureColour& colour);
// Every byte d of the destination becomes d x s / 255 with the source's byte s, the source resized
// to the destination first when their sizes differ. False (nothing changed) when their formats
// differ or memory is short.
bool MultiplyImage(TextureImage& destination, const TextureImage& source);
// An RGB picture becomes RGBA with the one-byte mask (resized to its size) as alpha. When memory is
// short the picture is left without pixels; false.
bool AddAlphaChannel(TextureImage& image, const TextureImage& mask);
// The pixels scaled to the new size with the host's scaling engine; null for a format other than
// 1, 3 or 4 bytes a pixel, a size that does not fit, or when memory is short.
uint8_t* ResizeImage(int32_t bytesPerPixel, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                     int32_t width, int32_t height);

// "#RRGGBB" of trunc(component x 255), each byte's low 8 bits, appended to the name.
void AppendColourHex(hvx::String& name, const TextureColour& colour);
// Two upper-case hexadecimal digits of the value's low 8 bits.
void HexByte(int32_t value, char out[2]);
// trunc(value x scale) as a whole number: NaN gives 0 and values past the 32-bit range stop at its
// ends.
int32_t ScaledByte(float value, float scale);
