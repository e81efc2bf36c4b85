#pragma once
// The noises the library computes by itself on the integer lattice: one-dimensional gradient noise,
// four-dimensional cell noise and sparse convolution noise. Pure functions of their arguments once
// the tables are filled; safe on any number of threads.

#include <array>
#include <cstdint>

#include "shader_NoiseTables.h"

namespace vaporel {

// The fixed permutation of 0..255 behind every lattice hash.
extern const uint8_t NoisePermutation[kNoiseTableSize];

// Cubic convolution kernel (Catmull-Rom) sampled at squared distances n / 100, n = 0..400; built
// once, on first use.
inline constexpr int kNoiseKernelSize = 401;
const std::array<float, kNoiseKernelSize>& NoiseKernelTable();

// The largest integer not above v as a lattice index; values outside the 32-bit range (and NaN)
// give the lowest 32-bit integer.
int32_t LatticeFloor(double v);

// Signed 1D gradient noise, 0 at every integer. Fills NoiseGradientTable on its first call.
double GradientNoise1D(float x);
// The same, scaled by 0.5 / (pixelScale x footprint) clamped to [0, 1] when both are positive.
double GradientNoise1DFiltered(float x, float footprint, float pixelScale);
// |NoiseCellTable| of the hashed unit cell: constant inside each cell, in [0, 1].
double CellNoise4D(float x, float y, float z, float t);
// Sum of the impulses of the 5^4 cells around the point weighted by the kernel, roughly in [-1, 1].
double SparseConvolutionNoise(float x, float y, float z, float t);
// The three-coordinate form (fourth cell index 0): 5^3 cells, impulses weighted by their fourth
// uniform field (never negative) in place of the signed one.
double SparseConvolutionNoise3D(float x, float y, float t);

}  // namespace vaporel
