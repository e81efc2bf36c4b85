#pragma once
// ZORPA's settings record: a head with the shared header, the layer selection and the QUORIN mask
// channel that blends the two layers, then the two layers. A layer is FENDO's with an alpha section
// and a fourth noise coordinate for the bump.

#include <cstdint>

#include "FENDO_Settings.h"

namespace vaporel::zorpa {

inline constexpr int32_t ZORPA_SHADER_ID = 1001222;
// The settings version this build writes; older stored versions are converted on reading.
inline constexpr int32_t kZorpaSettingsVersion = 123178;
// The word of the mask channel's content element that the dialog writes: when it fills its gadgets
// from the working copy, and into the material's own channel after OK.
inline constexpr int32_t kDialogRequest = 6;
inline constexpr int32_t kEditedRequest = -1;

struct ZorpaLayer : fendo::FendoLayer {
    int32_t alphaOn = 0;       // the tenth section switch
    float bumpExtra = 0.0f;    // the bump noise's fourth coordinate outside the dialog
    float alphaAmount = 1.0f;
    int32_t alphaActive = 0;   // derived: alphaOn
};

// The two layers' defaults.
ZorpaLayer FirstLayerDefaults();
ZorpaLayer SecondLayerDefaults();

struct ZorpaSettings {
    float bumpStep1 = 0.3f;  // derived: layer 1's bump step (ComputeLayerBumpStep) x bumpStepScale1
    float bumpStep2 = 0.3f;
    float bumpStepScale1 = 1.0f;
    float bumpStepScale2 = 1.0f;

    // The shared header, with the layer selection amid it.
    ZorpaSettings* sourceRecord = nullptr;  // on a dialog's working copy, the record it was copied from
    int32_t version = kZorpaSettingsVersion;
    int32_t headerWord = 0;
    int32_t previewActive = 0;  // 1 while the record is a dialog's working copy
    int32_t changed = 0;
    int32_t changeTime = 0;
    v7::ElementObject* editedObject = nullptr;  // on a working copy, the document being edited
    int32_t editedLayer = 0;  // 0 the first layer, else the second: shown, and alone rendered without the blend
    int32_t layerBlend = 1;   // both layers render, blended by the QUORIN channel
    int32_t layer1On = 1;     // derived: layerBlend or editedLayer 0
    int32_t layer2On = 1;     // derived: layerBlend or editedLayer not 0
    int32_t previewQuality = 0;
    int32_t previewShape = 0;  // sphere

    // The dialog's pages; reading resets them.
    int32_t uiSection1 = 41027;
    int32_t uiSection2 = 41031;
    int32_t uiSection3 = 41137;
    int32_t uiSection4 = 41192;
    int32_t uiSection5 = 41155;

    // Handed to the host material under the id in the name when the dialog closes with OK.
    int32_t hostFlag1100 = 1;  // bool
    int32_t hostFlag1101 = 1;  // bool
    float hostReal1102 = 1.0f;
    int32_t hostFlag1108 = 1;  // bool
    int32_t hostFlag1109 = 1;  // bool
    float hostReal1110 = 10.0f;
    int32_t hostLong1111 = 100;
    float hostReal1112 = 1.0f;
    float hostReal1113 = 1.0f;
    float hostReal1114 = 1.0f;
    int32_t dialogOption = 1;  // a dialog check box; no other use

    // The QUORIN channel: the mask that blends the layers, placed on the object like a texture.
    int32_t quorinHasShader = 0;  // derived: the channel holds a shader
    int32_t quorinSpare1 = 0;     // cleared with quorinSpare2 when the channel holds no shader
    int32_t quorinSpare2 = 0;
    v7::ChannelObject* quorinChannel = nullptr;
    float quorinChannelParamA = 0.0f;  // handed to every lookup of the channel
    float quorinChannelParamB = 0.333f;
    Matrix3x4 quorinPlacement = {};  // the inverse of the placement built from position, scale and rotation
    int32_t quorinSpareLong = 0;
    int32_t quorinProjection = 0;
    float quorinOffsetU = 0.0f;
    float quorinOffsetUCopy = 0.0f;  // derived
    float quorinOffsetV = 0.0f;
    float quorinOffsetVCopy = 0.0f;  // derived
    float quorinTilesU = 1.0f;
    float quorinTilesV = 1.0f;
    float quorinInvTilesU = 1.0f;  // derived: 1 / tiles, 0 for none
    float quorinInvTilesV = 1.0f;
    int32_t quorinTiling = 0;
    int32_t quorinMirror = 0;
    float quorinLengthU = 1.0f;  // 1 / tiles as the dialog shows it
    float quorinLengthV = 1.0f;
    Vector quorinPosition = {};
    Vector quorinScale = {1.0f, 1.0f, 1.0f};
    Vector quorinRotation = {};  // radians
    Vector renderResolution = {};  // the render's output width and height, set by the render preparation
    uint8_t quorinWrapMode = 0;    // 0 no tiling, 1 tiling, 3 tiling mirrored

    // The layer-blend mask, with four values per layer.
    int32_t maskSwitch = 0;  // bool
    int32_t maskMode = 0;
    float maskParam1 = 0.85f;
    float maskParam2 = 0.5f;
    float maskParam3 = 0.0f;
    float maskParam4 = -0.1f;
    float maskBandWidth = 0.02f;
    float maskParam5 = 0.0f;
    float maskLayerParam1Layer1 = 0.0f;
    float maskLayerParam1Layer2 = 0.0f;
    float maskLayerParam2Layer1 = 0.0f;
    float maskLayerParam2Layer2 = 0.0f;
    float maskLayerParam3Layer1 = -3.0f;
    float maskLayerParam3Layer2 = 0.0f;
    float maskLayerParam4Layer1 = 0.5f;
    float maskLayerParam4Layer2 = 0.0f;
    float maskParam6 = 0.0f;
    float maskParam7 = 1.0f;
    float maskParam8 = 0.5f;

    ZorpaLayer layer1 = FirstLayerDefaults();
    ZorpaLayer layer2 = SecondLayerDefaults();
};
static_assert(ShaderSettingsHeader<ZorpaSettings>);

// The environment channel is layer 1's, as in FENDO's record.
inline v7::ChannelObject*& EnvironmentChannelOf(ZorpaSettings& s) { return s.layer1.environmentChannel; }
inline v7::ChannelObject* EnvironmentChannelOf(const ZorpaSettings& s) { return s.layer1.environmentChannel; }

// The part of a layer that FENDO's layer code reaches.
inline fendo::FendoLayer& Shading(ZorpaLayer& l) { return l; }
inline const fendo::FendoLayer& Shading(const ZorpaLayer& l) { return l; }

// Builds a record in the memory (sizeof(ZorpaSettings) bytes, zeroed first) with the defaults of both
// layers and the values derived from them, and a new QUORIN channel (null when the host makes none).
ZorpaSettings& ConstructZorpaSettings(void* memory);

// The offsets' copies.
void CopyQuorinOffsets(ZorpaSettings& settings);
// quorinPlacement: the inverse of the rotation by quorinRotation, its axes scaled by quorinScale and
// offset by quorinPosition x 0.01; the identity when that cannot be inverted.
void BuildQuorinPlacement(ZorpaSettings& settings);

// quorinHasShader from the QUORIN channel: a shader there hears that it was loaded (message
// 1009532); without one the two spares are cleared.
void AskQuorinChannel(ZorpaSettings& settings);

// Slot 1: a record with its defaults in word 0 of the block, its QUORIN channel and layer 1's
// environment channel; 1 when all three exist. Without memory for the record word 0 becomes null;
// without a channel the record stays for slot 2 to free.
int32_t AllocSettings(ShaderInstanceData* block);
// Slot 2: releases both channels and the record and clears word 0; nothing without a record.
void FreeSettings(ShaderInstanceData* block);
// Slot 8.
int32_t GetShaderFlags();
// Slot 13: layer 1's diffuse colour followed by six zero words; that of a fresh record for a block
// without record.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

}  // namespace vaporel::zorpa
