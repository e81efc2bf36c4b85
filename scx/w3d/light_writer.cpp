/*
 * Encodes each light of a palette into a block of its own. AddEntry checks the entry, queries the
 * resource for the light interface and gives EncodeBlock a callback that runs WriteLight, which
 * puts the fields in a fixed order. The light's reference is held across the encoding and released
 * whatever the outcome.
 */
#include "scx/w3d/light_writer.h"

#include "scx/scene/light_resource.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

ResultCode WriteLight(FieldWriter& fields, LightResourceInterface& light, const TextString& name) {
    // Only x, y and z are written; the fourth component is left out of the block.
    const Vector4 colour = light.GetColor();
    Vector3 attenuation;
    fields.String(name)
        .U8(static_cast<uint8_t>(light.GetType()))
        .U8(light.GetAttributes())
        .F32(colour.x)
        .F32(colour.y)
        .F32(colour.z)
        .Step([&] { return light.GetAttenuation(&attenuation); })
        .F32(attenuation.x)
        .F32(attenuation.y)
        .F32(attenuation.z)
        .F32(light.GetSpotAngle())
        .F32(0.0f);
    return fields.Result();
}

}  // namespace

ResultCode CSCXWriterLight::AddEntry(ComponentBase* resource, const TextString* name) {
    ResultCode result = CheckEntry(resource, name);
    if (Failed(result)) return result;
    LightResourceInterface* light = nullptr;
    result = resource->QueryInterface(&LightResourceInterface::kIid, reinterpret_cast<void**>(&light));
    if (Failed(result)) return result;
    result = EncodeBlock(block_type::LightResourceBlock,
                         [&](FieldWriter& fields) { return WriteLight(fields, *light, *name); });
    light->Release();
    return result;
}

ResultCode CreateWriterLight(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterLight>(interfaceId, out);
}

}  // namespace scx
