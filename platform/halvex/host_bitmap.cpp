// Bitmap family: pictures read from files through the image libraries (image.h).
#include "host_bitmap.h"

#include <algorithm>

#include "host_objects.h"
#include "host_values.h"
#include "resource_problems.h"

namespace halvex {
namespace {

HandleRegistry g_bitmaps;

// The picture comes back writable even through a const handle, so the readers below must take care
// to leave it alone.
Image& ImageOf(const HostBitmap* bitmap) { return ObjectIn<Image>(bitmap); }

bool HasLine(const Image& image, int32_t line, const uint8_t* buffer) {
    return buffer && line >= 0 && line < image.height;
}

HostBitmap* Create() { return g_bitmaps.NewHandle<HostBitmap>(Image()); }

// The answer is 1 whatever the registry made of the handle.
int32_t Release(HostBitmap* self) {
    g_bitmaps.Release<Image>(self);
    return 1;
}

int32_t Width(const HostBitmap* self) { return ImageOf(self).width; }
int32_t Height(const HostBitmap* self) { return ImageOf(self).height; }
// Three bytes a pixel without padding: a picture 5 pixels wide has lines of 15 bytes, which is
// what ReadLine writes.
int32_t LineBytes(const HostBitmap* self) { return ImageOf(self).width * 3; }

// Every file the host reads holds one picture: the frame and the flags change nothing. A file that
// cannot be read leaves the bitmap as it was and is told as a resource problem.
int32_t LoadFile(HostBitmap* self, const HostFilePath* path, int32_t, int32_t) {
    const std::string file = FilePathText(path);
    const ImageFileStatus status = LoadImageFile(file, ImageOf(self));
    if (status == ImageFileStatus::kLoaded) return kBitmapLoaded;
    // The problem is told for each failed load; the code returned sets only a missing file apart
    // from the other failures.
    TellResourceProblem(ImageFileProblem(status, file));
    return status == ImageFileStatus::kMissing ? kBitmapFileMissing : kBitmapUnreadable;
}

// The buffer must have room for LineBytes bytes, as its size is not passed. A line outside the
// picture or a null buffer answers 0 and writes nothing.
int32_t ReadLine(const HostBitmap* self, int32_t line, uint8_t* buffer) {
    const Image& image = ImageOf(self);
    if (!HasLine(image, line, buffer)) return 0;
    const std::size_t bytes = static_cast<std::size_t>(image.width) * 3;
    std::copy_n(&image.rgb[line * bytes], bytes, buffer);
    return 1;
}

int32_t ReadAlphaLine(const HostBitmap* self, int32_t line, uint8_t* buffer, int32_t channel) {
    const Image& image = ImageOf(self);
    // Channels count from 1 and a picture has one at most, so any other number answers 0.
    if (channel != 1 || !image.HasAlpha() || !HasLine(image, line, buffer)) return 0;
    // Alpha takes one byte a pixel, a third of a colour line.
    const std::size_t bytes = static_cast<std::size_t>(image.width);
    std::copy_n(&image.alpha[line * bytes], bytes, buffer);
    return 1;
}

int32_t AlphaChannelCount(const HostBitmap* self) { return ImageOf(self).HasAlpha() ? 1 : 0; }

}  // namespace

const Image& BitmapImage(const HostBitmap* bitmap) { return ImageOf(bitmap); }

void InstallBitmapFunctions(BitmapFunctions& table) {
    table.Set<bitmap::Create>(&Create);
    table.Set<bitmap::Release>(&Release);
    table.Set<bitmap::Width>(&Width);
    table.Set<bitmap::Height>(&Height);
    table.Set<bitmap::LineBytes>(&LineBytes);
    table.Set<bitmap::LoadFile>(&LoadFile);
    table.Set<bitmap::ReadLine>(&ReadLine);
    table.Set<bitmap::ReadAlphaLine>(&ReadAlphaLine);
    table.Set<bitmap::AlphaChannelCount>(&AlphaChannelCount);
}

}  // namespace halvex
