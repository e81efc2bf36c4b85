#pragma once
// The stand-in renderer's noise: gradient (Perlin) noise whose lattice is shifted off the integers,
// so integer points carry varied values, and fractal sums of it. Everything is a pure function of
// its arguments over one fixed table: deterministic, and safe to call from any number of threads.

#include <cstdint>

#include "halvex/v7/records.h"

namespace halvex::v7::noise {

// Octaves beyond this add nothing.
inline constexpr int kMaxOctaves = 20;

// Signed noise in [-1, 1] with mean 0; `field` selects one of 256 independent fields.
double Signed3(double x, double y, double z, uint32_t field = 0);
double Signed4(double x, double y, double z, double t, uint32_t field = 0);

// Sum over octaves k of 0.5^k noise(2^k p), each octave in a field of its own; `turbulent` sums the
// magnitudes instead. A fractional octave count weights the last octave by its fraction.
double Fractal3(double x, double y, double z, double octaves, bool turbulent);
double Fractal4(double x, double y, double z, double t, double octaves, bool turbulent);
// The octaves weighted by gain^k and divided by the sum of the weights, mapped to [0, 1].
double FractalGain4(double x, double y, double z, double t, double octaves, double gain);

// The noise object in the plug-ins' block of kNoiseObjectSize bytes: the octave count it serves, the
// frequency step between octaves and the weight of each octave (lacunarity^(-exponent k)). A zeroed
// block answers 0.
struct NoiseObject {
    int32_t octaves;
    float lacunarity;
    float weights[kMaxOctaves];
};
static_assert(sizeof(NoiseObject) == kNoiseObjectSize);

void SetUpNoiseObject(NoiseObject& object, int32_t octaves, double lacunarity, double exponent);
// Weighted octaves of the object in three coordinates.
double ObjectFractal3(const NoiseObject& object, double x, double y, double z, double octaves);
double ObjectFractal4(const NoiseObject& object, double x, double y, double z, double t, double octaves);
// Heterogeneous fractal over the object's octaves: each octave is damped by the product of
// gain x (offset + |noise|) over the octaves before it, capped at 1; smooth regions stay smooth.
double ObjectMultifractal3(const NoiseObject& object, double x, double y, double z, double octaves, double offset,
                           double gain);

}  // namespace halvex::v7::noise
