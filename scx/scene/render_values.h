#pragma once
// Values of the render-layer operations. Where OpenGL 1.x has a constant for a value, the value is
// that constant and means what it means there.

#include <cstdint>

namespace scx {

// First argument of Enable and Disable; the second argument is an index where one applies.
enum RenderCapability : uint32_t {
    kCapabilityClipPlane = 0,          // index below the maximum clip planes
    kCapabilityLight = 1,              // index below the maximum lights; enabling also lights
    kCapabilityLighting = 2,
    kCapabilityTextureUnit = 3,        // index 0 to 7
    kCapabilityFog = 4,
    kCapabilityDepthTest = 5,
    kCapabilityFaceCulling = 6,
    kCapabilityPolygonOffsetFill = 7,
    kCapabilityDepthWritesOff = 8,     // transparent surfaces: no depth-buffer writes
};
inline constexpr uint32_t kRenderCapabilityCount = 9;

// Buffer bits of Clear; buffers of SetClearValue, GetBufferFormat and GetBufferDepth.
inline constexpr uint32_t kBufferDepth = 0x100;
inline constexpr uint32_t kBufferAccumulation = 0x200;
inline constexpr uint32_t kBufferStencil = 0x400;
inline constexpr uint32_t kBufferColor = 0x4000;

// Faces culled.
inline constexpr uint32_t kCullFront = 1028;
inline constexpr uint32_t kCullBack = 1029;
inline constexpr uint32_t kCullFrontAndBack = 1032;

// Winding of front faces.
inline constexpr uint32_t kWindingClockwise = 2304;
inline constexpr uint32_t kWindingCounterClockwise = 2305;

// Depth functions, never to always.
inline constexpr uint32_t kDepthNever = 512;
inline constexpr uint32_t kDepthLess = 513;
inline constexpr uint32_t kDepthEqual = 514;
inline constexpr uint32_t kDepthLessOrEqual = 515;
inline constexpr uint32_t kDepthGreater = 516;
inline constexpr uint32_t kDepthNotEqual = 517;
inline constexpr uint32_t kDepthGreaterOrEqual = 518;
inline constexpr uint32_t kDepthAlways = 519;

// How polygons are drawn.
inline constexpr uint32_t kPolygonPoints = 6912;
inline constexpr uint32_t kPolygonLines = 6913;
inline constexpr uint32_t kPolygonFill = 6914;

inline constexpr uint32_t kShadeSmooth = 0;
inline constexpr uint32_t kShadeFlat = 1;

inline constexpr uint32_t kFogExponential = 2048;
inline constexpr uint32_t kFogExponentialSquared = 2049;
inline constexpr uint32_t kFogLinear = 9729;

// Texture filters; the mipmap variants only minify.
inline constexpr uint32_t kFilterNearest = 9728;
inline constexpr uint32_t kFilterLinear = 9729;
inline constexpr uint32_t kFilterNearestMipmapNearest = 9984;
inline constexpr uint32_t kFilterLinearMipmapNearest = 9985;
inline constexpr uint32_t kFilterNearestMipmapLinear = 9986;
inline constexpr uint32_t kFilterLinearMipmapLinear = 9987;

// Texture coordinates outside 0 to 1.
inline constexpr uint32_t kWrapClamp = 10496;
inline constexpr uint32_t kWrapRepeat = 10497;

// Colour kinds of lights and materials; emission is for materials only.
inline constexpr uint32_t kColorAmbient = 4608;
inline constexpr uint32_t kColorDiffuse = 4609;
inline constexpr uint32_t kColorSpecular = 4610;
inline constexpr uint32_t kColorEmission = 5632;

// Light attributes.
inline constexpr uint32_t kLightRange = 0;
inline constexpr uint32_t kLightSpotDecay = 4613;
inline constexpr uint32_t kLightSpotCutoff = 4614;            // degrees, 0 to 90
inline constexpr uint32_t kLightConstantAttenuation = 4615;
inline constexpr uint32_t kLightLinearAttenuation = 4616;
inline constexpr uint32_t kLightQuadraticAttenuation = 4617;

// Light types.
inline constexpr uint32_t kLightDirectional = 0;
inline constexpr uint32_t kLightPoint = 1;
inline constexpr uint32_t kLightSpot = 2;

inline constexpr uint32_t kProjectionPerspective = 0;
inline constexpr uint32_t kProjectionOrthographic = 1;

// Texture units, texture functions and blend sources of a unit.
inline constexpr uint32_t kTextureUnitCount = 8;
inline constexpr uint32_t kTextureReplace = 0;
inline constexpr uint32_t kTextureAdd = 1;
inline constexpr uint32_t kTextureMultiply = 2;
inline constexpr uint32_t kTextureBlend = 3;
inline constexpr uint32_t kBlendSourceAlpha = 0;
inline constexpr uint32_t kBlendSourceConstant = 1;

// Where a layer draws (RenderLayerInitParams::targetKind).
inline constexpr uint32_t kTargetWindow = 0;
inline constexpr uint32_t kTargetMemoryBitmap = 1;
inline constexpr uint32_t kTargetOwnWindow = 2;

}  // namespace scx
