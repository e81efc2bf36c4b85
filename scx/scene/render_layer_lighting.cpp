// Shared parts of lights, materials, the global ambient colour and clip planes.

#include <algorithm>
#include <cmath>

#include "scx/foundation/vector.h"
#include "scx/scene/render_layer_base.h"

namespace scx {

namespace {

// Checks and stores lights, material colours, the global ambient colour and clip planes in the
// layer's own records. The setters test pointers first, then Ready, then the index or kind, and
// write once those tests pass, so a refused call leaves the records as they were. Colours go
// through ClampColor on their way in. Light vectors share one path, SetLightVector, and the spot
// exponent is derived again by ApplySpotDecay when the cutoff or the decay flag changes.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kMaxSpotCutoff = 90.0f;
// A decaying spot falls to this share of its intensity at the cone's edge.
constexpr double kSpotEdgeIntensity = 0.04;

// The spot exponent for the light's cutoff and decay flag.
void ApplySpotDecay(LightRecord& light) {
    if (!light.spotDecay) {
        light.spotExponent = 0.0f;
        return;
    }
    // Solves cosine^exponent = kSpotEdgeIntensity for the exponent. A 60 degree cutoff has cosine
    // 0.5, so log(0.04) / log(0.5) gives about 4.64, and 0.5^4.64 is about 0.04. Cosines up to
    // 0.01, such as those of a 90 degree cutoff or the default -1, take exponent 1 instead,
    // because the logarithm has no real value at or below zero.
    light.spotExponent = light.cosineOfCutoff > 0.01f
                             ? static_cast<float>(std::log(kSpotEdgeIntensity) / std::log(light.cosineOfCutoff))
                             : 1.0f;
}

// Null marks a kind a light has no array for; emission is such a kind here, though MaterialColor
// accepts it.
float* LightColor(LightRecord& light, uint32_t kind) {
    switch (kind) {
        case kColorAmbient: return light.ambient;
        case kColorDiffuse: return light.diffuse;
        case kColorSpecular: return light.specular;
        default: return nullptr;
    }
}

float* MaterialColor(MaterialRecord& material, uint32_t kind) {
    switch (kind) {
        case kColorAmbient: return material.ambient;
        case kColorDiffuse: return material.diffuse;
        case kColorSpecular: return material.specular;
        case kColorEmission: return material.emission;
        default: return nullptr;
    }
}

}  // namespace

// Each channel has its own bounds in the state. With the default bounds of 0 and 1, an input of
// 1.5 is stored as 1 and -0.2 as 0. std::clamp needs each minimum to be no greater than its
// maximum, and channels must not exceed the four bounds held.
void RenderLayerBase::ClampColor(const float* color, uint32_t channels, float* target) const {
    for (uint32_t i = 0; i < channels; ++i)
        target[i] = std::clamp(color[i], state_.colorClampMin[i], state_.colorClampMax[i]);
}

ResultCode RenderLayerBase::SetGlobalAmbient(const float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // Just three channels are read and written, so the caller may pass three floats and the fourth
    // stored value keeps its default of 1.
    ClampColor(color, 3, state_.globalAmbient);
    return ResultOk;
}

ResultCode RenderLayerBase::GetGlobalAmbient(float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    std::copy_n(state_.globalAmbient, 3, color);
    return ResultOk;
}

ResultCode RenderLayerBase::SetMaterial(uint32_t kind, const float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    float* target = MaterialColor(state_.material, kind);
    if (!target) return ResultOutOfRange;
    ClampColor(color, 4, target);
    return ResultOk;
}

ResultCode RenderLayerBase::SetMaterialShine(float shininess) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(shininess >= 0.0f && shininess <= 1.0f)) return ResultOutOfRange;
    state_.material.shininess = shininess;
    return ResultOk;
}

ResultCode RenderLayerBase::SetLightColor(uint32_t light, uint32_t kind, const float* color) {
    if (!color) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    LightRecord* record = WritableLight(light);
    if (!record) return ResultOutOfRange;
    float* target = LightColor(*record, kind);
    if (!target) return ResultOutOfRange;
    ClampColor(color, 4, target);
    return ResultOk;
}

// The member pointer picks which three-float array of the record is written, so direction and
// position share the same checks. The vector is stored as given, without being normalised.
ResultCode RenderLayerBase::SetLightVector(uint32_t light, const Vector3& value, float (LightRecord::*field)[3]) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    LightRecord* record = WritableLight(light);
    if (!record) return ResultOutOfRange;
    float* target = record->*field;
    target[0] = value.x;
    target[1] = value.y;
    target[2] = value.z;
    return ResultOk;
}

ResultCode RenderLayerBase::SetLightDirection(uint32_t light, const Vector3& direction) {
    return SetLightVector(light, direction, &LightRecord::direction);
}

ResultCode RenderLayerBase::SetLightPosition(uint32_t light, const Vector3& position) {
    return SetLightVector(light, position, &LightRecord::position);
}

ResultCode RenderLayerBase::SetLightType(uint32_t light, uint32_t type) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    LightRecord* record = WritableLight(light);
    if (!record) return ResultOutOfRange;
    if (type > kLightSpot) return ResultNotDefined;
    record->type = type;
    // Leaving the spot type puts the cone back to 180 degrees, cosine -1 and exponent 0. The
    // spotDecay flag survives, so after a return to kLightSpot the cone stays at those defaults
    // until a cutoff is set, and that call derives the exponent from the kept flag.
    if (type != kLightSpot) {
        const LightRecord defaults;
        record->spotCutoff = defaults.spotCutoff;
        record->cosineOfCutoff = defaults.cosineOfCutoff;
        record->spotExponent = defaults.spotExponent;
    }
    return ResultOk;
}

ResultCode RenderLayerBase::SetLightAttribute(uint32_t light, uint32_t attribute, const float* value) {
    if (!value) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    LightRecord* record = WritableLight(light);
    if (!record) return ResultOutOfRange;
    switch (attribute) {
        case kLightRange: record->range = *value; break;
        case kLightConstantAttenuation: record->constantAttenuation = *value; break;
        case kLightLinearAttenuation: record->linearAttenuation = *value; break;
        case kLightQuadraticAttenuation: record->quadraticAttenuation = *value; break;
        case kLightSpotDecay:
            record->spotDecay = *value != 0.0f;
            // The decay flag and the cutoff may arrive in either order, since both cases derive
            // the exponent from the values then in the record.
            ApplySpotDecay(*record);
            break;
        case kLightSpotCutoff:
            // Tested before anything is written, so a refused cutoff leaves angle, cosine and
            // exponent in agreement. NaN is refused as well.
            if (!(*value >= 0.0f && *value <= kMaxSpotCutoff)) return ResultOutOfRange;
            record->spotCutoff = *value;
            record->cosineOfCutoff = std::cos(*value * kRadiansPerDegree);
            ApplySpotDecay(*record);
            break;
        default: return ResultUnsupported;
    }
    return ResultOk;
}

ResultCode RenderLayerBase::SetClipPlane(uint32_t plane, const float* point, const float* normal) {
    if (!point || !normal) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // The bound is the count of planes the layer holds, and it must be tested before items is
    // indexed.
    if (plane >= clipPlanes_.count) return ResultOutOfRange;
    std::copy_n(point, 3, clipPlanes_.items[plane].point);
    std::copy_n(normal, 3, clipPlanes_.items[plane].normal);
    return ResultOk;
}

// Light and material queries belong to layers that can answer them.
ResultCode RenderLayerBase::GetLightAttribute(uint32_t, uint32_t, float*) { return ResultUnsupported; }
// These return without writing to the output pointer, so callers must look at the result before
// reading it.
ResultCode RenderLayerBase::GetLightColor(uint32_t, uint32_t, float*) { return ResultUnsupported; }
ResultCode RenderLayerBase::GetLightDirection(uint32_t, Vector3*) { return ResultUnsupported; }
ResultCode RenderLayerBase::GetLightPosition(uint32_t, Vector3*) { return ResultUnsupported; }
ResultCode RenderLayerBase::GetLightType(uint32_t, uint32_t*) { return ResultUnsupported; }
ResultCode RenderLayerBase::GetMaterial(uint32_t, float*) { return ResultUnsupported; }

}  // namespace scx
