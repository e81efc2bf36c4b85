/*
 * Holds the values of one light and keeps its range in step with them: SetColor and SetAttenuation
 * both end in DeriveRange, and GetRange and DrawRange read the stored result. Type, attributes and
 * spot angle play no part in the range. The two draw methods give unlit previews in the light's
 * colour, and the type decides what is drawn.
 */
#include "scx/scene/light_resource.h"

#include <algorithm>
#include <cmath>

#include "scx/scene/debug_overlay.h"

namespace scx {
namespace {

constexpr float kShapeLength = 100.0f;
constexpr uint32_t kShapeProfileSteps = 4;
constexpr uint32_t kShapeRevolutionSteps = 2;
constexpr uint32_t kRangeSphereSteps = 15;

bool HasPosition(uint32_t type) { return type == kLightTypePoint || type == kLightTypeSpot; }

}  // namespace

void* CSCXLightResource::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, SceneResourceInterface::kIid) ? static_cast<LightResourceInterface*>(this)
                                                                     : nullptr;
}

void CSCXLightResource::SetColor(float red, float green, float blue, float) {
    // The stored alpha is passed back in, so it keeps its value.
    color_.Set(red, green, blue, color_.w);
    DeriveRange();
}

ResultCode CSCXLightResource::GetAttenuation(Vector3* out) {
    return CopyOut(out, attenuation_);
}

ResultCode CSCXLightResource::SetAttenuation(const Vector3* factors) {
    if (!factors) return ResultInvalidPointer;
    // A NaN factor fails these comparisons too and is refused.
    const bool valid = factors->x >= 0.0f && factors->y >= 0.0f && factors->z >= 0.0f &&
                       factors->x + factors->y + factors->z > 0.0f;
    if (!valid) return ResultOutOfRange;
    attenuation_ = *factors;
    DeriveRange();
    return ResultOk;
}

// Solves k0 + k1*d + k2*d*d = 10 for the distance d, taking the positive root. Factors 1, 0, 1
// give sqrt(0.36) / 0.2 = 3, and 1 + 9 is 10; factors 1, 1, 0 give 0.9 / 0.1 = 9. With only a
// constant factor there is no falloff and the far range stands in. The cap is applied before the
// colour: 3 with a brightest channel of 0.75 gives 2.25.
void CSCXLightResource::DeriveRange() {
    const float k0 = attenuation_.x, k1 = attenuation_.y, k2 = attenuation_.z;
    float distance = kLightFarRange;
    if (k2 > 0.0f) {
        const float c = -0.1f * k1;
        distance = (c + std::sqrt(c * c - 0.4f * k2 * (0.1f * k0 - 1.0f))) / (0.2f * k2);
    } else if (k1 > 0.0f) {
        distance = (1.0f - 0.1f * k0) / (0.1f * k1);
    }
    range_ = std::min(distance, kLightFarRange) * std::max({color_.x, color_.y, color_.z});
}

ResultCode CSCXLightResource::DrawShape(SCXRenderLayer* layer) {
    if (!layer) return ResultInvalidPointer;
    return DrawUnlit(*layer, [&] {
        // A line along negative z, the direction in which CSCXLight lets a directional light
        // shine.
        if (type_ == kLightTypeDirectional) return DrawColoredLine(*layer, color_, {0.0f, 0.0f, -kShapeLength});
        if (!HasPosition(type_)) return ResultOk;
        layer->SetCurrentColor(&color_.x);
        return layer->DrawSphere(1.0f, kShapeProfileSteps, kShapeRevolutionSteps);
    });
}

ResultCode CSCXLightResource::DrawRange(SCXRenderLayer* layer) {
    if (!layer) return ResultInvalidPointer;
    // Ambient and directional lights have no place to centre a sphere on, so nothing is drawn and
    // the result is ResultOk.
    if (!HasPosition(type_)) return ResultOk;
    return DrawUnlit(*layer, [&] {
        layer->SetCurrentColor(&color_.x);
        return layer->DrawSphere(range_, kRangeSphereSteps, kRangeSphereSteps);
    });
}

ResultCode CreateLightResource(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXLightResource>(interfaceId, out);
}

}  // namespace scx
