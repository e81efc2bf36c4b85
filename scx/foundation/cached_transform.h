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
    // Builds the inverse from the conjugate rotation and the reciprocal scale unless it is valid.
    void UpdateInverse();

    // Takes source's matrix when it is valid, else only its translation (the rest of the matrix
    // then waits for a rebuild); its rotation and scale when they are valid. The inverse is left
    // to be rebuilt.
    void CopyFrom(const CachedTransform& source);
    // Moves the translation by v taken along the rotated, scaled axes.
    void TranslateLocal(const Vector3& v);
    // rotation = rotation q, q the rotation by `angle` about axis 0, 1 or 2; the matrix is rebuilt
    // when next needed.
    void RotateAboutAxis(float angle, int axisIndex);
    // The 3x3 part applied to p, plus the translation.
    Vector3 TransformPoint(const Vector3& p);
    // The 3x3 part applied to v.
    Vector3 TransformVector(const Vector3& v);
    // The inverse applied to p: the inverse 3x3 part applied to p - translation.
    Vector3 InverseTransformPoint(const Vector3& p);
    // The inverse 3x3 part applied to v.
    Vector3 InverseTransformVector(const Vector3& v);
    // The conjugate rotation applied to v divided by the scale; v itself while the rotation's w is
    // 1 or more.
    Vector3 InverseRotateScale(const Vector3& v);
};

}  // namespace scx
