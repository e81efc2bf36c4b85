// The view's frustum and the sphere tests and draw list that culling fills during a render pass.

#include <algorithm>
#include <cmath>

#include "scx/scene/model_node.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/view.h"
#include "scx/scene/view_render_lists.h"

namespace scx {
namespace {

// Builds the view's four side planes and measures bounding spheres against them and against the
// near and far distances during a render pass. ComputeFrustum has to run first for the current
// camera pose, since it writes the planes and the view direction that the other methods read.
// ComputeSphereExtents reduces a sphere to signed distances, and TestSphere and TestSphereMask
// draw their answers from those. AddToDrawList does no testing itself: it files a model with its
// depth and widens the view's depth range.
constexpr uint32_t kMaskOutside = 63;
constexpr uint32_t kMaskInsideBottom = 0x1;
constexpr uint32_t kMaskInsideTop = 0x2;
constexpr uint32_t kMaskInsideRight = 0x8;
constexpr uint32_t kMaskInsideLeft = 0x80;
constexpr uint32_t kMaskBeyondNear = 0x8000;
constexpr uint32_t kMaskBeforeFar = 0x80000000u;

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scaled(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vector3 Sum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Normalized(Vector3 v) {
    v.Normalize();
    return v;
}

// `v` turned about `axis` by `angle`.
Vector3 Rotated(const Vector3& v, const Vector3& axis, float angle) {
    Matrix4 rotation;
    rotation.RotateAxisAngle(axis, angle);
    return rotation.RotateVectorInto(v);
}

// A plane through `eye` with outward normal `normal`.
Vector4 PlaneThrough(const Vector3& normal, const Vector3& eye) {
    return {normal.x, normal.y, normal.z, -normal.Dot(eye)};
}

}  // namespace

// Where a sphere lies against the frustum: h[i] its signed distance past plane i (less the
// orthographic half extent), far and near its extents along the view direction.
struct CSCXView::SphereExtents {
    float h[4];
    float farExtent;
    float nearExtent;
    float radius;
};

// Builds the planes in the order bottom, top, right, left, each through the eye. In an
// orthographic view bottom and top therefore coincide, as do right and left, and
// ComputeSphereExtents makes up for it by taking off half the view's height or width.
void CSCXView::ComputeFrustum(SCXRenderLayer* layer) {
    const Vector3 eye = world_.translation.XYZ();
    const Vector3 direction = Normalized(Scaled(world_.zAxis.XYZ(), -1.0f));
    viewDirection_ = {direction.x, direction.y, direction.z, 1.0f};
    Vector3 normals[4];
    if (projectionMode_ == kOrthographic) {
        const Vector3 up = world_.yAxis.XYZ();
        const Vector3 right = world_.xAxis.XYZ();
        normals[0] = Scaled(up, -1.0f);
        normals[1] = up;
        normals[2] = right;
        normals[3] = Scaled(right, -1.0f);
    } else {
        // Without a layer the perspective planes keep their last values, although viewDirection_
        // is already new.
        if (!layer) return;
        const Vector3 up = Normalized(world_.yAxis.XYZ());
        const Vector3 right = Cross(direction, up);
        normals[0] = Rotated(Scaled(up, -1.0f), right, -halfFovRadians_);
        normals[1] = Rotated(up, right, halfFovRadians_);
        const float halfWidth = width_ * scaleX_ / 2.0f;
        const Vector3 ahead = Scaled(direction, focalLength_);
        // The side normals come from the edges of the view rectangle at focal distance. With focal
        // length 100 and half width 50 the right normal is (100, 0, 50) / 111.8 in camera axes,
        // which puts the edge point (50, 0, -100) at distance 0.
        normals[2] = Normalized(Cross(Sum(ahead, Scaled(right, halfWidth)), up));
        normals[3] = Normalized(Cross(up, Sum(ahead, Scaled(right, -halfWidth))));
    }
    for (int i = 0; i < 4; ++i) frustumPlanes_[i] = PlaneThrough(normals[i], eye);
}

// With radius r, an h below -r means wholly inside that plane, r or more means wholly outside, and
// anything between crosses it. `out` is filled even when the answer is false.
bool CSCXView::ComputeSphereExtents(const Vector4& sphere, SphereExtents* out) const {
    const Vector3 d = Minus(sphere.XYZ(), world_.translation.XYZ());
    const float r = sphere.w;
    const float halfHeight = projectionMode_ == kOrthographic ? orthoHeight_ / 2.0f : 0.0f;
    const float halfWidth = projectionMode_ == kOrthographic ? halfHeight * viewAspect_ : 0.0f;
    out->radius = r;
    out->farExtent = d.Dot(viewDirection_.XYZ()) + r;
    out->nearExtent = out->farExtent - 2.0f * r;
    // `d` starts at the eye, which lies on each plane, so the plane's w is not needed.
    for (int i = 0; i < 4; ++i) out->h[i] = d.Dot(frustumPlanes_[i].XYZ()) - (i < 2 ? halfHeight : halfWidth);
    const bool outside = std::any_of(out->h, out->h + 4, [r](float h) { return h >= r; }) ||
                         out->nearExtent >= worldFar_ || out->farExtent <= worldNear_;
    return !outside;
}

uint32_t CSCXView::TestSphere(const Vector4* sphere) {
    SphereExtents e;
    // A null sphere counts as outside.
    if (!sphere || !ComputeSphereExtents(*sphere, &e)) return 0;
    const float r = e.radius;
    if (e.h[2] >= -r || e.h[3] >= -r) return 1;
    const bool inside = e.h[1] < -r && e.h[0] < -r && e.farExtent < worldFar_ && e.nearExtent > worldNear_;
    return inside ? 2 : 1;
}

uint32_t CSCXView::TestSphereMask(const Vector4* sphere, uint32_t* mask) {
    SphereExtents e;
    if (!sphere || !ComputeSphereExtents(*sphere, &e)) {
        if (mask) *mask = kMaskOutside;
        return 0;
    }
    const float r = e.radius;
    uint32_t bits = 0;
    if (e.h[0] < -r) bits |= kMaskInsideBottom;
    if (e.h[1] < -r) bits |= kMaskInsideTop;
    if (e.h[2] < -r) bits |= kMaskInsideRight;
    if (e.h[3] < -r) bits |= kMaskInsideLeft;
    if (e.nearExtent > worldNear_) bits |= kMaskBeyondNear;
    if (e.farExtent < worldFar_) bits |= kMaskBeforeFar;
    if (mask) *mask = bits;
    return bits ? 1 : 2;
}

void CSCXView::AddToDrawList(ModelNodeInterface* model) {
    if (!model) return;
    Vector4 sphere{0.0f, 0.0f, 0.0f, 1.0f};
    // A model that cannot give its sphere is filed as a unit sphere at the world origin, so it
    // still gets a depth.
    if (Failed(model->GetModelSphere(&sphere))) sphere = {0.0f, 0.0f, 0.0f, 1.0f};
    const Vector3 direction = viewDirection_.XYZ();
    // Depth runs along the view direction and is not the distance to the eye. From an eye at the
    // origin looking down -z, a sphere at (3, 0, -10) with radius 2 has depth 10 and stretches the
    // range to cover 8 to 12.
    const float depth = Minus(sphere.XYZ(), world_.translation.XYZ()).Dot(direction) / direction.Dot(direction);
    depthMaximum_ = std::max(depthMaximum_, depth + sphere.w);
    depthMinimum_ = std::min(depthMinimum_, depth - sphere.w);
    SharedRenderLists().drawList.Append({model, depth});
}

}  // namespace scx
