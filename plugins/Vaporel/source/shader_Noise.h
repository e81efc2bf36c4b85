#pragma once
// The pattern entry of the shaders: 31 noise types by number, each giving a value that lies, for
// nearly every type, within [0, 1]. Render threads call both dispatchers concurrently; only type 29
// changes shared state (it draws from the shared random generator, under its lock).

#include <cstdint>

namespace vaporel {

enum class NoiseType : int32_t {
    kHostNoise = 1,
    kFractal = 2,
    kFractalBand = 3,
    kWarpedAverage = 4,           // layered
    kObjectFractal = 5,
    kDisplacedBand = 6,
    kSharpDisplacedBand = 7,
    kThresholdProduct = 8,        // layered
    kBiasedMaximum = 9,           // layered
    kInvertedBand = 10,
    kBiasedAverage = 11,          // layered
    kObjectFractalSquared = 12,
    kDisplacedFractal = 13,
    kInvertedMaximum = 14,        // layered
    kDisplacedMix = 15,
    kRunningMix = 16,             // layered
    kScaledMaximum = 17,          // layered
    kBrightSpots = 18,            // layered
    kSparseConvolution = 19,
    kCellF1 = 20,
    kCellF2 = 21,
    kCellF2MinusF1 = 22,
    kDisplacedCellF1 = 23,
    kCellFeature = 24,
    kDistorted = 25,
    kAxisDistorted = 26,
    kConstant = 27,
    kFractalGain = 28,
    kRandom = 29,
    kCellValue = 30,
    kCellCorner = 31,
};

// The pattern value of a point (x, y, z) in noise space at a time. detail: octaves or layers of the
// fractal and layered types; fold: non-zero folds the value about 0.5 (most types); footprint and
// pixelScale: the sample's size in noise space and the render's scale, filtering when both are
// positive. Types outside 1..31 give 0.5, and so do the types that need the host noise object
// (5, 9, 10, 12, 23) while there is none.
double EvaluateNoise(int32_t type, float x, float y, float z, float detail, float time, int32_t fold, float footprint,
                     float pixelScale);

// MERKA's dispatcher: as EvaluateNoise, except that types 5, 19, 20, 21, 22, 24 and 25 use their
// planar forms over (x, y) with `time` as the third coordinate, and type 23 displaces a planar cell
// noise; z then matters only to type 23.
double EvaluateNoiseVariant(int32_t type, float x, float y, float z, float detail, float time, int32_t fold,
                            float footprint, float pixelScale);

}  // namespace vaporel
