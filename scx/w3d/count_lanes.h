#pragma once
// Four 16-bit counts in one 64-bit word. The histogram's counts and sums stay below 0x8000 (the
// total never passes the frequency limit), so lane arithmetic never carries into the next lane.

#include <cstdint>
#include <cstring>

namespace scx {

inline constexpr uint64_t kLaneOnes = 0x0001000100010001;
inline constexpr uint64_t kLaneLow15 = 0x7FFF7FFF7FFF7FFF;

inline uint64_t LoadLanes(const uint16_t* lanes) {
    uint64_t word;
    std::memcpy(&word, lanes, sizeof word);
    return word;
}

inline void StoreLanes(uint16_t* lanes, uint64_t word) { std::memcpy(lanes, &word, sizeof word); }

inline uint32_t SumOfLanes(uint64_t word) { return uint32_t((word * kLaneOnes) >> 48); }

}  // namespace scx
