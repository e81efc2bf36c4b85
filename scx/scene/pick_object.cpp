/*
 * Keeps one pick hit and derives the triangle's normal and the hit point from it. SetTriangle
 * computes the normal at once, while GetPosition blends the corners at each call with the u and v
 * last given to SetHit. Both setters must therefore have run before the point means anything, in
 * either order.
 */
#include "scx/scene/pick_object.h"

namespace scx {
namespace {

Vector4 Point(const Vector3& v) { return {v.x, v.y, v.z, 1.0f}; }

}  // namespace

ResultCode CSCXPickObject::GetPosition(Vector3* out) {
    if (!out) return ResultInvalidPointer;
    // The three weights add up to 1: u = 0.25 and v = 0.5 leave 0.25 for corner 0.
    const float w = 1.0f - u_ - v_;
    position_.x = corners_[0].x * w + corners_[1].x * u_ + corners_[2].x * v_;
    position_.y = corners_[0].y * w + corners_[1].y * u_ + corners_[2].y * v_;
    position_.z = corners_[0].z * w + corners_[1].z * u_ + corners_[2].z * v_;
    *out = position_.XYZ();
    return ResultOk;
}

ResultCode CSCXPickObject::GetTriangle(Vector3* corner0, Vector3* corner1, Vector3* corner2) {
    if (!corner0 || !corner1 || !corner2) return ResultInvalidPointer;
    *corner0 = corners_[0].XYZ();
    *corner1 = corners_[1].XYZ();
    *corner2 = corners_[2].XYZ();
    return ResultOk;
}

ResultCode CSCXPickObject::SetModel(NodeInterface* model) {
    if (!model) return ResultInvalidPointer;
    model_ = model;
    return ResultOk;
}

ResultCode CSCXPickObject::SetTriangle(const Vector3* corner0, const Vector3* corner1, const Vector3* corner2) {
    if (!corner0 || !corner1 || !corner2) return ResultInvalidPointer;
    corners_[0] = Point(*corner0);
    corners_[1] = Point(*corner1);
    corners_[2] = Point(*corner2);
    // Crosses the two edges that leave corner 0, so swapping corners 1 and 2 flips the normal.
    Vector4 normal = corners_[1].Subtract(corners_[0]).Cross(corners_[2].Subtract(corners_[0]));
    const float length = normal.XYZ().Length();
    // Coinciding or collinear corners give a cross product of length near 0; the zero normal
    // avoids dividing by it.
    normal_ = length < kVectorTolerance ? Vector4{0.0f, 0.0f, 0.0f, 1.0f} : normal.Divide(length);
    normal_.w = 1.0f;
    return ResultOk;
}

ResultCode CSCXPickObject::SetIndices(uint32_t meshIndex, uint32_t faceIndex) {
    meshIndex_ = meshIndex;
    faceIndex_ = faceIndex;
    return ResultOk;
}

ResultCode CSCXPickObject::SetHit(float u, float v, float distance) {
    u_ = u;
    v_ = v;
    distance_ = distance;
    return ResultOk;
}

ResultCode CreatePickObject(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPickObject>(interfaceId, out);
}

}  // namespace scx
