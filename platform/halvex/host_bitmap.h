#pragma once
// Bitmaps the host gives out: records whose word 0 points to the picture.

#include "halvex/families.h"
#include "image.h"

namespace halvex {

struct HostBitmap {
    void* words[1];
};

// The picture a bitmap holds.
const Image& BitmapImage(const HostBitmap* bitmap);

}  // namespace halvex
