#pragma once
// A transform matrix with a lazily computed inverse and rotation-and-scale decomposition. The flags
// tell which parts are current; the translation column of `matrix` is kept current even while the
// matrix itself is flagged not valid, and such a matrix is rebuilt as translation x rotation x scale.

#include "scx/foundation/matrix4.h"
#include "scx/foundation/quaternion.h"
#include "scx/foundation/vector.h"

namespace scx {

struct CachedTransform {
    Matrix4 matrix;
    Matrix4 inverse;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool matrixValid = true;
    bool inverseValid = false;
    bool rotationScaleValid = false;

    // Matrix and inverse identity; only the matrix valid.
    void Reset();
    // Rotation q, scale 1, translation 0: the decomposition is valid, matrix and inverse are not.
    void SetRotation(const Quaternion& q);
    // Decomposes the matrix into rotation and scale unless they are valid (marks the inverse not valid).
    void UpdateRotationScale();
    // Rebuilds the matrix from translation, rotation and scale unless it is valid.
    void UpdateMatrix();
};

}  // namespace scx
