/*
 * Works out where a mirror plane passes, which local values put an object at its reflection, and
 * whether a signed-axis option must swap sign after the mirror. Each function depends only on its
 * arguments.
 */
#include "mirror_Placement.h"

namespace rigflip {

namespace {

Vector SignedAxis(int32_t option) {
    switch (option) {
        case kAxisMinusX: return {-1, 0, 0};
        case kAxisPlusX: return {1, 0, 0};
        case kAxisMinusY: return {0, -1, 0};
        case kAxisPlusY: return {0, 1, 0};
        // A zero axis makes Facing return 0 before and after, so an unknown option is never
        // swapped.
        default: return {0, 0, 0};
    }
}

int32_t OppositeOption(int32_t option) {
    switch (option) {
        case kAxisMinusX: return kAxisPlusX;
        case kAxisPlusX: return kAxisMinusX;
        case kAxisMinusY: return kAxisPlusY;
        case kAxisPlusY: return kAxisMinusY;
        default: return option;
    }
}

// How far the object's signed axis points towards the target.
float Facing(const Vector& axis, const Matrix3x4& global, const Vector& target) {
    const Vector direction = Subtract(target, global.offset);
    const float length = VectorLength(direction);
    // A target at the object's own offset has no direction; returning 0 avoids dividing by zero.
    if (length == 0.0f) return 0.0f;
    const Vector d{direction.x / length, direction.y / length, direction.z / length};
    const Vector a{axis.x * global.xAxis.x + axis.y * global.yAxis.x + axis.z * global.zAxis.x,
                   axis.x * global.xAxis.y + axis.y * global.yAxis.y + axis.z * global.zAxis.y,
                   axis.x * global.xAxis.z + axis.y * global.yAxis.z + axis.z * global.zAxis.z};
    // The axis keeps the object's scale, so this is a cosine only for unit axes; the caller uses
    // just its sign.
    return a.x * d.x + a.y * d.y + a.z * d.z;
}

}  // namespace

Vector MirrorOrigin(int32_t mode, const Matrix3x4& objectGlobal, const Matrix3x4* parentGlobal,
                    const Matrix3x4* topmostGlobal, const Vector& previous) {
    switch (mode) {
        case 0: return objectGlobal.offset;
        case 1: return parentGlobal ? parentGlobal->offset : Vector{0, 0, 0};
        case 2: return topmostGlobal ? topmostGlobal->offset : objectGlobal.offset;
        case 3: return {0, 0, 0};
        default: return previous;
    }
}

LocalValues MirroredLocalValues(const Matrix3x4& global, const Matrix3x4& parentFrame, const Vector& origin,
                                int32_t axis) {
    // The reflection happens in global space, and only then does the parent's inverse bring it
    // into local space. A parent frame with determinant 0 inverts to the identity, which leaves
    // the reflected global values.
    const Matrix3x4 local = MultiplyMatrices(InvertMatrix(parentFrame), ReflectMatrix(global, origin, axis));
    // Lengths carry no sign, so the reflection's flip never shows up as a negative scale.
    return {local.offset, ToVector(MirroredFrameAngles(local)),
            {VectorLength(local.xAxis), VectorLength(local.yAxis), VectorLength(local.zAxis)}};
}

int32_t MirroredDirectionOption(int32_t option, const Matrix3x4& sourceGlobal, const Vector& sourceTarget,
                                const Matrix3x4& copyGlobal, const Vector& copyTarget) {
    const Vector axis = SignedAxis(option);
    const float before = Facing(axis, sourceGlobal, sourceTarget);
    const float after = Facing(axis, copyGlobal, copyTarget);
    // A start at exactly 0 counts as either side, but an end at 0 never swaps: 0.8 to -0.8 turns
    // 10042 into 10041, 0 to 0.3 swaps too, and 0.3 to 0 keeps the option.
    const bool turned = (before >= 0 && after < 0) || (before <= 0 && after > 0);
    return turned ? OppositeOption(option) : option;
}

}  // namespace rigflip
