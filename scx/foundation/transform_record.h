#pragma once
// Translation, rotation and scale of one sampled pose.

#include "scx/foundation/quaternion.h"
#include "scx/foundation/vector.h"

namespace scx {

struct TransformRecord {
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};

    // Translation 0, rotation identity, scale 1.
    void Reset() { *this = TransformRecord{}; }
};

}  // namespace scx
