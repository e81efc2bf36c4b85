// Shading family of the version-7 edition, as far as the shader set's wrappers reach it. Every
// service is a pure function of its arguments or touches only the record it is given, so render
// threads call them concurrently.
#include <algorithm>
#include <cmath>

#include "host_v7.h"
#include "host_v7_noise.h"
#include "scene_math.h"

namespace halvex::v7 {
namespace {

struct TextureSpaceObject : HostTextureSpace {
    static constexpr ObjectKind kKind = ObjectKind::kTextureSpace;
};

constexpr Matrix3x4 kIdentity{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

thread_local int32_t t_renderThreadIndex = 0;

int32_t ThreadIndex(const HostSample*) { return t_renderThreadIndex; }

// Illumination of one light: the first answer is the cosine between the normal (turned towards the
// viewer when the sample is seen from behind) and the reversed direction, at least 0; the second is
// that cosine raised to the exponent. Both fill all three components of their triple.
void Illuminate(void*, HostLight*, float*, float exponent, const float* direction, float facing, const float*,
                const float* normal, float* first, float* second) {
    const double side = facing < 0.0f ? -1.0 : 1.0;
    const double cosine = std::max(0.0, -side * (double{normal[0]} * direction[0] + double{normal[1]} * direction[1] +
                                                 double{normal[2]} * direction[2]));
    const auto highlight = static_cast<float>(exponent > 0.0f ? std::pow(cosine, double{exponent}) : 1.0);
    std::fill_n(first, 3, static_cast<float>(cosine));
    std::fill_n(second, 3, highlight);
}

// A mapping record starts as the identity placement with one tile.
HostTextureSpace* NewTextureSpace(void*) {
    TextureSpaceObject* space = Edition7().Make<TextureSpaceObject>();
    if (!space) return nullptr;
    space->objectToWorld = kIdentity;
    space->worldToObject = kIdentity;
    space->tilesU = space->tilesV = 1.0f;
    return space;
}

void FreeTextureSpace(HostTextureSpace* space) { Edition7().Destroy(static_cast<TextureSpaceObject*>(space)); }

// The stand-in renderer reads mapping records as they are filled; it only checks the record is one of its own.
void PrepareTextureSpace(HostTextureSpace* space) { Edition7().IsLive(space, ObjectKind::kTextureSpace); }

// The point in the record's local space, its first two coordinates tiled and offset; the
// projection byte is not looked at (the stand-in knows one flat projection).
void ProjectPoint(const HostSample*, const HostTextureSpace* space, int32_t, const Vector3Value* point, void*,
                  Vector3Value* result) {
    if (!point || !result) return;
    const Vector3Value local = TransformPoint(space ? space->worldToObject : kIdentity, *point);
    const float tilesU = space ? space->tilesU : 1.0f, tilesV = space ? space->tilesV : 1.0f;
    const float offsetU = space ? space->offsetU : 0.0f, offsetV = space ? space->offsetV : 0.0f;
    *result = {local.x * tilesU + offsetU, local.y * tilesV + offsetV, local.z};
}

// Noise services: gradient noise and its fractal sums (host_v7_noise.h). The unsigned services map
// the signed noise to [0, 1]; independent fields keep the basic, point and signed noise apart.
float BasicNoise(float x, float y, float z) { return static_cast<float>(0.5 + 0.5 * noise::Signed3(x, y, z, 0)); }
float SignedNoise(float x, float y, float z, float time) {
    return static_cast<float>(noise::Signed4(x, y, z, time, 1));
}
float PointNoise(float x, float y, float z) { return static_cast<float>(0.5 + 0.5 * noise::Signed3(x, y, z, 2)); }
float Noise(float x, float y, float z, float time) {
    return static_cast<float>(0.5 + 0.5 * noise::Signed4(x, y, z, time, 0));
}
// A non-zero mode sums the octaves' magnitudes.
float Fractal3D(float x, float y, float z, float octaves, int32_t mode) {
    return static_cast<float>(noise::Fractal3(x, y, z, octaves, mode != 0));
}
float Fractal(float x, float y, float z, float time, float octaves, int32_t mode) {
    return static_cast<float>(noise::Fractal4(x, y, z, time, octaves, mode != 0));
}
float FractalGain(float x, float y, float z, float time, float octaves, float gain) {
    return static_cast<float>(noise::FractalGain4(x, y, z, time, octaves, gain));
}

// The plug-in's block becomes a noise object: `kind` octaves at most, each `lacunarity` times the
// frequency of the last and weighted lacunarity^(-exponent k).
void NoiseObjectSetup(void* object, int32_t kind, float lacunarity, float exponent) {
    if (!object) {
        Host::Instance().RecordFault("noise object setup without an object");
        return;
    }
    noise::SetUpNoiseObject(*static_cast<noise::NoiseObject*>(object), kind, lacunarity, exponent);
}
const noise::NoiseObject* AsNoiseObject(const void* object) {
    if (!object) Host::Instance().RecordFault("noise object service without an object");
    return static_cast<const noise::NoiseObject*>(object);
}
float ObjectFractal2D(const void* object, float x, float y, float time, float octaves) {
    const noise::NoiseObject* noiseObject = AsNoiseObject(object);
    return noiseObject ? static_cast<float>(noise::ObjectFractal3(*noiseObject, x, y, time, octaves)) : 0.0f;
}
float ObjectFractal(const void* object, float x, float y, float z, float time, float octaves) {
    const noise::NoiseObject* noiseObject = AsNoiseObject(object);
    return noiseObject ? static_cast<float>(noise::ObjectFractal4(*noiseObject, x, y, z, time, octaves)) : 0.0f;
}
float ObjectFractalEx(const void* object, float x, float y, float z, float octaves, float offset, float gain) {
    const noise::NoiseObject* noiseObject = AsNoiseObject(object);
    return noiseObject ? static_cast<float>(noise::ObjectMultifractal3(*noiseObject, x, y, z, octaves, offset, gain))
                       : 0.0f;
}

// A Catmull-Rom spline through the values at positions k / (count - 1), the end values repeated
// beyond the ends; positions are limited to 0..1, and one not a number counts as 0.
float CurveSpline(float position, const float* values, int32_t count) {
    if (!values || count < 1) {
        Host::Instance().RecordFault("curve spline without values");
        return 0.0f;
    }
    if (count == 1) return values[0];
    const double limited = position > 0.0f ? std::min(double{position}, 1.0) : 0.0;
    const double scaled = limited * (count - 1);
    const int32_t segment = std::min(static_cast<int32_t>(scaled), count - 2);
    const double t = scaled - segment;
    const auto knot = [&](int32_t k) { return double{values[std::clamp(k, 0, count - 1)]}; };
    const double p0 = knot(segment - 1), p1 = knot(segment), p2 = knot(segment + 1), p3 = knot(segment + 2);
    return static_cast<float>(
        p1 + 0.5 * t * ((p2 - p0) + t * ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) + t * (3.0 * (p1 - p2) + p3 - p0))));
}

}  // namespace

void SetRenderThreadIndex(int32_t index) { t_renderThreadIndex = index; }

void InstallShadingFunctions(FamilyTable& table) {
    table.Set<shading::BasicNoise>(&BasicNoise);
    table.Set<shading::SignedNoise>(&SignedNoise);
    table.Set<shading::PointNoise>(&PointNoise);
    table.Set<shading::Noise>(&Noise);
    table.Set<shading::Fractal3D>(&Fractal3D);
    table.Set<shading::Fractal>(&Fractal);
    table.Set<shading::FractalGain>(&FractalGain);
    table.Set<shading::NoiseObjectSetup>(&NoiseObjectSetup);
    table.Set<shading::ObjectFractal2D>(&ObjectFractal2D);
    table.Set<shading::ObjectFractal>(&ObjectFractal);
    table.Set<shading::ObjectFractalEx>(&ObjectFractalEx);
    table.Set<shading::CurveSpline>(&CurveSpline);
    table.Set<shading::ThreadIndex>(&ThreadIndex);
    table.Set<shading::Illuminate>(&Illuminate);
    table.Set<shading::NewTextureSpace>(&NewTextureSpace);
    table.Set<shading::FreeTextureSpace>(&FreeTextureSpace);
    table.Set<shading::PrepareTextureSpace>(&PrepareTextureSpace);
    table.Set<shading::ProjectPoint>(&ProjectPoint);
    InstallRenderServices(table);
}

}  // namespace halvex::v7
