/*
 * Forwards shading requests to the host and turns results it writes through pointers into return
 * values. A mapping record is created by ShadingSlot196, handed over by ShadingSlot204 once
 * filled, used by ShadingProjectPoint and given up through ShadingRelease200. The plain noise
 * functions need no preparation, while the object variants work on a block that
 * HostNoiseObjectSetup has set up.
 */
#include "_api_v7/hvx_shading.h"

namespace hvx7 {
namespace {
namespace slot = v7::shading;
}  // namespace

float ShadingIlluminate(v7::HostLight* light, float exponent, const float* direction, float facing, const float* point,
                        const float* normal, float* outFirst, float* outSecond) {
    // The host is given room for three floats per answer, though only the first of each is passed
    // on. Zeroing them means an answer the host leaves unwritten reads as 0. The scratch values
    // are dropped.
    float scratch[3] = {}, first[3] = {}, second[3] = {};
    HostSlot<slot::Illuminate>()(nullptr, light, scratch, exponent, direction, facing, point, normal, first, second);
    *outFirst = first[0];
    *outSecond = second[0];
    return first[0];
}

int32_t LightModelFlags(const v7::HostFlagList& list, int32_t objectIndex, int32_t* first, int32_t* second) {
    // With a count of 4, indices 0 to 3 are valid and 4 answers -1. The outputs are untouched in
    // that case.
    if (objectIndex < 0 || objectIndex >= list.count || !list.bytes) return -1;
    const uint8_t flags = list.bytes[objectIndex];
    // A byte of 3 sets both outputs and 0 sets neither. Since nothing is ever cleared here, the
    // caller must initialise both, and can gather flags over several calls.
    if (flags & 1) *first = 1;
    if (flags & 2) *second = 1;
    return flags;
}

// The last field starts at -1, so filling the record with zeros is not a substitute for this call.
void ShadingRecordInit(v7::ShadingRecord& record) { record = {nullptr, 0, -1}; }

const v7::HostRenderDescription* RenderOutput(const v7::HostRenderContext* context) {
    // One slot serves several kinds of data and answers an untyped pointer. The selector decides
    // what it points to, so selector and cast must be changed together, here and in RenderCamera.
    const void* output = HostSlot<slot::RenderDescription>()(context, v7::kRenderOutput);
    return static_cast<const v7::HostRenderDescription*>(output);
}

const Matrix3x4* RenderCamera(const v7::HostRenderContext* context) {
    return static_cast<const Matrix3x4*>(HostSlot<slot::RenderDescription>()(context, v7::kRenderCamera));
}

v7::HostTextureSpace* ShadingSlot196(void* object) { return HostSlot<slot::NewTextureSpace>()(object); }

void ShadingRelease200(v7::HostTextureSpace** variable) {
    // The address of the variable must be valid, but it may hold null; clearing it keeps a
    // repeated release from freeing twice.
    if (*variable) HostSlot<slot::FreeTextureSpace>()(*variable);
    *variable = nullptr;
}

void ShadingSlot204(v7::HostTextureSpace* record) { HostSlot<slot::PrepareTextureSpace>()(record); }

Vector ShadingProjectPoint(const v7::HostSample* sample, const v7::HostTextureSpace* record, const Vector& point) {
    Vector result{};
    // The sample is read here before the host is called, so it must not be null.
    HostSlot<slot::ProjectPoint>()(sample, record, sample->projectionWord, &point, sample->projectionRecord, &result);
    return result;
}

Matrix3x4 ObjectMatrix(const void* object) {
    Matrix3x4 result{};
    HostSlot<v7::object::ObjectMatrix>()(&result, object);
    return result;
}

float HostBasicNoise(float x, float y, float z) { return HostSlot<slot::BasicNoise>()(x, y, z); }

float HostSignedNoise(float x, float y, float z, float time) { return HostSlot<slot::SignedNoise>()(x, y, z, time); }

float HostPointNoise(float x, float y, float z) { return HostSlot<slot::PointNoise>()(x, y, z); }

float HostNoise(float x, float y, float z, float time) { return HostSlot<slot::Noise>()(x, y, z, time); }

// The octave count is a float and reaches the host unrounded, so fractional counts are passed on
// as they are.
float HostFractal3D(float x, float y, float z, float octaves, int32_t mode) {
    return HostSlot<slot::Fractal3D>()(x, y, z, octaves, mode);
}

float HostFractal(float x, float y, float z, float time, float octaves, int32_t mode) {
    return HostSlot<slot::Fractal>()(x, y, z, time, octaves, mode);
}

float HostFractalGain(float x, float y, float z, float time, float octaves, float gain) {
    return HostSlot<slot::FractalGain>()(x, y, z, time, octaves, gain);
}

// Must run before the object functions below. They take the block as const, so among these
// wrappers this is the one that hands it over for writing.
void HostNoiseObjectSetup(void* object, int32_t kind, float lacunarity, float exponent) {
    HostSlot<slot::NoiseObjectSetup>()(object, kind, lacunarity, exponent);
}

float HostObjectFractal2D(const void* object, float x, float y, float time, float octaves) {
    return HostSlot<slot::ObjectFractal2D>()(object, x, y, time, octaves);
}

float HostObjectFractal(const void* object, float x, float y, float z, float time, float octaves) {
    return HostSlot<slot::ObjectFractal>()(object, x, y, z, time, octaves);
}

// Unlike HostObjectFractal this takes no time. As the values are all floats, arguments in that
// function's order would still compile, with the time landing in the place of the octaves.
float HostObjectFractalEx(const void* object, float x, float y, float z, float octaves, float offset, float gain) {
    return HostSlot<slot::ObjectFractalEx>()(object, x, y, z, octaves, offset, gain);
}

}  // namespace hvx7
