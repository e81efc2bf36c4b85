#pragma once
// The state the noise library shares: the host noise object and the three random tables.

#include <cstdint>

namespace vaporel {

struct NoiseImpulse {
    float uniform[4];  // in [0, 1)
    float amplitude;   // in [-1, 1)
};

inline constexpr int kNoiseTableSize = 256;

// The 88-byte block the host initialises for its noise services; null before start and after end.
extern void* HostNoiseObject;

extern NoiseImpulse NoiseImpulseTable[kNoiseTableSize];
extern float NoiseCellTable[kNoiseTableSize];
extern float NoiseGradientTable[kNoiseTableSize];

// Each filler seeds a fresh generator with `seed` and fills its table front to back.
void FillNoiseCellTable(int32_t seed);
void FillNoiseImpulseTable(int32_t seed);
void FillNoiseGradientTable(int32_t seed);

}  // namespace vaporel
