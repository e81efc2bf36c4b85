/*
 * Does byte-level work on packed pixel blocks: tinting, greying, masking, multiplying, adding
 * alpha and scaling. New blocks come from AllocatePixels, which refuses sizes past 32 bits, and
 * ReplacePixels hands a finished block to the picture that will free it. ConvertToGrey and
 * AddAlphaChannel swap a picture's block this way, whereas ApplyChannelMix, GreyInPlace and
 * MultiplyImage write into the existing one. MakeNonZeroMask and ResizeImage return blocks the
 * caller must free. Float colours become bytes through ScaledByte, which truncates rather than
 * rounds.
 */
#include "exporter/texture_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hvx_scalebitmap.h"

namespace {

constexpr float kNearZero = 0.0001f;

// Format words of the scaling engine by bytes a pixel, with their flags.
struct ScaleFormat {
    uint32_t flags;
    uint32_t format;
};
// The answer must be checked: for 2 bytes a pixel, say, it is false and the output keeps what it
// held.
bool ScaleFormatOf(int32_t bytesPerPixel, ScaleFormat* out) {
    switch (bytesPerPixel) {
        case 1: *out = {7, 0x01020808}; return true;
        case 3: *out = {1, 0x03021818}; return true;
        case 4: *out = {1, 0x04522020}; return true;
        default: return false;
    }
}

hvx::PixelDescriptor Descriptor(const ScaleFormat& format, uint8_t* pixels, int32_t bytesPerPixel, int32_t width,
                                int32_t height) {
    hvx::PixelDescriptor descriptor{};
    descriptor.tag = hvx::kPixelDescriptorTag;
    descriptor.size = hvx::kPixelDescriptorSize;
    descriptor.pixels = pixels;
    // Rows are packed without padding, so a row of 5 RGB pixels is 15 bytes.
    descriptor.rowBytes = bytesPerPixel * width;
    descriptor.flags = format.flags;
    descriptor.format = format.format;
    descriptor.bounds = {0, 0, width, height};
    return descriptor;
}

size_t ByteCount(const TextureImage& image) {
    // Each factor is widened before multiplying, so the product is not formed in 32-bit signed
    // arithmetic.
    return static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
           static_cast<size_t>(image.bytesPerPixel);
}

// Clamping happens after truncation to a whole number, so 254.9 gives 254, 300 gives 255 and NaN
// gives 0.
uint8_t ClampedByte(float value) { return static_cast<uint8_t>(std::clamp(ScaledByte(value, 1.0f), 0, 255)); }

bool AllBelow(const TextureColour& colour, float limit) {
    return std::fabs(colour.r) < limit && std::fabs(colour.g) < limit && std::fabs(colour.b) < limit;
}

bool AllNearOne(const TextureColour& colour) {
    return std::fabs(colour.r - 1.0f) < kNearZero && std::fabs(colour.g - 1.0f) < kNearZero &&
           std::fabs(colour.b - 1.0f) < kNearZero;
}

struct MixRule {
    const char* suffix;
    bool skipped;
};

// Decides whether a mix would leave the picture as it is. The neutral case differs by mode: blend
// keeps the pixel at strength 1, add needs strength 1 and black, subtract needs strength 0 or
// black, multiply needs strength 1 and white. An unknown mode has no suffix, so the skipped flag
// has to be tested before the suffix is used.
MixRule RuleOf(int32_t mode, float strength, const TextureColour& colour) {
    switch (mode) {
        case 0: return {"_blend", strength == 1.0f};
        case 1: return {"_add", strength == 1.0f && AllBelow(colour, kNearZero)};
        case 2: return {"_sub", strength == 0.0f || AllBelow(colour, kNearZero)};
        case 3: return {"_mul", strength == 1.0f && AllNearOne(colour)};
        default: return {nullptr, true};
    }
}

// One byte of the mix; `c` is the colour component in 0..1.
uint8_t Mixed(int32_t mode, uint8_t pixel, float c, float strength) {
    const float p = pixel;
    const float scaled = c * 255.0f;
    switch (mode) {
        // Strength is the picture's share of the blend: pixel 200 with component 0.5 and strength
        // 0.25 gives 127.5 + 72.5 x 0.25 = 145.625, stored as 145.
        case 0: return ClampedByte(scaled + (p - scaled) * strength);
        case 1: return ClampedByte(std::min(255.0f, p * strength + scaled));
        // Here strength weighs the colour and not the pixel, unlike the add mode above.
        case 2: return ClampedByte(std::max(0.0f, p - scaled * strength));
        default: return ClampedByte(p * (c * strength));
    }
}

}  // namespace

// The held block is freed first, so the new pixels must not be that same block. Width and height
// are left alone, and a caller that changes the size must set them itself.
void TextureImage::ReplacePixels(uint8_t* newPixels, int32_t newBytesPerPixel) {
    scx::MemFree(pixels);
    pixels = newPixels;
    bytesPerPixel = newBytesPerPixel;
}

uint8_t* AllocatePixels(int64_t width, int64_t height, int32_t bytesPerPixel) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || width > UINT32_MAX || height > UINT32_MAX) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    // Dividing the product back exposes a 64-bit wrap, which would otherwise pass as a small size.
    // The second test keeps the count within the allocator's 32-bit argument: 40000 x 40000 x 3 is
    // 4,800,000,000 bytes and is refused.
    if (bytes / static_cast<uint64_t>(height) / bytesPerPixel != static_cast<uint64_t>(width) || bytes > UINT32_MAX)
        return nullptr;
    return static_cast<uint8_t*>(scx::MemAlloc(static_cast<uint32_t>(bytes)));
}

int32_t ScaledByte(float value, float scale) {
    const float scaled = value * scale;
    if (std::isnan(scaled)) return 0;
    if (scaled <= static_cast<float>(INT32_MIN)) return INT32_MIN;
    // The largest 32-bit integer becomes 2147483648 as a float, so the comparison must include
    // equality; converting an out-of-range float or NaN to an integer is undefined.
    if (scaled >= static_cast<float>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

// Writes exactly two characters and no terminator, so the caller supplies the end of the string.
void HexByte(int32_t value, char out[2]) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[(value >> 4) & 0xF];
    out[1] = kDigits[value & 0xF];
}

void AppendColourHex(hvx::String& name, const TextureColour& colour) {
    // The initialiser zeroes the rest of the array, and the eighth byte stays zero to end the text
    // after the six digits. Components above 1 wrap here instead of clamping: 1.5 gives 382, whose
    // low byte prints as 7E.
    char tag[8] = {'#'};
    HexByte(ScaledByte(colour.r, 255.0f), tag + 1);
    HexByte(ScaledByte(colour.g, 255.0f), tag + 3);
    HexByte(ScaledByte(colour.b, 255.0f), tag + 5);
    name.Append(hvx::String(tag));
}

bool ApplyChannelMix(TextureImage& image, const TextureColour& colour, hvx::String& name) {
    const float strength = image.mixStrength;
    const MixRule rule = RuleOf(image.mixMode, strength, colour);
    if (rule.skipped) return false;
    name.Append(hvx::String(rule.suffix));
    name.Append(hvx::FormatReal(strength, -1, -1, 0, '0'));
    AppendColourHex(name, colour);
    const float components[3] = {colour.r, colour.g, colour.b};
    const size_t count = ByteCount(image);
    // The remainder by 3 pairs each byte with its colour component, which holds only for three
    // bytes a pixel.
    for (size_t i = 0; image.pixels && i < count; ++i)
        image.pixels[i] = Mixed(image.mixMode, image.pixels[i], components[i % 3], strength);
    return true;
}

void GreyInPlace(uint8_t* pixels, int32_t width, int32_t height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; pixels && i < count; ++i) {
        uint8_t* pixel = pixels + i * 3;
        const auto average = static_cast<uint8_t>((pixel[0] + pixel[1] + pixel[2]) / 3);
        pixel[0] = pixel[1] = pixel[2] = average;
    }
}

uint8_t* ConvertToGrey(TextureImage& image, bool invert) {
    uint8_t* grey = AllocatePixels(image.width, image.height, 1);
    // The new block is allocated before the old one goes because the averages are read from the
    // old one. On failure the picture loses its pixels but keeps its byte count.
    if (!grey || !image.pixels) {
        scx::MemFree(grey);
        image.ReplacePixels(nullptr, image.bytesPerPixel);
        return nullptr;
    }
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const uint8_t flip = invert ? 0xFF : 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* pixel = image.pixels + i * 3;
        // Flipping all bits equals 255 minus the value: 10, 20, 40 average to 23, or 232 when
        // inverted.
        grey[i] = static_cast<uint8_t>((pixel[0] + pixel[1] + pixel[2]) / 3) ^ flip;
    }
    image.ReplacePixels(grey, 1);
    // The picture owns this block; the pointer is returned for use and as the sign of success, not
    // to be freed.
    return grey;
}

uint8_t* MakeNonZeroMask(const TextureImage& image, const TextureColour& colour) {
    const int32_t bytes = image.bytesPerPixel;
    if (!image.pixels || (bytes != 1 && bytes != 3 && bytes != 4)) return nullptr;
    uint8_t* mask = AllocatePixels(image.width, image.height, bytes);
    if (!mask) return nullptr;
    const uint8_t values[3] = {static_cast<uint8_t>(ScaledByte(colour.r, 255.0f)),
                               static_cast<uint8_t>(ScaledByte(colour.g, 255.0f)),
                               static_cast<uint8_t>(ScaledByte(colour.b, 255.0f))};
    // The factor 85 is a third of 255, so white gives 3 x 85 = 255 and a colour of 0.5, 0.25, 0.25
    // gives 85.
    const auto single = static_cast<uint8_t>(ScaledByte(colour.r + colour.g + colour.b, 85.0f));
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* from = image.pixels + i * bytes;
        uint8_t* to = mask + i * bytes;
        if (bytes == 1) {
            to[0] = from[0] ? single : 0;
            continue;
        }
        // Channels are tested separately: pixel 0, 9, 200 with colour 1, 0.5, 0.25 becomes 0, 127,
        // 63.
        for (int32_t c = 0; c < 3; ++c) to[c] = from[c] ? values[c] : 0;
        if (bytes == 4) to[3] = from[3];
    }
    return mask;
}

bool MultiplyImage(TextureImage& destination, const TextureImage& source) {
    if (!destination.pixels || !source.pixels || destination.bytesPerPixel != source.bytesPerPixel) return false;
    const bool sameSize = destination.width == source.width && destination.height == source.height;
    // Only a block made here is kept in this pointer, so the free at the end cannot touch the
    // source's own pixels.
    uint8_t* resized = sameSize ? nullptr
                                : ResizeImage(source.bytesPerPixel, source.pixels, source.width, source.height,
                                              destination.width, destination.height);
    if (!sameSize && !resized) return false;
    const uint8_t* factors = sameSize ? source.pixels : resized;
    const size_t count = ByteCount(destination);
    // A factor of 255 keeps the byte, 0 clears it, and 200 x 128 / 255 gives 100. In RGBA pictures
    // the alpha byte is multiplied as well.
    for (size_t i = 0; i < count; ++i) destination.pixels[i] = static_cast<uint8_t>(destination.pixels[i] * factors[i] / 255);
    scx::MemFree(resized);
    return true;
}

bool AddAlphaChannel(TextureImage& image, const TextureImage& mask) {
    const bool sameSize = image.width == mask.width && image.height == mask.height;
    uint8_t* resized = sameSize || mask.bytesPerPixel != 1
                           ? nullptr
                           : ResizeImage(1, mask.pixels, mask.width, mask.height, image.width, image.height);
    // A mask that is not one byte a pixel leaves this null, whatever its size, and so takes the
    // failure path below.
    const uint8_t* alpha = sameSize && mask.bytesPerPixel == 1 ? mask.pixels : resized;
    uint8_t* rgba = AllocatePixels(image.width, image.height, 4);
    // Failure of any kind, a wrong format included, drops the picture's pixels, so the caller
    // cannot go on with the RGB picture.
    if (!rgba || !alpha || !image.pixels || image.bytesPerPixel != 3) {
        scx::MemFree(rgba);
        scx::MemFree(resized);
        image.ReplacePixels(nullptr, 4);
        return false;
    }
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(rgba + i * 4, image.pixels + i * 3, 3);
        rgba[i * 4 + 3] = alpha[i];
    }
    scx::MemFree(resized);
    image.ReplacePixels(rgba, 4);
    return true;
}

uint8_t* ResizeImage(int32_t bytesPerPixel, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                     int32_t width, int32_t height) {
    ScaleFormat format{};
    // The source size is checked here; the target size is checked by AllocatePixels.
    if (!source || !ScaleFormatOf(bytesPerPixel, &format) || sourceWidth <= 0 || sourceHeight <= 0) return nullptr;
    uint8_t* resized = AllocatePixels(width, height, bytesPerPixel);
    if (!resized) return nullptr;
    const hvx::PixelDescriptor from =
        Descriptor(format, const_cast<uint8_t*>(source), bytesPerPixel, sourceWidth, sourceHeight);
    const hvx::PixelDescriptor to = Descriptor(format, resized, bytesPerPixel, width, height);
    hvx::ScaleBitmap(from, to, {0, 0, sourceWidth, sourceHeight}, {0, 0, width, height}, nullptr);
    return resized;
}
