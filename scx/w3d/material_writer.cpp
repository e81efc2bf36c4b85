/*
 * Encodes each material into a block whose content depends on its attribute word. AddEntry checks
 * the entry, queries for the material interface and gives EncodeBlock a callback that runs
 * WriteMaterial. That writes the name and the word, then walks two tables of attribute bit and
 * getter, the colours before the single values. The order of the rows is therefore part of the
 * format.
 */
#include "scx/w3d/material_writer.h"

#include "scx/scene/material_resource.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

using ColourGetter = ResultCode (MaterialResourceInterface::*)(Vector3*);
using ValueGetter = ResultCode (MaterialResourceInterface::*)(float*);

ResultCode WriteMaterial(FieldWriter& fields, MaterialResourceInterface& material, const TextString& name) {
    const uint32_t attributes = material.GetAttributes();
    fields.String(name).U32(attributes);
    const struct {
        uint32_t bit;
        ColourGetter get;
    } colours[] = {{kMaterialAmbient, &MaterialResourceInterface::GetAmbient},
                   {kMaterialDiffuse, &MaterialResourceInterface::GetDiffuse},
                   {kMaterialSpecular, &MaterialResourceInterface::GetSpecular},
                   {kMaterialEmission, &MaterialResourceInterface::GetEmission}};
    for (const auto& colour : colours) {
        // A clear bit leaves no placeholder: with only the diffuse and opacity bits set, the name
        // and the word are followed by one colour and one float.
        if (!(attributes & colour.bit)) continue;
        Vector3 rgb;  // the alpha of the written colour stays 1
        fields.Step([&] { return (material.*colour.get)(&rgb); });
        fields.Colour(Vector4{rgb.x, rgb.y, rgb.z, 1.0f});
    }
    const struct {
        uint32_t bit;
        ValueGetter get;
    } values[] = {{kMaterialReflectivity, &MaterialResourceInterface::GetReflectivity},
                  {kMaterialOpacity, &MaterialResourceInterface::GetOpacity},
                  {kMaterialConstantZero, nullptr},
                  {kMaterialEighthValue, &MaterialResourceInterface::GetEighthValue}};
    for (const auto& value : values) {
        if (!(attributes & value.bit)) continue;
        float number = 0.0f;
        // A row with a null getter writes 0 when its bit is set, without asking the material.
        if (value.get) fields.Step([&] { return (material.*value.get)(&number); });
        fields.F32(number);
    }
    return fields.Result();
}

}  // namespace

ResultCode CSCXWriterMaterial::AddEntry(ComponentBase* resource, const TextString* name) {
    ResultCode result = CheckEntry(resource, name);
    if (Failed(result)) return result;
    MaterialResourceInterface* material = nullptr;
    result = resource->QueryInterface(&MaterialResourceInterface::kIid, reinterpret_cast<void**>(&material));
    if (Failed(result)) return result;
    result = EncodeBlock(block_type::MaterialResourceBlock,
                         [&](FieldWriter& fields) { return WriteMaterial(fields, *material, *name); });
    material->Release();
    return result;
}

ResultCode CreateWriterMaterial(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterMaterial>(interfaceId, out);
}

}  // namespace scx
