#pragma once
// Image files the version-7 host reads into bitmaps: PNG and JPEG.

#include <string>

#include "host_v7_objects.h"

namespace halvex::v7 {

// Reads the file into the image as 8-bit RGB; false (image unchanged) when it cannot be read.
bool LoadImageFile(const std::string& path, Image& image);

}  // namespace halvex::v7
