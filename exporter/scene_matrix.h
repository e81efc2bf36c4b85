#pragma once
// Local matrices of scene nodes from the host's forms.

#include "hvx_matrix.h"
#include "scx/foundation/matrix4.h"
#include "scx/foundation/vector.h"

scx::Vector3 SceneVector(const hvx::Vector3& v);

// The affine matrix whose columns are the axes and the translation (w parts 0, 0, 0, 1).
scx::Matrix4 AffineMatrix(const scx::Vector3& translation, const scx::Vector3& xAxis, const scx::Vector3& yAxis,
                          const scx::Vector3& zAxis);
// The host matrix as a node's local matrix: its axes as columns, its offset as translation.
scx::Matrix4 AffineMatrix(const hvx::Matrix3x4& matrix);
