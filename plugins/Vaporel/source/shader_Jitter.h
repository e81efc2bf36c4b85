#pragma once
// The jitter tables of the blurred lookups: fixed pseudo-random offsets, the same in every record.

#include <algorithm>
#include <cstdint>

namespace vaporel {

inline constexpr int kJitterTableSize = 128;
inline constexpr int32_t kJitterSeed = 341;

using JitterTable = float[kJitterTableSize];

// The most jitter steps a render takes: every blurred lookup or trace of a sample is repeated that
// many times. Records keep their counts as they come; a render takes at most this many (RenderedSteps).
inline constexpr int32_t kMostJitterSteps = 100000;
inline int32_t RenderedSteps(int32_t count) { return std::min(count, kMostJitterSteps); }

// table[i] = RandomGenerator::Signed x a x b x 0.5, from a new generator seeded with 341.
void FillJitterTable(JitterTable& table, float a, float b);

}  // namespace vaporel
