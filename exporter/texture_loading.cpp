/*
 * Turns a material channel into a picture, either by decoding an image file or by sampling a
 * computed texture. LoadChannelTexture and LoadAlphaTexture choose the format and inversion, then
 * share LoadPicture, which reads the channel's settings and picks BakeChannelImage, LoadMaskImage
 * or LoadRgbImage. Those three return a raw block that the TextureImage then owns and frees. The
 * mix settings are only recorded on the picture here; the pixels are not yet tinted.
 */
#include "exporter/texture_loading.h"

#include <algorithm>

#include "exporter/host_slots.h"
#include "halvex/scene_ids.h"
#include "hvx_basebitmap.h"
#include "hvx_basedocument.h"
#include "hvx_elements.h"
#include "hvx_general.h"
#include "scx/foundation/hvx_tables.h"

namespace {

constexpr int32_t kBitmapFrame = -1;
constexpr int32_t kFirstAlphaChannel = 1;
constexpr int32_t kFrameRateUnread = 30;
const char kComputedMark[] = "::";

// The bitmap of the file, loaded; without a handle when it cannot be.
hvx::BaseBitmap LoadBitmap(const hvx::FilePath& path) {
    hvx::BaseBitmap bitmap = hvx::BaseBitmap::Create();
    // Releasing the handle after a failed load lets callers test for the handle alone.
    if (bitmap.Handle() && bitmap.LoadFile(path, kBitmapFrame, 0) != halvex::kBitmapLoaded) bitmap.ReleaseHandle();
    return bitmap;
}

// The component within 0..1; not a number counts as 0.
float Unit(float component) { return component >= 0.0f ? std::min(component, 1.0f) : 0.0f; }

// What the two loaders share: the channel's settings, then its picture baked or read from its file.
struct ChannelPicture {
    // The defaults describe a plain RGB picture, which LoadChannelTexture requests with empty
    // braces.
    int32_t bytesPerPixel = 3;
    bool invert = false;
    bool useAlpha = false;
};

TextureImagePtr LoadPicture(const ExportOptions& options, const halvex::HostElement* document,
                            const halvex::HostElement* material, int32_t number, const ChannelPicture& wanted,
                            hvx::String& name, bool mixed) {
    halvex::HostChannel* channel = MaterialChannel(material, number);
    if (!channel) return nullptr;
    hvx::BaseContainer settings;
    hvx::BaseChannel::ReadData(channel, &settings);
    // The name is set before any picture is loaded, so it is filled in even when the result is
    // null because the file was not found.
    name = settings.ReadString(halvex::kChannelTexture, hvx::String());
    TextureImagePtr image(new TextureImage());
    if (!image) return nullptr;
    image->bytesPerPixel = wanted.bytesPerPixel;
    if (mixed) {
        image->mixMode = settings.ReadLong(halvex::kChannelMixMode, 0);
        // A channel without a strength mixes nothing in.
        image->mixStrength = settings.ReadReal(halvex::kChannelMixStrength, 1.0f);
    }
    if (settings.ReadLong(halvex::kChannelComputed, 0) != 0) {
        // A baked picture is square with the export's texture size, while a file picture takes its
        // size from the file.
        image->width = image->height = options.textureSize;
        image->pixels = BakeChannelImage(material, channel, options.textureSize, options.textureSize,
                                         wanted.bytesPerPixel, wanted.invert);
        name.Append(hvx::String(kComputedMark));
    } else {
        hvx::FilePath found;
        if (hvx::LocateTextureFile(document, hvx::FilePath(name), &found)) {
            image->pixels = wanted.bytesPerPixel == 1
                                ? LoadMaskImage(found, &image->width, &image->height, wanted.invert, wanted.useAlpha)
                                : LoadRgbImage(found, &image->width, &image->height);
        }
    }
    // A picture without pixels is destroyed here, so callers need to test only the returned
    // pointer.
    return image->pixels ? std::move(image) : nullptr;
}

}  // namespace

TextureImagePtr LoadChannelTexture(const ExportOptions& options, const halvex::HostElement* document,
                                   const halvex::HostElement* material, int32_t channel, hvx::String& name) {
    return LoadPicture(options, document, material, channel, {}, name, true);
}

// Material and document come in the opposite order to LoadChannelTexture; both have the same type,
// so the compiler does not notice a swap.
TextureImagePtr LoadAlphaTexture(const ExportOptions& options, const halvex::HostElement* material,
                                 const halvex::HostElement* document, hvx::String& name) {
    if (!options.alphaTexture) return nullptr;
    const hvx::BaseContainer settings = ElementSettings(material);
    const ChannelPicture wanted{1, settings.ReadBool(halvex::kMaterialInvertAlpha, false),
                                settings.ReadBool(halvex::kMaterialAlphaFromImage, false)};
    return LoadPicture(options, document, material, halvex::kChannelAlpha, wanted, name, false);
}

uint8_t* LoadRgbImage(const hvx::FilePath& path, int32_t* width, int32_t* height) {
    const hvx::BaseBitmap bitmap = LoadBitmap(path);
    if (!bitmap.Handle()) return nullptr;
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    uint8_t* pixels = AllocatePixels(w, h, 3);
    // Width and height are written only on success; the caller's values survive a failure.
    if (!pixels) return nullptr;
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    for (int32_t y = 0; y < h; ++y) bitmap.ReadLine(y, pixels + y * rowBytes);
    *width = w;
    *height = h;
    return pixels;
}

// Reads the picture into a block larger than width x height, because full colour lines are decoded
// in place and then narrowed to one byte a pixel. Callers should rely on the first width x height
// bytes only.
uint8_t* LoadMaskImage(const hvx::FilePath& path, int32_t* width, int32_t* height, bool invert, bool useAlpha) {
    const hvx::BaseBitmap bitmap = LoadBitmap(path);
    if (!bitmap.Handle()) return nullptr;
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    const int64_t lineBytes = bitmap.LineBytes();
    if (w <= 0 || h <= 0 || lineBytes == 0) return nullptr;
    // A colour line read into the place of the last row reaches 2 x w bytes beyond the picture.
    const int64_t margin = std::max<int64_t>(4 * lineBytes, int64_t{2} * w);
    // For a 100 x 50 picture with 300-byte lines the margin is the larger of 1200 and 200, so 5000
    // + 1200 bytes are requested. The sum is formed in 64 bits to be compared with the 32-bit
    // limit before the cast.
    const int64_t pictureBytes = int64_t{w} * h;
    if (margin < 0 || pictureBytes + margin > UINT32_MAX) return nullptr;
    auto* pixels = static_cast<uint8_t*>(scx::MemAlloc(static_cast<uint32_t>(pictureBytes + margin)));
    if (!pixels) return nullptr;
    const uint8_t flip = invert ? 0xFF : 0;
    // A file without an alpha channel falls back to the colour average even when alpha was asked
    // for.
    const bool alpha = useAlpha && bitmap.AlphaChannelCount() > 0;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * w;
        if (alpha) {
            bitmap.ReadAlphaLine(y, row, kFirstAlphaChannel);
            for (int32_t x = 0; x < w; ++x) row[x] ^= flip;
            continue;
        }
        // The colour line spills over the next two rows, which is harmless only because rows run
        // from the top and those are filled later. Narrowing must go from left to right: pixel x
        // is written at x and read from 3x onward, so no unread byte is overwritten.
        bitmap.ReadLine(y, row);
        for (int32_t x = 0; x < w; ++x)
            row[x] = static_cast<uint8_t>((row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2]) / 3) ^ flip;
    }
    *width = w;
    *height = h;
    return pixels;
}

// Brackets the sampling between BeginSampling and EndSampling. After a successful begin there is
// no early return: an unusable channel or a failed allocation leaves the pixels null, which skips
// the loop and still reaches the end call.
uint8_t* BakeChannelImage(const halvex::HostElement* material, halvex::HostChannel* channel, int32_t width,
                          int32_t height, int32_t bytesPerPixel, bool invert) {
    if (bytesPerPixel != 1 && bytesPerPixel != 3) return nullptr;
    const halvex::HostElement* document = ElementDocument(material);
    const hvx::FilePath path = document ? hvx::BaseDocument::DocumentPath(document) : hvx::FilePath();
    halvex::ChannelSamplingRecord record{};
    record.version = hvx::HostTables()->Version();
    record.time = {0.0f, 1.0f};
    record.frameRate = document ? hvx::BaseDocument::FrameRate(document) : kFrameRateUnread;
    record.documentPath = path.Storage();
    record.last = 1;
    if (hvx::BaseChannel::BeginSampling(channel, &record) != 0) return nullptr;
    uint8_t* pixels = hvx::BaseChannel::IsUsable(channel) ? AllocatePixels(width, height, bytesPerPixel) : nullptr;
    // The delta is half a pixel in texture space, 0.5 / 256 or about 0.002 for a width of 256.
    const halvex::Vector3Value delta{0.5f / static_cast<float>(width), 0.5f / static_cast<float>(height), 0.0f};
    const uint8_t flip = invert ? 0xFF : 0;
    uint8_t* out = pixels;
    for (int32_t y = 0; pixels && y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Points lie at the pixel's left and top edge, so at width 256 they run from 0 to
            // 255/256 and do not reach 1.
            const halvex::Vector3Value point{static_cast<float>(x) / static_cast<float>(width),
                                             static_cast<float>(y) / static_cast<float>(height), 0.0f};
            const halvex::Vector3Value colour = SampleChannel(channel, point, delta, {0.0f, 1.0f, 0.0f});
            // Clamping each component first keeps the sum within 3 and the byte within 255: 1,
            // 0.5, 0 gives 127, or 128 when inverted.
            if (bytesPerPixel == 1) {
                *out++ = static_cast<uint8_t>((Unit(colour.x) + Unit(colour.y) + Unit(colour.z)) * 85.0f) ^ flip;
            } else {
                for (const float component : {colour.x, colour.y, colour.z})
                    *out++ = static_cast<uint8_t>(Unit(component) * 255.0f) ^ flip;
            }
        }
    }
    hvx::BaseChannel::EndSampling(channel);
    return pixels;
}
