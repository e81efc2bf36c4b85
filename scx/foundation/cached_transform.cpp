/*
 * Keeps a transform in two forms, a matrix and a rotation with scale, and converts between them
 * only when a stale one is needed. Changes clear the flags of the parts they outdate, and the
 * transforming methods call the matching Update method first. At least one form has to be valid at
 * any time, because each is rebuilt from the other.
 */
#include "scx/foundation/cached_transform.h"

namespace scx {

void CachedTransform::Reset() {
    matrix = kIdentityMatrix;
    inverse = kIdentityMatrix;
    matrixValid = true;
    inverseValid = false;
    rotationScaleValid = false;
}

void CachedTransform::SetRotation(const Quaternion& q) {
    rotation = q;
    scale = {1.0f, 1.0f, 1.0f};
    // UpdateMatrix does not restore the translation, so it has to be cleared here rather than at
    // the rebuild.
    matrix.ClearTranslation();
    matrix.ClearProjection();
    matrixValid = false;
    inverseValid = false;
    rotationScaleValid = true;
}

void CachedTransform::UpdateRotationScale() {
    if (rotationScaleValid) return;
    matrix.Decompose(nullptr, &rotation, &scale);
    inverseValid = false;
    rotationScaleValid = true;
}

void CachedTransform::UpdateMatrix() {
    if (matrixValid) return;
    matrix.SetRotation(rotation);
    matrix.ScaleAxes(scale.x, scale.y, scale.z);
    matrix.ClearProjection();
    matrixValid = true;
}

void CachedTransform::UpdateInverse() {
    if (inverseValid) return;
    UpdateRotationScale();
    const Vector3 reciprocal = scale.Reciprocal();
    inverse = kIdentityMatrix;
    inverse.SetRotation(rotation.Conjugate());
    // Scaling x, y and z within each column applies the reciprocal scale after the turn back; the
    // matrix scales first and then turns.
    for (int column = 0; column < 3; ++column) {
        Vector4& axis = inverse.Column(column);
        axis.x *= reciprocal.x;
        axis.y *= reciprocal.y;
        axis.z *= reciprocal.z;
    }
    // With no rotation, scale 2 and translation (4, 0, 0), moved is (2, 0, 0) and the inverse
    // translation (-2, 0, 0).
    const Vector3 moved = inverse.RotateVectorInto(matrix.translation.XYZ());
    inverse.translation = {-moved.x, -moved.y, -moved.z, 1.0f};
    inverseValid = true;
}

void CachedTransform::CopyFrom(const CachedTransform& source) {
    if (source.matrixValid) {
        matrix = source.matrix;
    } else {
        // The x, y and z of the axes keep old values until UpdateMatrix overwrites them.
        matrix.xAxis.w = matrix.yAxis.w = matrix.zAxis.w = 0.0f;
        matrix.translation = source.matrix.translation;
        matrix.translation.w = 1.0f;
    }
    matrixValid = source.matrixValid;
    if (source.rotationScaleValid) {
        rotation = source.rotation;
        scale = source.scale;
    }
    rotationScaleValid = source.rotationScaleValid;
    inverseValid = false;
}

void CachedTransform::TranslateLocal(const Vector3& v) {
    // The decomposition must be taken while the matrix is still valid, since the matrix is later
    // rebuilt from it.
    UpdateRotationScale();
    const Vector3 turned = rotation.RotateVector(v);
    matrix.translation.x += turned.x * scale.x;
    matrix.translation.y += turned.y * scale.y;
    matrix.translation.z += turned.z * scale.z;
    matrixValid = false;
    inverseValid = false;
}

void CachedTransform::RotateAboutAxis(float angle, int axisIndex) {
    UpdateRotationScale();
    rotation.RotateAboutAxis(angle, axisIndex);
    matrixValid = false;
    inverseValid = false;
}

Vector3 CachedTransform::TransformPoint(const Vector3& p) {
    const Vector3 turned = TransformVector(p);
    const Vector4& t = matrix.translation;
    return {turned.x + t.x, turned.y + t.y, turned.z + t.z};
}

Vector3 CachedTransform::TransformVector(const Vector3& v) {
    UpdateMatrix();
    return matrix.RotateVectorInto(v);
}

Vector3 CachedTransform::InverseTransformPoint(const Vector3& p) {
    const Vector4& t = matrix.translation;
    // Subtracting the translation first leaves only the inverse's 3x3 part to apply, without
    // rebuilding the matrix.
    return InverseTransformVector({p.x - t.x, p.y - t.y, p.z - t.z});
}

Vector3 CachedTransform::InverseTransformVector(const Vector3& v) {
    UpdateInverse();
    return inverse.RotateVectorInto(v);
}

Vector3 CachedTransform::InverseRotateScale(const Vector3& v) {
    UpdateRotationScale();
    if (rotation.w >= 1.0f) return v;
    const Vector3 r = scale.Reciprocal();
    return rotation.Conjugate().RotateVector({v.x * r.x, v.y * r.y, v.z * r.z});
}

}  // namespace scx
