#pragma once
// Cellular (Worley) noise whose feature points follow the host's noise at each cell's integer
// corner, the pattern values made from it, and noises sampled at points displaced by host noise.
// All state lives in the caller's variables; every host service used is thread-safe.

namespace vaporel {

// Nearest and second-nearest feature point of the 27 cells around (x, y, z): their distances
// (f1 <= f2) and positions (three floats each). Jitter 0 puts every feature point at its cell centre.
void CellularNoise3D(float x, float y, float z, float time, float jitter, float* f1, float* f2, float* p1, float* p2);
// The planar form over 9 cells; the third coordinate of p1 and p2 is 0.
void CellularNoise2D(float x, float y, float time, float jitter, float* f1, float* f2, float* p1, float* p2);

double CellF1(float x, float y, float z, float time, float jitter);
double CellF2(float x, float y, float z, float time, float jitter);
double CellF2MinusF1(float x, float y, float z, float time, float jitter);
// The host's point noise at the nearest feature point (shifted by 10 along x).
double CellFeatureNoise(float x, float y, float z, float time, float jitter);

double PlanarCellF1(float x, float y, float time, float jitter);
double PlanarCellF2(float x, float y, float time, float jitter);
double PlanarCellF2MinusF1(float x, float y, float time, float jitter);
double PlanarCellFeatureNoise(float x, float y, float time, float jitter);

// Host noise at the point displaced by three signed host noises taken at shifted points.
double DistortedNoise(float x, float y, float z, float time, float amount);
// As DistortedNoise, each displacement sampled along its own axis only.
double AxisDistortedNoise(float x, float y, float z, float time, float amount);
double PlanarDistortedNoise(float x, float y, float time, float amount);

}  // namespace vaporel
