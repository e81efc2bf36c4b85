#pragma once
// Where a mirrored object goes: the local position, rotation and scale that put it at the reflection
// of a frame, and the signed-axis option of a linked tag after the mirror.

#include <cstdint>

#include "mirror_Angles.h"

namespace rigflip {

struct LocalValues {
    Vector position;
    Vector rotation;  // heading, pitch, bank
    Vector scale;
};

// The local values, under a parent whose frame is `parentFrame`, of the reflection of `global` in
// the plane through origin normal to the axis. The rotation keeps the reflected y and z axes and
// turns the reflected x axis back, so the frame stays right-handed.
LocalValues MirroredLocalValues(const Matrix3x4& global, const Matrix3x4& parentFrame, const Vector& origin,
                                int32_t axis);

// Where the mirror plane passes: 0 the object's offset, 1 its parent's (the world origin without a
// parent), 2 its topmost ancestor's (its own without a parent), 3 the world origin; any other
// mode keeps the previous origin.
Vector MirrorOrigin(int32_t mode, const Matrix3x4& objectGlobal, const Matrix3x4* parentGlobal,
                    const Matrix3x4* topmostGlobal, const Vector& previous);

// Option values naming a signed axis of an object.
inline constexpr int32_t kAxisMinusX = 10041;
inline constexpr int32_t kAxisPlusX = 10042;
inline constexpr int32_t kAxisMinusY = 10043;
inline constexpr int32_t kAxisPlusY = 10044;

// The option that names the same side towards the target after the mirror: when the signed axis
// turns from facing the target to facing away (or back), its sign is swapped.
int32_t MirroredDirectionOption(int32_t option, const Matrix3x4& sourceGlobal, const Vector& sourceTarget,
                                const Matrix3x4& copyGlobal, const Vector& copyTarget);

}  // namespace rigflip
