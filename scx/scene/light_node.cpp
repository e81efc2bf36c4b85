/*
 * Places a light of the scene graph's light palette at a node and feeds it to a render layer. Of
 * the light itself the node keeps only the palette index: GetLightResource looks the resource up
 * at each use, and the method that asked releases it. RenderLight turns it into ambient light or
 * one numbered light of the layer, while DrawDebug draws the overlays chosen by the debug flags.
 * Stamps and priority changes are passed on to the palette entry through the node's walk.
 */
#include "scx/scene/light_node.h"

#include "scx/foundation/matrix4.h"
#include "scx/scene/debug_overlay.h"
#include "scx/scene/palette_item.h"

namespace scx {
namespace {

constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

ResultCode CSCXLight::Stamp() {
    return node_.StampWalked([this] { return StampPaletteItem(node_.SceneGraph(), kLightPalette, resourceIndex_); });
}

void CSCXLight::SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) {
    node_.SetPriorityWalked(priority, recursive, lowerOnly, [&] {
        SetPaletteItemPriority(node_.SceneGraph(), kLightPalette, resourceIndex_, priority, lowerOnly);
        // The walk is told ResultOk whatever the palette did; SetPriority itself returns nothing.
        return ResultOk;
    });
}

ResultCode CSCXLight::GetLightResource(LightResourceInterface** out) {
    return GetPaletteItem(node_.SceneGraph(), kLightPalette, resourceIndex_, out);
}

// The index starts at 0 and, once set, cannot go back to 0. It is not checked against the palette
// here, so a missing entry shows up when the resource is looked up.
ResultCode CSCXLight::SetResourceIndex(uint32_t index) {
    if (index == 0) return ResultNotDefined;
    resourceIndex_ = index;
    return ResultOk;
}

ResultCode CSCXLight::SwitchOff(SCXRenderLayer* layer, uint32_t lightNumber) {
    if (!layer) return ResultInvalidPointer;
    return layer->Disable(kCapabilityLight, lightNumber);
}

ResultCode CSCXLight::RenderLight(SCXRenderLayer* layer, uint32_t lightNumber) {
    if (!layer) return ResultInvalidPointer;
    LightResourceInterface* light = nullptr;
    const ResultCode found = GetLightResource(&light);
    if (Failed(found)) return found;
    Matrix4 world;
    GetWorldMatrix(&world);
    // Has to come before the light is set up: SetUpLight gives position and direction in the
    // node's own space.
    layer->SetModelMatrix(world);
    ResultCode result = ResultOk;
    const uint32_t type = light->GetType();
    if (type == kLightAmbient) {
        const Vector4 color = light->GetColor();
        float ambient[3] = {};
        layer->GetGlobalAmbient(ambient);
        // Adds to what the layer holds and does not clamp: 0.2 in the layer and 0.5 in the light
        // give 0.7. Rendering the same ambient light twice therefore adds its colour twice.
        const float sum[3] = {ambient[0] + color.x, ambient[1] + color.y, ambient[2] + color.z};
        // A type above kLightTypeSpot matches neither branch, so it changes no light and still
        // answers ResultOk.
        result = layer->SetGlobalAmbient(sum);
    } else if (type <= kLightTypeSpot) {
        SetUpLight(*layer, lightNumber, *light);
        result = layer->Enable(kCapabilityLight, lightNumber);
    }
    light->Release();
    return result;
}

// Expects a type from directional to spot, and the model matrix already set by RenderLight.
// Attenuation is sent for point and spot lights, cutoff and decay for spot lights alone.
void CSCXLight::SetUpLight(SCXRenderLayer& layer, uint32_t n, LightResourceInterface& light) {
    const uint32_t type = light.GetType();
    const float range = light.GetRange();
    if (type == kLightTypeDirectional) {
        layer.SetLightType(n, kLightDirectional);
        // For a directional light this is the direction towards the light, so it shines along the
        // node's negative z axis, the way a spot light points.
        layer.SetLightPosition(n, {0.0f, 0.0f, 1.0f});
    } else {
        layer.SetLightType(n, type == kLightTypeSpot ? kLightSpot : kLightPoint);
        layer.SetLightPosition(n, {0.0f, 0.0f, 0.0f});
        if (type == kLightTypeSpot) layer.SetLightDirection(n, {0.0f, 0.0f, -1.0f});
    }
    layer.SetLightAttribute(n, kLightRange, &range);
    if (type != kLightTypeDirectional) {
        Vector3 attenuation;
        light.GetAttenuation(&attenuation);
        layer.SetLightAttribute(n, kLightConstantAttenuation, &attenuation.x);
        layer.SetLightAttribute(n, kLightLinearAttenuation, &attenuation.y);
        layer.SetLightAttribute(n, kLightQuadraticAttenuation, &attenuation.z);
    }
    if (type == kLightTypeSpot) {
        const float angle = light.GetSpotAngle();
        // The masked bit itself becomes the number: the decay is 4.0 with the attribute set and
        // 0.0 without it.
        const float decay = float(light.GetAttributes() & kLightSpotDecayOn);
        layer.SetLightAttribute(n, kLightSpotCutoff, &angle);
        layer.SetLightAttribute(n, kLightSpotDecay, &decay);
    }
    const Vector4 color = light.GetColor();
    layer.SetLightColor(n, kColorAmbient, kBlack);
    layer.SetLightColor(n, kColorDiffuse, &color.x);
    layer.SetLightColor(n, kColorSpecular, (light.GetAttributes() & kLightSpecular) ? &color.x : kBlack);
}

ResultCode CSCXLight::DrawDebug(SCXRenderLayer* layer, uint32_t, LightNodeInterface* const*, SCXView*) {
    if (!layer) return ResultInvalidPointer;
    const uint32_t flags = DebugFlags(node_.SceneGraph());
    ResultCode result = ResultOk;
    // Keeps the first failure while the remaining overlays are still drawn.
    const auto keep = [&result](ResultCode drawn) {
        if (Succeeded(result)) result = drawn;
    };
    if (flags & kDebugNodeSphere) keep(DrawWorldSphere(*layer, node_.BoundingSphere()));
    if (flags & kDebugLightAxes) keep(DrawNodeAxes(*this, *layer));
    if (flags & kDebugLightShape) keep(DrawLightOverlay(*layer, &LightResourceInterface::DrawShape));
    if (flags & kDebugLightRange) keep(DrawLightOverlay(*layer, &LightResourceInterface::DrawRange));
    return result;
}

ResultCode CSCXLight::DrawLightOverlay(SCXRenderLayer& layer,
                                       ResultCode (LightResourceInterface::*draw)(SCXRenderLayer*)) {
    LightResourceInterface* light = nullptr;
    const ResultCode found = GetLightResource(&light);
    // A node whose index has no palette entry simply has no overlay, so the rest of the debug
    // drawing is not reported as failed; RenderLight, in contrast, returns that result.
    if (Failed(found)) return IsMissingEntry(found) ? ResultOk : found;
    Matrix4 world;
    GetWorldMatrix(&world);
    layer.SetModelMatrix(world);
    const ResultCode drawn = (light->*draw)(&layer);
    light->Release();
    return drawn;
}

ResultCode CreateLight(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXLight>(interfaceId, out);
}

}  // namespace scx
