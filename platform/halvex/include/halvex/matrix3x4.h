#pragma once
// The host's affine matrix: twelve floats, offset first, then the x, y and z axes. A point p maps to
// offset + p.x * xAxis + p.y * yAxis + p.z * zAxis.

#include "halvex/records.h"

namespace halvex {

struct Matrix3x4 {
    Vector3Value offset;
    Vector3Value xAxis;
    Vector3Value yAxis;
    Vector3Value zAxis;
};

}  // namespace halvex
