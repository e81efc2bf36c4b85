#pragma once
// Resampling raw pixel memory from one rectangle into another: a shrink averages, an enlargement
// repeats pixels, each axis on its own, in integer arithmetic.

#include <cstdint>

namespace hvx {

// Right and bottom are exclusive.
struct PixelRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

inline constexpr uint32_t kPixelDescriptorTag = 0x6C746D62;  // "bmtl"
inline constexpr uint32_t kPixelDescriptorSize = 64;         // in the host's 32-bit layout
inline constexpr uint32_t kPixelAlphaWeighted = 1u << 8;     // flags: average colour weighted by alpha

// Where the pixels of an image are and how they are packed. The pixel at (bounds.left, bounds.top)
// is the first of the first row.
struct PixelDescriptor {
    uint32_t tag;          // 0
    uint32_t size;         // 4
    uint32_t reserved8;
    uint32_t reserved12;
    uint8_t* pixels;       // 16
    int32_t rowBytes;      // 20
    uint32_t flags;        // 24
    // 28: bits 0-7 bits a pixel (1, 2, 4, 8, 16, 24 or 32), bits 8-15 colour depth, bits 24-27 kind:
    // 1 one packed channel, 2 16-bit, 3 colour without alpha, 4 four 8-bit channels, alpha first.
    uint32_t format;
    PixelRect bounds;      // 32
    uint32_t reserved48[4];
};

struct ScaleCallbacks {
    void* (*allocate)(uint32_t size);  // null when there is no memory
    int32_t (*release)(void* memory);
};

enum ScaleAnswer : int32_t {
    kScaleDone = 0,
    kScaleNoMemory = -1,
    kScaleUnsupported = -2,  // a format or a combination the engine has no routine for, or a source
                             // rectangle that is empty or not inside the source's bounds
};

// Destination pixels inside the clip rectangle (and inside the destination's bounds) are written;
// all other destination bits keep their values.
int32_t ScaleBitmapEngine(const ScaleCallbacks& callbacks, const PixelDescriptor& source,
                          const PixelDescriptor& destination, const PixelRect& sourceRect,
                          const PixelRect& destinationRect, const PixelRect& clip);

// The engine with the host allocator; a null clip is the destination's bounds. Answers 0 whatever
// the engine answered.
int32_t ScaleBitmap(const PixelDescriptor& source, const PixelDescriptor& destination, const PixelRect& sourceRect,
                    const PixelRect& destinationRect, const PixelRect* clip);

}  // namespace hvx
