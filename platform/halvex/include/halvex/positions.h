#pragma once
// Positions that geometry can be drawn and exported with.

#include <cmath>

#include "halvex/records.h"

namespace halvex {

// The largest coordinate of a usable position: squared distances between usable positions stay
// finite in single precision.
inline constexpr float kLargestCoordinate = 1e18f;

// Whether every coordinate is a number within kLargestCoordinate of zero (infinities and NaN are not).
inline bool IsUsablePosition(const Vector3Value& position) {
    return std::fabs(position.x) <= kLargestCoordinate && std::fabs(position.y) <= kLargestCoordinate &&
           std::fabs(position.z) <= kLargestCoordinate;
}

// Why an object with such a point is left out, as told to the user.
inline constexpr char kUnusablePositionReason[] = "a point of it is not a number or lies beyond 1e18 in a coordinate";

}  // namespace halvex
