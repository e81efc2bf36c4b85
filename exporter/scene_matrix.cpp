/*
 * Builds the local matrices of scene nodes column by column: the host overload turns each host
 * vector into a scene vector and passes the four to the other overload.
 */
#include "exporter/scene_matrix.h"

scx::Vector3 SceneVector(const hvx::Vector3& v) { return {v.x, v.y, v.z}; }

scx::Matrix4 AffineMatrix(const scx::Vector3& translation, const scx::Vector3& xAxis, const scx::Vector3& yAxis,
                          const scx::Vector3& zAxis) {
    scx::Matrix4 matrix;
    matrix.xAxis = {xAxis.x, xAxis.y, xAxis.z, 0.0f};
    matrix.yAxis = {yAxis.x, yAxis.y, yAxis.z, 0.0f};
    matrix.zAxis = {zAxis.x, zAxis.y, zAxis.z, 0.0f};
    // With w at 1 here and 0 in the axes, points are moved and directions are not.
    matrix.translation = {translation.x, translation.y, translation.z, 1.0f};
    return matrix;
}

scx::Matrix4 AffineMatrix(const hvx::Matrix3x4& matrix) {
    return AffineMatrix(SceneVector(matrix.offset), SceneVector(matrix.xAxis), SceneVector(matrix.yAxis),
                        SceneVector(matrix.zAxis));
}
