/*
 * Holds the pipeline state that the layer's setters write and the drawing side reads back,
 * together with the sizes and limits found at initialisation. The members carry defaults, so the
 * state can be read before a device exists, and status tells whether the layer may be used.
 */
#pragma once
// The pipeline state a render layer keeps; every member starts at its default.

#include <cstdint>

#include "platform/win32/handles.h"
#include "scx/foundation/matrix4.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/render_layer_records.h"
#include "scx/scene/render_values.h"
#include "scx/scene/texture_formats.h"

namespace scx {

struct LayerRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct RenderLayerLimits {
    uint32_t maxClipPlanes = 0;
    uint32_t maxLights = 0;
    uint32_t further[9] = {};
};

// The software layer puts the bit count in the first word, followed by four masks for colour or
// four zeros for depth.
inline constexpr uint32_t kBufferFormatWords = 5;

struct RenderLayerState {
    // Starts as a failure, so methods that test it hand ResultNotInitialized straight back to the
    // caller.
    ResultCode status = ResultNotInitialized;  // 0 once Initialize succeeded
    uint32_t targetKind = kTargetWindow;
    win32::WindowHandle window = nullptr;
    win32::DeviceContextHandle deviceContext = nullptr;
    uint32_t informationValue = 16;
    uint32_t depthBufferFormat[kBufferFormatWords] = {};
    uint32_t colorBufferFormat[kBufferFormatWords] = {};
    uint32_t colorBytesPerPixel = 2;
    // The software layer turns this into context depth bits: 2 bytes ask for 16.
    uint32_t depthBytesPerPixel = 2;

    LayerRect requestedViewport;
    LayerRect windowRect;
    // The software layer resizes its pixel memory to this width and height after a viewport
    // change.
    LayerRect surfaceRect;
    LayerRect clientRect;         // the host window's client area
    // The software layer uses this part as the scissor box, while the unclipped rectangle sets the
    // OpenGL viewport.
    LayerRect clippedViewport;    // in surface coordinates
    LayerRect unclippedViewport;  // in surface coordinates
    uint32_t optionMask = 63;
    float aspectRatio = 1.0f;
    float pixelAspect = 1.0f;

    // SetGlobalAmbient replaces the first three values and leaves the fourth.
    float globalAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float currentColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    MaterialRecord material;

    // The default equals 45 degrees.
    float fieldOfView = 0.7853982f;  // radians
    float nearClip = 0.1f;
    float farClip = 1.0f;
    float orthoHeight = 2.0f;
    uint32_t projectionMode = kProjectionPerspective;

    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float clearDepth = 1.0f;
    uint32_t lightingEnabled = 0;

    float fogColor[3] = {0.0f, 0.0f, 0.0f};
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogDensity = 0.0f;
    uint32_t fogMode = kFogLinear;
    uint32_t fogHint = 0;  // 1 best quality, else fastest

    RenderLayerLimits limits;

    uint32_t frontWinding = kWindingCounterClockwise;
    uint32_t cullMode = kCullBack;
    uint32_t depthFunction = kDepthLess;
    uint32_t shadeModel = kShadeSmooth;
    uint32_t depthWritesOff = 0;
    uint32_t windowFlag = 0;
    uint32_t lineSmooth = 0;
    float lineThickness = 1.0f;
    uint32_t polygonMode = kPolygonFill;

    uint32_t textureFormats[kTextureFormatCount] = {};  // support flags
    uint32_t defaultTextureFormat = kTextureFormatArgb8888;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    // The array has a fixed length, and capability indexes are checked against that length, not
    // against the number of units the device offers.
    TextureUnitRecord textureUnits[kTextureUnitCount];

    Matrix4 model;
    Matrix4 view;
    Matrix4 modelView;                // view x model
    Matrix4 projection;
    Matrix4 modelViewProjection;      // projection x model-view
    float modelDeterminant = 1.0f;    // of the 3x3 parts
    float viewDeterminant = 1.0f;

    float auxiliaryColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Each channel's maximum must not be below its minimum, as ClampColor passes both to
    // std::clamp.
    float colorClampMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float colorClampMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace scx
