/*
 * Builds, derives and frees ZORPA's settings record and answers the host's questions about flags
 * and editor colour. AllocSettings has the shared code construct a record, which starts from the
 * two layers' defaults, takes its first derived values and creates the QUORIN channel;
 * FreeSettings undoes this. The placement functions turn the edited position, scale and rotation
 * into the matrix used for the mask, and must run again whenever those fields change.
 */
#include "ZORPA_Settings.h"

#include "shader_Matrix.h"
#include "shader_Precompute.h"
#include "shader_Utilities.h"

namespace vaporel::zorpa {
namespace {

constexpr int32_t kZorpaShaderFlags = 0x221203A;

// The shared derived values, with the environment's colours scaled by their amounts.
void DeriveLayerDefaults(ZorpaLayer& l) {
    fendo::FendoLayer& shading = Shading(l);
    DeriveSharedDefaults(shading);
    DeriveScaledColors(shading, kShadingFields<fendo::FendoLayer>.environment);
}

// The identity matches the default placement of no rotation, unit scale and no offset, so no
// matrix has to be built. The channel may come back null, which AllocSettings checks.
void DeriveConstructionValues(ZorpaSettings& s) {
    s.quorinPlacement = Matrix3x4Identity();
    DeriveLayerDefaults(s.layer1);
    DeriveLayerDefaults(s.layer2);
    CopyQuorinOffsets(s);
    s.quorinChannel = hvx7::BaseChannel::Create();
}

}  // namespace

ZorpaLayer FirstLayerDefaults() {
    ZorpaLayer l;
    l.bumpOn = 0;
    l.diffuseColour = {0.0f, 0.5f, 1.0f};
    l.specular2FacingIntensity = 0.5f;
    l.specular2EdgeIntensity = 2.0f;
    l.specular3Colour = {0.25f, 0.75f, 1.0f};
    l.specular3FacingIntensity = 0.5f;
    l.specular3Size = 0.85f;
    l.reflectionFacingAmount = 0.1f;
    l.bumpScale = 5.0f;
    l.bumpFilterScale = 1.0f;
    return l;
}

// Starts from the first layer, so any default not set again here, such as specular3Size 0.85,
// follows a change made there.
ZorpaLayer SecondLayerDefaults() {
    ZorpaLayer l = FirstLayerDefaults();
    l.specular1On = l.specular2On = l.specular3On = 0;
    l.bumpOn = 1;
    l.diffuseColour = {0.99f, 0.98f, 1.0f};
    l.diffuseModel = 1;
    l.diffuseAmount = 1.1f;
    l.specular1FacingIntensity = l.specular1EdgeIntensity = 0.0f;
    l.specular2Colour = l.specular2SecondColour = {1.0f, 1.0f, 0.5f};
    l.specular2FacingIntensity = l.specular2EdgeIntensity = 0.0f;
    l.specular3Colour = {1.0f, 1.0f, 1.0f};
    l.specular3FacingIntensity = 0.05f;
    l.specular3SecondColour = {1.0f, 0.0f, 1.0f};
    l.specular3EdgeIntensity = 0.25f;
    l.reflectionFacingAmount = l.reflectionEdgeAmount = 0.0f;
    l.bumpScale = 1000.0f;
    l.bumpAmount = 0.2f;
    l.bumpActive = 1;
    return l;
}

ZorpaSettings& ConstructZorpaSettings(void* memory) {
    return ConstructSettingsRecord(memory, &DeriveConstructionValues);
}

void CopyQuorinOffsets(ZorpaSettings& s) {
    s.quorinOffsetUCopy = s.quorinOffsetU;
    s.quorinOffsetVCopy = s.quorinOffsetV;
}

// Scales the rotated axes, sets the offset and then inverts, so the result leads from object space
// into the mask's space. With no rotation, an x scale of 2 and an x position of 100, the offset is
// 1 and a point at x 3 lands at (3 - 1) / 2 = 1.
void BuildQuorinPlacement(ZorpaSettings& s) {
    Matrix3x4 m = Matrix3x4FromAngles(s.quorinRotation.x, s.quorinRotation.y, s.quorinRotation.z);
    m.xAxis = Scaled(m.xAxis, s.quorinScale.x);
    m.yAxis = Scaled(m.yAxis, s.quorinScale.y);
    m.zAxis = Scaled(m.zAxis, s.quorinScale.z);
    m.offset = Scaled(s.quorinPosition, 0.01f);
    s.quorinPlacement = Matrix3x4Inverse(m);
}

void AskQuorinChannel(ZorpaSettings& s) {
    s.quorinHasShader = hvx7::BaseChannel::HasContent(s.quorinChannel) ? 1 : 0;
    if (s.quorinHasShader) NotifyChannelShader(s.quorinChannel);
    else s.quorinSpare1 = s.quorinSpare2 = 0;
}

int32_t AllocSettings(ShaderInstanceData* block) {
    const int32_t made = AllocSettingsRecord(block, &ConstructZorpaSettings);
    // The test of made comes first, because without a record there is no channel field to read.
    return made && SettingsOf<ZorpaSettings>(block)->quorinChannel ? 1 : 0;
}

void FreeSettings(ShaderInstanceData* block) {
    if (ZorpaSettings* settings = SettingsOf<ZorpaSettings>(block)) {
        // The channel's handle is kept in the record, so it must be released before the record is
        // freed.
        hvx7::BaseChannel::ReleaseHandle(&settings->quorinChannel);
    }
    FreeSettingsRecord<ZorpaSettings>(block);
}

int32_t GetShaderFlags() { return kZorpaShaderFlags; }

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) {
    const ZorpaSettings* settings = SettingsOf<ZorpaSettings>(block);
    // Without an output nothing is written. Without settings the colour comes from a temporary
    // default layer, {0, 0.5, 1}.
    if (out) WriteEditorColor(*out, settings ? settings->layer1.diffuseColour : FirstLayerDefaults().diffuseColour);
}

}  // namespace vaporel::zorpa
