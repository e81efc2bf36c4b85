// TIFF through libtiff. Any layout libtiff understands is read through its RGBA interface, which
// hands out colour multiplied by unassociated alpha; that is undone here. Written as 8-bit RGB or
// RGBA with unassociated alpha, LZW-compressed.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>

#include "image_codecs.h"

namespace halvex {
namespace {

// libtiff reports to the console by default; the host answers through results instead.
struct QuietTiff {
    QuietTiff() {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    }
};

void Quiet() { static const QuietTiff quiet; }

struct AlphaLayout {
    bool present = false;
    bool unassociated = false;  // colour not multiplied by alpha in the file
};

AlphaLayout AlphaOf(TIFF* tiff) {
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    AlphaLayout layout;
    layout.present = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0;
    layout.unassociated = layout.present && kinds[0] == EXTRASAMPLE_UNASSALPHA;
    return layout;
}

// libtiff writing through the caller's stream, which stays open: every byte passes the stream's
// own writes, which keep the reason of a failed one.
std::FILE* StreamOf(thandle_t handle) { return static_cast<std::FILE*>(handle); }
tmsize_t ReadNothing(thandle_t, void*, tmsize_t) { return -1; }
tmsize_t WriteToStream(thandle_t handle, void* bytes, tmsize_t size) {
    return static_cast<tmsize_t>(std::fwrite(bytes, 1, static_cast<std::size_t>(size), StreamOf(handle)));
}
toff_t SeekInStream(thandle_t handle, toff_t offset, int whence) {
    std::FILE* file = StreamOf(handle);
    if (fseeko(file, static_cast<off_t>(offset), whence) != 0) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(ftello(file));
}
int LeaveOpen(thandle_t) { return 0; }
toff_t StreamSize(thandle_t handle) {
    std::FILE* file = StreamOf(handle);
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<toff_t>(end);
}
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

uint8_t Unmultiplied(uint32_t channel, uint32_t alpha) {
    return alpha == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

// No buffer libtiff makes for a picture within the budget needs more than eight bytes a pixel (16-bit
// RGBA); a header claiming more samples or wider ones than that would have it allocate gigabytes.
constexpr tmsize_t kMostTiffBuffer = static_cast<tmsize_t>(8 * kMaxImagePixels);

TIFF* OpenTiff(const std::string& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostTiffBuffer);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

}  // namespace

bool ReadTiff(const std::string& path, Image& image) {
    Quiet();
    TIFF* tiff = OpenTiff(path);
    if (!tiff) return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const AlphaLayout alpha = AlphaOf(tiff);
    std::vector<uint32_t> raster;
    bool ok = AcceptableImageSize(width, height);
    if (ok) {
        raster.resize(static_cast<std::size_t>(width) * height);
        ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    }
    TIFFClose(tiff);
    if (!ok) return false;

    image = Image::Blank(static_cast<int32_t>(width), static_cast<int32_t>(height), alpha.present);
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const uint32_t pixel = raster[i];
        const uint32_t a = TIFFGetA(pixel);
        const uint32_t channels[3] = {TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel)};
        for (int c = 0; c < 3; ++c)
            image.rgb[i * 3 + c] = alpha.unassociated ? Unmultiplied(channels[c], a) : static_cast<uint8_t>(channels[c]);
        if (alpha.present) image.alpha[i] = static_cast<uint8_t>(a);
    }
    return true;
}

bool WriteTiff(const Image& image, std::FILE* file) {
    Quiet();
    TIFF* tiff = TIFFClientOpen("picture", "w", file, &ReadNothing, &WriteToStream, &SeekInStream, &LeaveOpen,
                                &StreamSize, &MapNothing, &UnmapNothing);
    if (!tiff) return false;
    const uint16_t samples = image.HasAlpha() ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (image.HasAlpha()) {
        const uint16_t kinds[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    std::vector<uint8_t> pixels = Interleaved(image);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * samples;
    bool ok = true;
    for (int32_t y = 0; ok && y < image.height; ++y)
        ok = TIFFWriteScanline(tiff, &pixels[y * rowBytes], static_cast<uint32_t>(y), 0) >= 0;
    ok = ok && TIFFFlush(tiff);
    TIFFClose(tiff);
    return ok;
}

}  // namespace halvex
