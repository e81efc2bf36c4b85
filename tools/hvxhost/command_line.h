#pragma once
// What every hvxhost command shares on its command line.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "host_numbers.h"

namespace hvxhost {

// "--help", "-h" or "help": the person asks for the usage, which then goes to standard output and
// the command ends with 0.
inline bool AsksForHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
           std::strcmp(argument, "help") == 0;
}

// The longest side of a picture that --size gives.
inline constexpr int32_t kLargestSide = 16384;

// A whole number in plain decimal from `low` to `high`; nothing for anything else.
inline std::optional<int32_t> WholeNumberIn(const std::string& text, int64_t low, int64_t high) {
    const std::optional<int64_t> value = halvex::PlainWholeNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int32_t>(*value);
}

// "WIDTHxHEIGHT", each side from 1 to kLargestSide; false, with the reason in `error`, for anything
// else.
inline bool ParsePictureSize(const std::string& text, int32_t& width, int32_t& height, std::string& error) {
    const std::size_t x = text.find('x');
    const std::optional<int32_t> across = x == std::string::npos ? std::nullopt : WholeNumberIn(text.substr(0, x), 1, kLargestSide);
    const std::optional<int32_t> down = x == std::string::npos ? std::nullopt : WholeNumberIn(text.substr(x + 1), 1, kLargestSide);
    if (!across || !down) {
        error = "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kLargestSide) + ", not \"" + text + "\"";
        return false;
    }
    width = *across;
    height = *down;
    return true;
}

}  // namespace hvxhost
