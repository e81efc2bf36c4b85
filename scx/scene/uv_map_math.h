#pragma once
// Helpers the UV mappers' formulas share: the vertices being mapped, point and direction transforms,
// the extent of projected points and the texture transform that every (u, v) passes through.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/scene/scx_mesh.h"

namespace scx {

inline constexpr float kUVTwoPi = 6.2831855f;

// Positions, normals and the target layer's coordinates of the vertices in use.
struct MappedVertices {
    MeshAttributeIterator positions;
    MeshAttributeIterator normals;
    MeshAttributeIterator coordinates;
    uint32_t count = 0;

    static MappedVertices Of(SCXMesh& mesh, uint32_t layer);
    Vector3 Position(uint32_t i) const { return *positions.At<Vector3>(i); }
    Vector3 Normal(uint32_t i) const { return *normals.At<Vector3>(i); }
    float* UV(uint32_t i) const { return coordinates.At<float>(i); }
};

// m p with the translation; m's 3 x 3 part times d.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p);
Vector3 TransformDirection(const Matrix4& m, const Vector3& d);
Vector3 Minus(const Vector3& a, const Vector3& b);
Vector3 Normalized(Vector3 v);

// Smallest and largest coordinates of a set of points.
struct Extent {
    Vector3 min{1e30f, 1e30f, 1e30f};
    Vector3 max{-1e30f, -1e30f, -1e30f};

    void Include(const Vector3& p);
    // (value - min) x numerator / (max - min) along the axis; 0 when the points have no extent
    // along it.
    float Scaled(int axis, float value, float numerator) const;
};

// Stores (u, v) through the inverse of the layer's texture matrix.
class TextureTransform {
public:
    explicit TextureTransform(const Matrix4& textureMatrix) : inverse_(textureMatrix.InvertAffine()) {}
    void Write(float* uv, float u, float v) const;

private:
    Matrix4 inverse_;
};

}  // namespace scx
