#pragma once
// The multiresolution author's parameter block, and the float helpers its generator computes with.

#include <cmath>
#include <cstdint>

namespace scx {

using PRMProgressCallback = void (*)(int32_t value);

// A field is read only when its flag is set and it lies within the block's size word (counted in
// the 32-bit layout, where `size` 56 is the whole block).
struct PRMParams {
    uint32_t size;
    uint32_t flags;
    float proximityDistance;              // 0x1
    int32_t proximityMode;                // 0x2
    PRMProgressCallback progressCallback;  // 0x4
    int32_t progressInterval;             // 0x8
    uint32_t lockedCount;                 // 0x10
    int32_t* lockedVertices;              // 0x10
    uint32_t unread[2];
    int32_t switchStep;                   // 0x40
    int32_t attributeMode;                // 0x80
    float creaseAngle;                    // 0x100
    float* errorOutput;                   // 0x200
};

namespace prm_flag {
inline constexpr uint32_t kProximityDistance = 0x1;
inline constexpr uint32_t kProximityMode = 0x2;
inline constexpr uint32_t kProgressCallback = 0x4;
inline constexpr uint32_t kProgressInterval = 0x8;
inline constexpr uint32_t kLockedVertices = 0x10;
inline constexpr uint32_t kSwitchStep = 0x40;
inline constexpr uint32_t kAttributeMode = 0x80;
inline constexpr uint32_t kCreaseAngle = 0x100;
inline constexpr uint32_t kErrorOutput = 0x200;
}  // namespace prm_flag

// The size word of a whole block, and the smallest one accepted.
inline constexpr uint32_t kPRMParamsSize = 56;
inline constexpr uint32_t kPRMParamsMinimumSize = 4;

// Where each flagged field lies in the block's 32-bit layout: byte offset and width.
struct PRMFieldPlace {
    uint32_t flag;
    uint32_t offset;
    uint32_t width;
};
inline constexpr PRMFieldPlace kPRMFieldPlaces[] = {
    {prm_flag::kProximityDistance, 8, 4}, {prm_flag::kProximityMode, 12, 4}, {prm_flag::kProgressCallback, 16, 4},
    {prm_flag::kProgressInterval, 20, 4}, {prm_flag::kLockedVertices, 24, 8}, {prm_flag::kSwitchStep, 40, 4},
    {prm_flag::kAttributeMode, 44, 4},    {prm_flag::kCreaseAngle, 48, 4},    {prm_flag::kErrorOutput, 52, 4},
};

// The flags of the block whose fields end at or before its size word: the fields that are read.
constexpr uint32_t FlagsWithinSize(const PRMParams& params) {
    uint32_t flags = 0;
    for (const PRMFieldPlace& place : kPRMFieldPlaces)
        if (place.offset + place.width <= params.size) flags |= params.flags & place.flag;
    return flags;
}

// The block's settings in a block of the whole size: a field beyond the given size loses its
// flag, and fields a holder sets afterwards are read whatever size the block came with.
constexpr PRMParams WholeSizeCopy(const PRMParams& params) {
    PRMParams copy = params;
    copy.flags = FlagsWithinSize(params);
    copy.size = kPRMParamsSize;
    return copy;
}

// The generator's settings after the defaults and the caller's block are combined.
struct PRMSettings {
    float proximityDistance = -1.0f;
    int32_t proximityMode = 0;
    PRMProgressCallback progressCallback = nullptr;
    int32_t progressInterval = 1000;
    uint32_t lockedCount = 0;
    const int32_t* lockedVertices = nullptr;
    int32_t switchStep = -1;
    int32_t attributeMode = 1;
    float creaseAngle = 75.0f;
    float* errorOutput = nullptr;
};

// Float vector arithmetic in the generator's own order of operations.
struct Vec3f {
    float x, y, z;
};
inline Vec3f operator-(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3f operator+(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline bool operator==(Vec3f a, Vec3f b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline float Dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3f Cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3f a) { return std::sqrt(Dot(a, a)); }
// Each component divided by the length; a zero-length vector stays zero.
inline Vec3f Normalise(Vec3f a) {
    const float length = Length(a);
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {a.x / length, a.y / length, a.z / length};
}
// Half the length of (a - b) x (a - c).
inline float TriangleArea(Vec3f a, Vec3f b, Vec3f c) { return 0.5f * Length(Cross(a - b, a - c)); }

}  // namespace scx
