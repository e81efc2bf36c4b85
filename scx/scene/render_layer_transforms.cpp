// Viewport clipping, the projection, the model and view matrices, and projecting points.

#include <cmath>
#include <cstdint>

#include "scx/foundation/vector.h"
#include "scx/scene/render_layer_base.h"

namespace scx {

namespace {

// Pi divided by 180.
constexpr float kRadiansPerDegree = 0.017453292f;

// Row `row` of m applied to (p, 1).
float ApplyRow(const Matrix4& m, int row, const Vector3& p) {
    return m.At(row, 0) * p.x + m.At(row, 1) * p.y + m.At(row, 2) * p.z + m.At(row, 3);
}

// The point projected by m, each coordinate mapped from -1..1 to 0..1.
Vector3 ProjectPoint(const Matrix4& m, const Vector3& p) {
    // w is the divisor of the perspective projection; under it a clip x of 2 with w 4 becomes 0.5,
    // which unit() maps to 0.75.
    const float w = ApplyRow(m, 3, p);
    auto unit = [&](int row) { return (ApplyRow(m, row, p) / w + 1.0f) * 0.5f; };
    return {unit(0), unit(1), unit(2)};
}

// The order of the arguments decides the side the normal points to: swapping a and b reverses it.
Vector3 UnitCross(const Vector3& a, const Vector3& b) {
    Vector3 normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    normal.Normalize();
    return normal;
}

// The comparison is exact, with no tolerance. A matrix holding a NaN never equals itself, so
// StoreMatrix treats it as changed each time.
bool SameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (a.At(row, column) != b.At(row, column)) return false;
    return true;
}

}  // namespace

// Computes the surface, then the viewport on it, and rebuilds the projection. The request and the
// rectangles are stored before the result is judged, so ResultOutOfRange leaves them updated while
// the aspect ratio and projection stay as they were.
ResultCode RenderLayerBase::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    state_.requestedViewport = {x, y, width, height};

    // The host's client area clipped to the window is the surface.
    const LayerRect& window = state_.windowRect;
    // The edges are computed in 64 bits because the sum of two int32_t values, such as x and
    // width, can overflow.
    int64_t sx = state_.clientRect.x, sy = state_.clientRect.y;
    int64_t sw = state_.clientRect.width, sh = state_.clientRect.height;
    // Moving the left edge in must shorten the width by the same amount to keep the right edge in
    // place. A client area at -10, 100 wide, in a window at 0 becomes 0 and 90.
    if (sx < window.x) {
        sw -= window.x - sx;
        sx = window.x;
    }
    if (sy < window.y) {
        sh -= window.y - sy;
        sy = window.y;
    }
    // Now the right edge is cut: with that window 80 wide, 0 + 90 passes 80 and the width becomes
    // 80.
    if (sx + sw > int64_t{window.x} + window.width) sw = int64_t{window.x} + window.width - sx;
    if (sy + sh > int64_t{window.y} + window.height) sh = int64_t{window.y} + window.height - sy;
    state_.surfaceRect = {int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh)};

    // The request in surface coordinates, then clipped to the surface.
    int64_t vx = int64_t{x} + window.x - sx, vy = int64_t{y} + window.y - sy;
    int64_t vw = width, vh = height;
    // Keeps the full requested size, and an origin that can be negative when the request starts
    // outside the surface.
    state_.unclippedViewport = {int32_t(vx), int32_t(vy), width, height};
    // With the window at 0 and the surface starting at 20, a request at x 0, 100 wide, has vx -20;
    // clipping makes it start at 0 with a width of 80.
    if (vx < 0) {
        vw += vx;
        vx = 0;
    }
    if (vy < 0) {
        vh += vy;
        vy = 0;
    }
    if (vx + vw > sw) vw = sw - vx;
    if (vy + vh > sh) vh = sh - vy;
    state_.clippedViewport = {int32_t(vx), int32_t(vy), int32_t(vw), int32_t(vh)};

    // The surface must have an area, but a viewport clipped to a width or height of exactly 0 is
    // accepted.
    if (sw <= 0 || sh <= 0 || vw < 0 || vh < 0) return ResultOutOfRange;
    // The ratio uses the requested size, not the clipped one, so a partly hidden viewport does not
    // stretch the picture. 640 by 480 with a pixel aspect of 1 gives 1.333.
    state_.aspectRatio = static_cast<float>(width) * state_.pixelAspect / static_cast<float>(height);
    UpdateProjection();
    return ResultOk;
}

// Returns the rectangle as last passed to SetViewport, before any clipping.
ResultCode RenderLayerBase::GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (!x || !y || !width || !height) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    *x = state_.requestedViewport.x;
    *y = state_.requestedViewport.y;
    *width = state_.requestedViewport.width;
    *height = state_.requestedViewport.height;
    return ResultOk;
}

// The distance, in pixels, at which the requested viewport height fills the field of view: 480
// pixels at 90 degrees give 240 / tan(45 degrees) = 240.
ResultCode RenderLayerBase::GetFocalLength(float* length) {
    if (!length) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    *length = static_cast<float>(state_.requestedViewport.height) * 0.5f / std::tan(state_.fieldOfView * 0.5f);
    return ResultOk;
}

// Rebuilds the projection from the settings in state_, so it must run after any of them or the
// aspect ratio changes. Both modes look down the negative z axis and map the near distance to -1
// and the far one to 1.
void RenderLayerBase::UpdateProjection() {
    const float near = state_.nearClip, far = state_.farClip;
    Matrix4& p = state_.projection;
    p = Matrix4{};
    if (state_.projectionMode == kProjectionOrthographic) {
        const float height = state_.orthoHeight, width = height * state_.aspectRatio;
        p.At(0, 0) = 2.0f / width;
        p.At(1, 1) = 2.0f / height;
        p.At(2, 2) = -2.0f / (far - near);
        p.At(2, 3) = -(far + near) / (far - near);
    } else {
        const float focus = 1.0f / std::tan(state_.fieldOfView * 0.5f);
        p.At(0, 0) = focus / state_.aspectRatio;
        p.At(1, 1) = focus;
        // With near 1 and far 3 these two elements are -2 and -3. A point at z -1 gets 2 - 3 = -1
        // over w 1, which is -1; one at z -3 gets 6 - 3 = 3 over w 3, which is 1.
        p.At(2, 2) = (far + near) / (near - far);
        p.At(2, 3) = 2.0f * far * near / (near - far);
        // Makes w equal to -z, the distance in front of the eye, so the later division shrinks
        // distant points.
        p.At(3, 2) = -1.0f;
        p.At(3, 3) = 0.0f;
    }
    state_.modelViewProjection.Multiply(p, state_.modelView);
}

// Points pass through the model, the view and then the projection. modelView has to be computed
// first because the second product reads it.
void RenderLayerBase::UpdateCombinedMatrices() {
    state_.modelView.Multiply(state_.view, state_.model);
    state_.modelViewProjection.Multiply(state_.projection, state_.modelView);
}

// An unchanged matrix returns early and saves both products. Otherwise the determinant is renewed
// with the matrix, so the two stay in step.
void RenderLayerBase::StoreMatrix(const Matrix4& matrix, Matrix4& target, float& determinant) {
    if (SameMatrix(matrix, target)) return;
    target = matrix;
    determinant = matrix.Determinant3x3();
    UpdateCombinedMatrices();
}

ResultCode RenderLayerBase::SetModelMatrix(const Matrix4& matrix) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    StoreMatrix(matrix, state_.model, state_.modelDeterminant);
    return ResultOk;
}

ResultCode RenderLayerBase::SetViewMatrix(const Matrix4& matrix) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    StoreMatrix(matrix, state_.view, state_.viewDeterminant);
    return ResultOk;
}

ResultCode RenderLayerBase::GetModelMatrix(Matrix4* matrix) {
    if (!matrix) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    *matrix = state_.model;
    return ResultOk;
}

ResultCode RenderLayerBase::GetProjectionMatrix(Matrix4*) { return ResultUnsupported; }

// Stores the value unchecked and rebuilds at once. Changing both clip distances takes two calls,
// and the first rebuild combines the new value with the old other one.
ResultCode RenderLayerBase::StoreProjectionSetting(float& setting, float value) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    setting = value;
    UpdateProjection();
    return ResultOk;
}

ResultCode RenderLayerBase::SetProjection(float fieldOfViewDegrees) {
    // The angle is kept in radians, as std::tan needs it, and covers the full height of the view;
    // its users halve it. 90 degrees are stored as about 1.5708.
    return StoreProjectionSetting(state_.fieldOfView, fieldOfViewDegrees * kRadiansPerDegree);
}

ResultCode RenderLayerBase::SetProjectionMode(uint32_t mode) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (mode != kProjectionPerspective && mode != kProjectionOrthographic) return ResultOutOfRange;
    state_.projectionMode = mode;
    UpdateProjection();
    return ResultOk;
}

ResultCode RenderLayerBase::SetClipNear(float distance) { return StoreProjectionSetting(state_.nearClip, distance); }

ResultCode RenderLayerBase::SetClipFar(float distance) { return StoreProjectionSetting(state_.farClip, distance); }

ResultCode RenderLayerBase::SetOrthoHeight(float height) { return StoreProjectionSetting(state_.orthoHeight, height); }

// Takes a point in model space, since the combined matrix includes the model and view; visible
// points come out within 0..1 on each axis.
ResultCode RenderLayerBase::ProjectToDevice(const Vector3* point, Vector3* device) {
    if (!point || !device) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    *device = ProjectPoint(state_.modelViewProjection, *point);
    return ResultOk;
}

// The results are the same 0..1 fractions as in ProjectToDevice, not pixels, with the depth
// dropped. screen needs room for two floats; a null point is caught by the inner call.
ResultCode RenderLayerBase::ProjectToScreen(const Vector3* point, float* screen) {
    if (!screen) return ResultInvalidPointer;
    Vector3 device;
    if (const ResultCode projected = RenderLayerBase::ProjectToDevice(point, &device); Failed(projected)) return projected;
    screen[0] = device.x;
    screen[1] = device.y;
    return ResultOk;
}

// Perspective: the outward unit normals of the bottom, top, right and left planes through the eye.
// Orthographic: the top-left, top-right, bottom-left and bottom-right corners at the near distance.
ResultCode RenderLayerBase::GetFrustumCorners(Vector3* first, Vector3* second, Vector3* third, Vector3* fourth) {
    if (!first || !second || !third || !fourth) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    const Matrix4& p = state_.projection;
    if (state_.projectionMode == kProjectionOrthographic) {
        const float near = state_.nearClip;
        // Inverting the scales gives back half the view's size: an orthographic height of 10 with
        // aspect 1.5 makes the elements 2/15 and 2/10, so w is 7.5 and h is 5.
        const float w = 1.0f / p.At(0, 0), h = 1.0f / p.At(1, 1);
        // The centre is where the projected coordinate is 0, which is minus the translation
        // divided by the scale.
        const float ox = -p.At(0, 3) * w, oy = -p.At(1, 3) * h;
        *first = {ox - w, oy + h, -near};
        *second = {ox + w, oy + h, -near};
        *third = {ox - w, oy - h, -near};
        *fourth = {ox + w, oy - h, -near};
        return ResultOk;
    }
    // The corner rays at distance 1: the same directions as at the near distance, and long enough
    // for the cross products to normalise whatever the near distance.
    const float w = 1.0f / p.At(0, 0), h = 1.0f / p.At(1, 1);
    // In perspective the centre offset sits in the z column, since it has to grow with distance;
    // at z -1 the division by w leaves it as is.
    const float ox = p.At(0, 2) * w, oy = p.At(1, 2) * h;
    const Vector3 topLeft{ox - w, oy + h, -1.0f}, topRight{ox + w, oy + h, -1.0f};
    // The order of each pair of rays makes its normal point outward. At 90 degrees and aspect 1,
    // bottom left (-1,-1,-1) crossed with bottom right (1,-1,-1) is (0,-2,2), which points down
    // and away from the view.
    const Vector3 bottomLeft{ox - w, oy - h, -1.0f}, bottomRight{ox + w, oy - h, -1.0f};
    *first = UnitCross(bottomLeft, bottomRight);
    *second = UnitCross(topRight, topLeft);
    *third = UnitCross(bottomRight, topRight);
    *fourth = UnitCross(topLeft, bottomLeft);
    return ResultOk;
}

}  // namespace scx
