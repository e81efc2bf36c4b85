#pragma once
// Ids of the settings and parameters that host elements hold, known to the host and its plug-ins.

#include <cstdint>

namespace halvex {

// Settings of the primitives.
enum PrimitiveSettingsId : int32_t {
    kSphereRadius = 1110,
    kSphereSegments = 1111,
    kPlaneWidth = 1230,
    kPlaneHeight = 1231,
    kPlaneWidthSegments = 1232,
    kPlaneHeightSegments = 1233,
};

// Texture-tag settings.
enum TextureTagSettingsId : int32_t {
    kTextureOffsetU = 1000,
    kTextureOffsetV = 1001,
    kTextureLengthU = 1002,
    kTextureLengthV = 1003,
    kTextureProjection = 1004,
    kTextureRestriction = 1006,
    kTextureTile = 1007,
};
enum TextureProjection : int32_t {
    kProjectionSpherical = 0,
    kProjectionCylindrical = 1,
    kProjectionFlat = 2,
    kProjectionCubic = 3,
    kProjectionUvw = 6,
};

// Bone settings: the falloff of its weights, and its rest values.
enum BoneSettingsId : int32_t {
    kBoneFalloff = 1000,  // read from the first bone of a skin
    kBoneRadiusLimit = 1001,
    kBoneStrengthByLength = 1002,
    kBoneInnerRadius = 1003,
    kBoneOuterRadius = 1004,
    kBoneStrength = 1005,
    kBonePosition = 1007,
    kBoneScale = 1008,
    kBoneRotation = 1009,
    kBoneLength = 1010,
    kBoneWeightMapsOff = 1011,
};

// Weight-tag settings: the links to the bone the weights belong to and to another weight tag.
enum WeightTagSettingsId : int32_t {
    kWeightTagBone = 1000,
    kWeightTagNext = 1001,
};

// Light and environment parameters.
enum LightParameterId : int32_t {
    kLightColor = 90000,
    kLightBrightness = 90001,
    kLightKind = 90002,
    kLightConeAngle = 90011,
    kLightFalloff = 90014,
    kLightNoSpecular = 90017,
    kLightFalloffDistance = 90025,
    kEnvironmentColor = 1000,
    kEnvironmentStrength = 1001,
};
enum LightKind : int32_t { kLightPoint = 0, kLightSpot = 1, kLightDistant = 3 };
enum LightFalloff : int32_t { kFalloffNone = 0, kFalloffLinear = 1, kFalloffSquare = 3 };

// Material channels and their settings.
enum MaterialChannelNumber : int32_t {
    kChannelColor = 0,
    kChannelEmission = 1,
    kChannelTransparency = 2,
    kChannelAmbient = 4,
    kChannelAlpha = 7,
    kChannelSpecular = 8,
    kChannelSpecularColor = 9,
    kChannelDiffuseScaling = 12,
};
enum ChannelSettingsId : int32_t {
    kChannelColorValue = 1000,
    kChannelBrightness = 1001,
    kChannelTexture = 1002,
    kChannelMixMode = 1006,
    kChannelMixStrength = 1007,
    kChannelComputed = 1016,  // the texture is computed by the host: sample it, do not load a file
};
enum ChannelMixMode : int32_t { kMixBlend = 0, kMixAdd = 1, kMixSubtract = 2, kMixMultiply = 3 };

// Settings of a standard material.
enum MaterialSettingsId : int32_t {
    kMaterialScaleSpecular = 1000,  // diffuse scaling also scales the specular texture
    kMaterialScaleEmission = 1002,  // diffuse scaling also scales the emission texture
    kMaterialAlphaFromImage = 1013,  // the alpha channel takes its picture's alpha, not its grey
    kMaterialInvertAlpha = 1014,
    kMaterialSpecularWidth = 1016,
    kMaterialSpecularHeight = 1017,
    kMaterialSpecularMode = 1018,
};
inline constexpr int32_t kSpecularModeColoured = 2;  // the specular colour takes the diffuse colour

}  // namespace halvex
