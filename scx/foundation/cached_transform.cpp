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

}  // namespace scx
