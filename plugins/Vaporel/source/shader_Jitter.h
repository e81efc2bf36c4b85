#pragma once
// The jitter tables of the blurred lookups: fixed pseudo-random offsets, the same in every record.

#include <cstdint>

namespace vaporel {

inline constexpr int kJitterTableSize = 128;
inline constexpr int32_t kJitterSeed = 341;

using JitterTable = float[kJitterTableSize];

// The most jitter steps a record may hold: every blurred environment sample looks up the
// environment that many times. Stored and exchanged counts are brought into 0..this.
inline constexpr int32_t kMostJitterSteps = 100000;

// table[i] = RandomGenerator::Signed x a x b x 0.5, from a new generator seeded with 341.
void FillJitterTable(JitterTable& table, float a, float b);

}  // namespace vaporel
