/*
 * Draws a bounding sphere and three coloured axes through a render layer. Both run inside
 * DrawUnlit, so lighting and texture unit 0 are switched on again even when a step in between
 * fails. The axes use the layer's model matrix as it stands, while the sphere replaces it for one
 * draw call.
 */
#include "scx/scene/debug_overlay.h"

#include "scx/foundation/matrix4.h"

namespace scx {
namespace {

constexpr float kAxisLength = 100.0f;
constexpr uint32_t kOverlaySphereSteps = 10;

}  // namespace

ResultCode DrawColoredLine(SCXRenderLayer& layer, const Vector4& color, const Vector3& end) {
    layer.SetCurrentColor(&color.x);
    const LineRecord line{{0.0f, 0.0f, 0.0f}, end};
    return layer.DrawLines(&line);
}

ResultCode DrawSphereOverlay(SCXRenderLayer& layer, const Vector4& sphere) {
    if (!(sphere.w > 0.0f)) return ResultOk;
    return DrawUnlit(layer, [&] {
        static constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        layer.SetCurrentColor(kGrey);
        Matrix4 placement;
        const ResultCode read = layer.GetModelMatrix(&placement);
        if (Failed(read)) return read;
        // The sphere's w is its radius, so it becomes 1 for the centre to transform as a point.
        Vector4 centre = sphere;
        centre.w = 1.0f;
        Matrix4 atCentre;
        // Only the centre goes through the placement, so its scale does not reach the radius: 5
        // under a doubling matrix is still drawn as 5.
        atCentre.translation = placement.TransformVector4(centre);
        atCentre.translation.w = 1.0f;
        layer.SetModelMatrix(atCentre);
        const ResultCode drawn = layer.DrawSphere(sphere.w, kOverlaySphereSteps, kOverlaySphereSteps);
        layer.SetModelMatrix(placement);
        return drawn;
    });
}

ResultCode DrawAxesOverlay(SCXRenderLayer& layer) {
    return DrawUnlit(layer, [&] {
        const struct {
            Vector4 color;
            Vector3 end;
        } axes[] = {
            {{1.0f, 0.0f, 0.0f, 1.0f}, {kAxisLength, 0.0f, 0.0f}},
            {{0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, kAxisLength, 0.0f}},
            {{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, kAxisLength}},
        };
        ResultCode result = ResultOk;
        for (const auto& axis : axes) {
            const ResultCode drawn = DrawColoredLine(layer, axis.color, axis.end);
            // Keeps the first failure while the remaining axes are still drawn.
            if (Succeeded(result)) result = drawn;
        }
        return result;
    });
}

}  // namespace scx
