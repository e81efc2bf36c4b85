/*
 * Recognises picture formats, converts between separate and interleaved alpha, and takes pictures
 * to and from files. Loading trusts the leading bytes over the name and hands the path to that
 * format's decoder, which fills a local image that replaces the caller's only on success. Saving
 * goes by the suffix instead: the path and size are checked, the encoder writes to a
 * ReplacingFile's stream, and Commit comes last, so a failed encoding is discarded before it can
 * take the place of an existing file.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "image_codecs.h"
#include "regular_file.h"
#include "platform/win32/replacing_file.h"

namespace halvex {
namespace {

// Contents and suffixes share these values but do not cover the same ones: FormatOfContents never
// answers kTga, and CanSaveImage takes only PNG, JPEG and TIFF.
enum class Format { kUnknown, kPng, kJpeg, kTiff, kBmp, kTga };

Format FormatOfContents(const unsigned char* head, std::size_t size) {
    const auto startsWith = [&](std::string_view magic) {
        // The size test comes first, so a file shorter than a signature fails to match and no
        // bytes past its end are compared.
        return size >= magic.size() && std::memcmp(head, magic.data(), magic.size()) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n")) return Format::kPng;
    if (startsWith("\xFF\xD8\xFF")) return Format::kJpeg;
    // The lengths are spelled out because the signatures contain a zero byte: built from the bare
    // literal, "MM\0*" would shrink to "MM" and match far too much.
    if (startsWith(std::string_view("II*\0", 4)) || startsWith(std::string_view("MM\0*", 4))) return Format::kTiff;
    if (startsWith("BM")) return Format::kBmp;
    return Format::kUnknown;
}

Format FormatOfSuffix(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // A dot followed by a slash belongs to a directory: "/shots.png/view" has no suffix.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return Format::kUnknown;
    std::string suffix = path.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (suffix == "png") return Format::kPng;
    if (suffix == "jpg" || suffix == "jpeg") return Format::kJpeg;
    if (suffix == "tif" || suffix == "tiff") return Format::kTiff;
    if (suffix == "bmp") return Format::kBmp;
    if (suffix == "tga") return Format::kTga;
    return Format::kUnknown;
}

}  // namespace

// Sizes must not be negative, since they are turned into size_t here; Resize clamps them and the
// loading code checks them beforehand. Widening before the multiplication keeps the pixel count
// out of 32-bit arithmetic.
Image Image::Blank(int32_t width, int32_t height, bool withAlpha) {
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    image.rgb.assign(pixels * 3, 0);
    if (withAlpha) image.alpha.assign(pixels, 0xFF);
    return image;
}

void Image::Resize(int32_t newWidth, int32_t newHeight) {
    *this = Blank(std::max(newWidth, 0), std::max(newHeight, 0), false);
}

void Image::Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t colour[3]) {
    // The corners may come in either order. On a picture 10 wide, x1 = 12 and x2 = -3 fill columns
    // 0 to 9; 12 and 15 give left 12 and right 9, so the loop does not run.
    const int32_t left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), width - 1);
    const int32_t top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), height - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) std::copy(colour, colour + 3, Pixel(x, y));
    }
}

std::vector<uint8_t> Interleaved(const Image& image) {
    if (!image.HasAlpha()) return image.rgb;
    // The pixel count comes from the alpha channel, so rgb must hold exactly three bytes for each
    // alpha byte.
    const std::size_t pixels = image.alpha.size();
    std::vector<uint8_t> rgba(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        // Pixel 2, for example, moves from rgb bytes 6 to 8 into rgba bytes 8 to 10, and its alpha
        // goes to byte 11.
        std::copy_n(&image.rgb[i * 3], 3, &rgba[i * 4]);
        rgba[i * 4 + 3] = image.alpha[i];
    }
    return rgba;
}

void SetFromInterleaved(Image& image, int32_t width, int32_t height, const uint8_t* pixels, bool withAlpha) {
    // The old buffers are replaced before `pixels` is read, so `pixels` must not point into this
    // image. It must hold width * height * 3 bytes, or * 4 with alpha.
    image = Image::Blank(width, height, withAlpha);
    if (!withAlpha) {
        std::copy_n(pixels, image.rgb.size(), image.rgb.begin());
        return;
    }
    for (std::size_t i = 0; i < image.alpha.size(); ++i) {
        std::copy_n(&pixels[i * 4], 3, &image.rgb[i * 3]);
        image.alpha[i] = pixels[i * 4 + 3];
    }
}

ImageFileStatus LoadImageFile(const std::string& path, Image& image) {
    std::FILE* file = OpenRegularFile(path);
    // errno must be read straight after the open, before another call can change it. EINVAL is
    // reported as unreadable, any other failure as missing.
    if (!file) return errno == EINVAL ? ImageFileStatus::kUnreadable : ImageFileStatus::kMissing;
    // Eight bytes are enough for the longest signature tested, PNG's. A shorter file gives a
    // smaller `size`, which FormatOfContents respects.
    unsigned char head[8] = {};
    const std::size_t size = std::fread(head, 1, sizeof head, file);
    std::fclose(file);

    Image read;
    bool ok = false;
    // TGA files carry no signature: only their name tells them.
    Format format = FormatOfContents(head, size);
    // The name is asked only when the bytes say nothing: a PNG named "a.tga" is still read as PNG,
    // while unknown bytes named "a.png" stay unreadable.
    if (format == Format::kUnknown && FormatOfSuffix(path) == Format::kTga) format = Format::kTga;
    switch (format) {
        case Format::kPng: ok = ReadPng(path, read); break;
        case Format::kJpeg: ok = ReadJpeg(path, read); break;
        case Format::kTiff: ok = ReadTiff(path, read); break;
        case Format::kBmp:
        case Format::kTga: ok = ReadWithStb(path, read); break;
        case Format::kUnknown: break;
    }
    if (!ok) return ImageFileStatus::kUnreadable;
    image = std::move(read);
    return ImageFileStatus::kLoaded;
}

// Meant for a failed load: every status but kMissing, kLoaded included, gets the second text.
std::string ImageFileProblem(ImageFileStatus status, const std::string& path) {
    if (status == ImageFileStatus::kMissing) return "there is no picture " + path;
    return "cannot read the picture " + path + " (damaged, or no picture the host reads)";
}

bool ReadImageBytes(const uint8_t* bytes, std::size_t size, Image& image) {
    if (!bytes) return false;
    // JPEG goes to the decoder files use: stb_image's aborts on some damaged ones.
    if (FormatOfContents(bytes, size) == Format::kJpeg) return ReadJpegBytes(bytes, size, image);
    // Everything else goes to stb_image, unrecognised bytes too, and it decides whether it can
    // read them.
    return ReadStbBytes(bytes, size, image);
}

bool CanSaveImage(const std::string& path, int64_t width, int64_t height, std::string& reason) {
    const Format format = FormatOfSuffix(path);
    if (format != Format::kPng && format != Format::kJpeg && format != Format::kTiff) {
        reason = "pictures are written as .png, .jpg, .jpeg, .tif or .tiff";
        return false;
    }
    // The signed test comes before the casts, because -1 as a uint64_t would be a huge size. 8192
    // x 8192 just passes and 8192 x 8193 is refused.
    if (width < 1 || height < 1 || !AcceptableImageSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) {
        reason = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is not written: the host takes 1 to " + std::to_string(kMaxImagePixels) +
                 " pixels (8192 x 8192)";
        return false;
    }
    return true;
}

bool WriteImageFile(const Image& image, const std::string& path, win32::ReplacingFile& file, std::string& error) {
    std::string reason;
    // Checked before the file is opened, so a refused suffix or size leaves the disk untouched. It
    // also means the last branch of the encoder choice below can only be TIFF.
    if (!CanSaveImage(path, image.width, image.height, reason)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    const Format format = FormatOfSuffix(path);
    bool written = file.Open(path);
    if (written) {
        written = format == Format::kPng    ? WritePng(image, file.Stream())
                  : format == Format::kJpeg ? WriteJpeg(image, file.Stream())
                                            : WriteTiff(image, file.Stream());
        // Finish stands on the left so that it runs even after the encoder failed; the other way
        // round, && would skip it.
        written = file.Finish() && written;
    }
    if (!written) {
        file.Discard();
        // Failure holds an error number when the file itself went wrong; zero means the encoder
        // gave up.
        error = "cannot write " + path + ": " +
                (file.Failure() ? std::strerror(file.Failure()) : "the picture could not be encoded");
    }
    return written;
}

bool SaveImageFile(const Image& image, const std::string& path, std::string& error) {
    win32::ReplacingFile file;
    if (!WriteImageFile(image, path, file, error)) return false;
    // The only step that puts the new picture at the path; returning before it leaves the path's
    // file as it was.
    if (file.Commit()) return true;
    error = "cannot write " + path + ": " + std::strerror(file.Failure());
    return false;
}

bool SaveImageFile(const Image& image, const std::string& path) {
    std::string error;
    return SaveImageFile(image, path, error);
}

}  // namespace halvex
