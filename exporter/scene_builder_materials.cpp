// Materials, lit-texture shaders and the styles that give a model's meshes their shaders.

#include "exporter/builder_entries.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"

using scx::ResultCode;

namespace {

// Enters materials and lit-texture shaders into the scene's palettes, and styles into the style
// palette of one model. A shader refers to its material by index, so the material has to be
// entered before CreateMaterialShader can name it. Material and shader names pass through
// EntryName::Prepare, while a style's name goes to its palette as given. The constants at the top
// pair the text of a step with a number, and they are handed to the entry helpers or printed when
// that step fails.
constexpr EntryFailureLines kMaterialFailures = {
    {"SCXCreateComponent(CID_SCXMaterialResource)", 1025},
    {"material_resource->Initialize", 1030},
    {{"m_pMaterialPalette->Add", 1036}, {"pMaterialPalette->SetResourcePtr", 1042}},
};

// A style's initialisation is not printed.
constexpr FailureLine kStyleCreateFailure = {"SCXCreateComponent(CID_SCXStyle)", 1203};
// CreateStyle prints this one itself, because it fetches the palette itself. The pair below goes
// to EnterIntoPalette instead, one line for the add and one for setting the pointer.
constexpr FailureLine kStylePaletteFailure = {"model_data->GetStylePalette", 1214};
constexpr PaletteFailureLines kStyleEntryFailures = {{"style_palette->Add", 1221},
                                                     {"style_palette->SetResourcePtr", 1227}};

}  // namespace

// Prepares the name against the material palette, then lets CreateEntry make and enter the
// material. Both out parameters may be left untouched: a failure returns before either is written,
// and a null outIndex is skipped.
ResultCode ExportSceneContext::CreateMaterial(const char* name, scx::MaterialResourceInterface** outMaterial,
                                              uint32_t* outIndex, bool unique) {
    EntryName entryName;
    ResultCode result = entryName.Prepare(materialPalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::MaterialResourceInterface* material = nullptr;
    uint32_t index = 0;
    result = CreateEntry(scx::clsid::CSCXMaterialResource, sceneGraph_, materialPalette_, entryName.Chars(),
                         &material, &index, &kMaterialFailures);
    if (scx::Failed(result)) return result;
    if (outIndex) *outIndex = index;
    HandOut(material, outMaterial);
    return result;
}

ResultCode ExportSceneContext::CreateMaterial(const hvx::String& name, scx::MaterialResourceInterface** outMaterial,
                                              uint32_t* outIndex, bool unique) {
    return CreateMaterial(HostNameChars(name).Chars(), outMaterial, outIndex, unique);
}

// Works like CreateMaterial on the shader palette, but passes no failure lines to CreateEntry.
ResultCode ExportSceneContext::CreateShader(const char* name, scx::LitTextureShaderInterface** outShader,
                                            uint32_t* outIndex, bool unique) {
    EntryName entryName;
    ResultCode result = entryName.Prepare(shaderPalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::LitTextureShaderInterface* shader = nullptr;
    uint32_t index = 0;
    result = CreateEntry(scx::clsid::CSCXShaderLitTexture, sceneGraph_, shaderPalette_, entryName.Chars(), &shader,
                         &index);
    // Written before the result is tested, so after a failed CreateEntry the caller's index is
    // still overwritten. A failed Prepare returns earlier and leaves it as it was.
    if (outIndex) *outIndex = index;
    if (scx::Failed(result)) return result;
    HandOut(shader, outShader);
    return result;
}

// Builds on CreateShader, which fills outIndex, and then ties the shader to a material. The shader
// is taken into a local pointer first, so it can be set up even if the caller passed no outShader.
ResultCode ExportSceneContext::CreateMaterialShader(const char* name, uint32_t materialIndex,
                                                    scx::LitTextureShaderInterface** outShader, uint32_t* outIndex,
                                                    bool unique) {
    scx::LitTextureShaderInterface* shader = nullptr;
    ResultCode result = CreateShader(name, &shader, outIndex, unique);
    if (scx::Failed(result)) return result;
    // Index 0 means no material: the shader then keeps the material id and channels it was created
    // with. With index 3, the id becomes 3 and the channels become the material channel alone.
    if (materialIndex != 0) {
        result = shader->SetMaterialId(materialIndex);
        if (scx::Succeeded(result)) result = shader->SetChannels(scx::kChannelMaterial);
    }
    // Reached after a failed SetMaterialId or SetChannels too, so the shader is handed out
    // together with the failing result.
    HandOut(shader, outShader);
    return result;
}

ResultCode ExportSceneContext::CreateMaterialShader(const hvx::String& name, uint32_t materialIndex,
                                                    scx::LitTextureShaderInterface** outShader, uint32_t* outIndex,
                                                    bool unique) {
    return CreateMaterialShader(HostNameChars(name).Chars(), materialIndex, outShader, outIndex, unique);
}

ResultCode ExportSceneContext::CreateStyle(const char* name, scx::ModelResourceInterface* resource,
                                           uint32_t meshCount, uint32_t* outIndex, scx::StyleInterface** outStyle) {
    if (!resource || !outIndex || !outStyle) return scx::ResultInvalidPointer;
    *outIndex = 0;
    *outStyle = nullptr;
    scx::ModelDataInterface* modelData = resource->GetModelData();
    // A model without model data has no place for a style. That counts as success, so callers must
    // test *outStyle and not just the result.
    if (!modelData) return scx::ResultOk;

    scx::StyleInterface* style = nullptr;
    scx::PaletteInterface* stylePalette = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXStyle, &style);
    if (scx::Failed(result)) PrintBuilderFailure(kStyleCreateFailure, result);
    // The style is sized for meshCount meshes before it is entered, one shader id being read per
    // mesh later on.
    if (scx::Succeeded(result)) result = style->Initialize(meshCount, sceneGraph_);
    if (scx::Succeeded(result)) {
        result = modelData->GetStylePalette(&stylePalette);
        if (scx::Failed(result)) PrintBuilderFailure(kStylePaletteFailure, result);
    }
    if (scx::Succeeded(result)) result = EnterIntoPalette(stylePalette, name, style, outIndex, &kStyleEntryFailures);
    // The palette and the model data were needed just for the entry, so both references go on
    // success and on failure alike. The palette pointer is still null if an earlier step failed.
    scx::ReleaseAndClear(stylePalette);
    modelData->Release();
    if (scx::Failed(result)) {
        // EnterIntoPalette may have written the index before it failed, so the index is reset as
        // well and the caller sees 0 and null.
        scx::ReleaseAndClear(style);
        *outIndex = 0;
        return result;
    }
    *outStyle = style;
    return result;
}

ResultCode ExportSceneContext::CreateStyle(const hvx::String& name, scx::ModelResourceInterface* resource,
                                           uint32_t meshCount, uint32_t* outIndex, scx::StyleInterface** outStyle) {
    return CreateStyle(HostNameChars(name).Chars(), resource, meshCount, outIndex, outStyle);
}
