#pragma once
// The renderer's records that the shading slots and the lighting-model callbacks read and write: the
// sample, the lights reaching it, the per-component output buffers and the render's description.
// Byte positions in comments are the host's 32-bit layout; code reaches fields by name.

#include <cstdint>

#include "halvex/records.h"
#include "halvex/v7/records.h"

namespace halvex::v7 {

// The object a sample lies on.
struct HostShadedObject {
    uint8_t kind;         // 0
    const void* hitObject;  // 224: the host's object
    int32_t objectIndex;  // 240: index into the lights' exclusion lists
};

// The host's per-component output buffers of a sample; every target is the host's storage.
struct HostPassBuffers {
    Vector3Value** diffuseLightBuffers;   // 20
    int32_t diffuseLightCount;            // 24
    Vector3Value** specularLightBuffers;  // 28
    int32_t specularLightCount;           // 32
    Vector3Value* ambientBuffer;          // 64
    Vector3Value* diffuseColorBuffer;     // 100
    Vector3Value* facingColorBuffer;      // 104
    Vector3Value* transparencyBuffer;     // 108
    Vector3Value* reflectionColorBuffer;  // 112
    Vector3Value* environmentColorBuffer; // 116
    Vector3Value* specularColorBuffer;    // 120
    float* specularSizeBuffer;            // 132
    float* tintBuffer;                    // 136
};

// The per-sample record the renderer hands to a shader's sampling slots.
struct HostSample {
    Vector3Value ambientColor;         // 8
    union {
        float time;               // 20: the sample's time, as the stand-in host fills it
        uint32_t channelContext;  // the same word handed on to the channel sampling
    };
    Vector3Value color;                // 24, out
    Vector3Value transparency;         // 36, out: 0 opaque to 1 clear
    Vector3Value reflection;           // 48, out: strength of the reflection the host traces
    float alpha;                       // 60, out
    HostRay* transmissionRay;          // 64: continues through the surface; the shader may bend it
    HostRay* reflectionRay;            // 68: the mirror ray
    Vector3Value position;             // 72: hit point, world space
    Vector3Value normal;               // 84: shading normal
    const HostRay* viewRay;            // 96: the ray that hit; null for a sample without a hit
    Vector3Value geometricNormal;      // 100
    Vector3Value orientation;          // 112: the geometric normal turned to the viewer
    Vector3Value surfaceCoordinates;   // 136: u, v, w
    Vector3Value footprintDelta;       // 148: extent of the footprint in object space
    int32_t traceOption;               // 164
    const HostTextureSpace* objectTransforms;  // 168: object-to-world, then world-to-object; may be null
    float normalSide;                  // 172: negative when the sample is seen from behind
    Vector3Value tangentU;             // 176
    Vector3Value tangentV;             // 188
    int32_t traceDepth;                // 200: from 10000 up the sample starts no traces
    int32_t reflectionWanted;          // 208
    const void* lightingData;          // 216: non-null when the host wants light from the callbacks
    Vector3Value auxiliaryPoints[3];   // 224: where the auxiliary rays meet the surface's plane
    Vector3Value auxiliaryNormals[3];  // 260
    int32_t sampleFlags;               // 296
    const HostShadedObject* shadedObject;  // 304
    HostPassBuffers* passBuffers;      // 316: may be null
    Vector3Value referencePosition;    // 320: hit point in the object's reference state
    Vector3Value footprintOffsets;     // 332
    int32_t projectionWord;            // handed unchanged to the host's point projection
    void* projectionRecord;            // likewise
};

// The record a channel lookup (channel slot 24) is handed with its sample: what a channel holding a
// shader passes on to it. It begins with the sample's sampling vector, so a channel that reads the
// vector alone reads the same.
struct ChannelSampleRecord {
    Vector3Value samplingVector;  // 0: the sample's `orientation`
    Vector3Value zeros;           // 12
    uint32_t context;             // 24: the sample's `channelContext`
    int32_t zero;                 // 28
    const HostSample* sample;     // 32
};

// Bit of `sampleFlags`: start no trace and set up no refraction.
inline constexpr int32_t kSampleNoTrace = 0x400;
// Trace depths from here up start no traces.
inline constexpr int32_t kTraceDepthNoTrace = 10000;

// A light reaching a sample, as a lighting-model callback sees it.
struct HostLightEntry {
    HostLight* light;       // 0
    Vector3Value color;     // 4: the light's colour at the sample, unshadowed
    Vector3Value toLight;   // 16: unit direction to the light; (0, 0, 0) when it does not reach the sample
    float diffuseResult;    // 28, out
    float specularResult;   // 32, in and out
};

struct HostLightList {
    HostLightEntry** entries;  // 0
    int32_t count;             // 4
    Vector3Value diffuseSum;   // 32, out
    Vector3Value specularSum;  // 44, out
};

// Called once per illumination with the lights reaching the sample; writes the entries' results.
using LightModelCallback = void (*)(HostSample* sample, HostLightList* lights, void* userData);

// The render's context, as the render slots read it.
struct HostRenderContext {
    int32_t filterPixels;  // 220: pixels a noise filter spans
    float filterScale;     // 368: scale of a pixel for noise filtering
};

// The kinds of shading slot 88's answer.
enum HostRenderDescriptionKind : int32_t {
    kRenderOutput = 0,  // a HostRenderDescription
    kRenderCamera = 2,  // the camera's Matrix3x4: placement of the camera, which looks along its -z axis
};

// The render's description record (shading slot 88, kind 0).
struct HostRenderDescription {
    int32_t outputWidth;      // 0: pixels
    int32_t outputHeight;     // 4
    int32_t traceDepthLimit;  // 64
};

// What a shader's InitRender receives.
struct HostRenderInfo {
    HostRenderContext* context;  // 28: null when no render runs
};

}  // namespace halvex::v7
