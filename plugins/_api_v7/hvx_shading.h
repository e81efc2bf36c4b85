#pragma once
// The small wrappers around the host's shading services that the lighting models share. They keep no
// state and run on the render threads concurrently.

#include <cstdint>

#include "_api_v7/hvx_tables.h"

namespace hvx7 {

// The host's illumination of one light at the point; writes the first component of each of the
// host's two answers and answers the first.
float ShadingIlluminate(v7::HostLight* light, float exponent, const float* direction, float facing, const float* point,
                        const float* normal, float* outFirst, float* outSecond);
// The flag byte of the object in the light's list: bit 0 sets *first, bit 1 sets *second (outputs
// are only ever set). Answers the byte, or -1 when the index is outside the list.
int32_t LightModelFlags(const v7::HostFlagList& list, int32_t objectIndex, int32_t* first, int32_t* second);
void ShadingRecordInit(v7::ShadingRecord& record);
// The render's description (shading slot 88): its output and its camera; null outside a render.
const v7::HostRenderDescription* RenderOutput(const v7::HostRenderContext* context);
const Matrix3x4* RenderCamera(const v7::HostRenderContext* context);
// A new mapping record of the host.
v7::HostTextureSpace* ShadingSlot196(void* object);
// Releases the mapping record the variable holds, if any, and clears the variable.
void ShadingRelease200(v7::HostTextureSpace** variable);
// Hands a filled mapping record to the host.
void ShadingSlot204(v7::HostTextureSpace* record);
// The point's coordinates through the mapping record (the sample's word and sub-record handed on).
Vector ShadingProjectPoint(const v7::HostSample* sample, const v7::HostTextureSpace* record, const Vector& point);
// The placement of the host object a sample lies on.
Matrix3x4 ObjectMatrix(const void* object);

// The host's noise services; equal arguments give equal answers on every thread.
// Smooth noise of a point in [0, 1].
float HostBasicNoise(float x, float y, float z);
// Signed noise in [-1, 1].
float HostSignedNoise(float x, float y, float z, float time);
// A second noise of a point in [0, 1].
float HostPointNoise(float x, float y, float z);
// Noise in [0, 1] with mean 0.5.
float HostNoise(float x, float y, float z, float time);
// Signed sums of noise octaves; a non-zero mode sums their magnitudes.
float HostFractal3D(float x, float y, float z, float octaves, int32_t mode);
float HostFractal(float x, float y, float z, float time, float octaves, int32_t mode);
// Octaves weighted by powers of the gain, in [0, 1] with mean 0.5.
float HostFractalGain(float x, float y, float z, float time, float octaves, float gain);
// Prepares the plug-in's 88-byte block for the object services below.
void HostNoiseObjectSetup(void* object, int32_t kind, float lacunarity, float exponent);
float HostObjectFractal2D(const void* object, float x, float y, float time, float octaves);
float HostObjectFractal(const void* object, float x, float y, float z, float time, float octaves);
float HostObjectFractalEx(const void* object, float x, float y, float z, float octaves, float offset, float gain);

}  // namespace hvx7
