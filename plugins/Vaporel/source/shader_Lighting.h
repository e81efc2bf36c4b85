#pragma once
// The lighting models of the shaders with an Oren-Nayar diffuse layer and three specular lobes: the
// diffuse illumination of a sample, and the callbacks that the host calls once per illumination with
// the lights reaching the sample. They are templates over the shader's per-thread record, whose
// `settings` names the record being rendered; fields of one name mean the same in every shader. The
// callbacks get the instance block as user data and find the calling thread's record in it.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "_api_v7/hvx_tables.h"
#include "halvex/v7/sample.h"
#include "shader_Protocol.h"
#include "shader_Shading.h"
#include "shader_Triple.h"

namespace vaporel {

namespace lighting {

// The light's no-diffuse and no-specular flags, as its light set adjusts them for the shaded object.
void LightFlags(const v7::HostLight& light, const v7::HostSample& sample, int32_t& noDiffuse, int32_t& noSpecular);
// Lights of types 7 and 8 are prepared by the host's per-light illumination first.
void PrepareLight(v7::HostLightEntry& entry, float exponent, const Vector& direction, const v7::HostSample& sample);
// The sample's normal, turned when the sample is seen from behind.
Triple SideNormal(const v7::HostSample& sample);
// The host's fractal noises of the tangent frames.
float PointNoise(const Triple& p);
float TimeNoise(const Triple& p, double t);
// The local frame on a normal: the normal as second axis, the foot point as offset.
Matrix3x4 LocalFrame(const Triple& normal, const Triple& foot);
// The direction mapped by the matrix's axes, normalised; and the point mapped by the whole matrix.
Triple Mapped(const Triple& direction, const Matrix3x4& m);
Triple PointIn(const Triple& point, const Matrix3x4& m);

// What the specular callbacks read of one lobe.
struct Lobe {
    int32_t active;
    float exponent, balance, balanceHalf, balanceRest, falloff, strengthA, strengthB, sizeCurve;
    int32_t modulationSwitch;
    Vector colorScaled;
};

template <typename S>
std::array<Lobe, 3> LobesOf(const S& s) {
    return {{{s.specular1Active, s.specular1Exponent, s.specular1Balance, s.specular1BalanceHalf,
              s.specular1BalanceRest, s.specular1Falloff, s.specular1StrengthA, s.specular1StrengthB,
              s.specular1SizeCurve, s.modulationSwitch1, s.specular1ColorScaled},
             {s.specular2Active, s.specular2Exponent, s.specular2Balance, s.specular2BalanceHalf,
              s.specular2BalanceRest, s.specular2Falloff, s.specular2StrengthA, s.specular2StrengthB,
              s.specular2SizeCurve, s.modulationSwitch2, s.specular2ColorScaled},
             {s.specular3Active, s.specular3Exponent, s.specular3Balance, s.specular3BalanceHalf,
              s.specular3BalanceRest, s.specular3Falloff, s.specular3StrengthA, s.specular3StrengthB,
              s.specular3SizeCurve, s.modulationSwitch3, s.specular3ColorScaled}}};
}

inline double Balanced(const Lobe& lobe, double p) {
    return lobe.balance != 0.0f ? Remap(p, lobe.balanceHalf, lobe.balanceRest) : p;
}

// The thread's record when the callback may run: a sample wanting light, and settings in the record.
template <typename Thread>
Thread* CallbackThread(v7::HostSample* sample, void* userData) {
    if (!sample || !sample->lightingData || !userData) return nullptr;
    Thread* thread = ThreadRecordOf<Thread>(*static_cast<ShaderInstanceData*>(userData), sample);
    return thread && thread->settings ? thread : nullptr;
}

// The per-light loop both specular models share: `lobeValues` fills p_1 to p_3 of a light that lies
// in front of the surface; the sums go to the light list and the thread record.
template <typename Thread, typename S, typename LobeValues>
void SumSpecular(Thread& thread, const S& s, v7::HostSample& sample, v7::HostLightList& lights,
                 float prepareExponent, const Vector& prepareDirection, const Triple& normal, LobeValues lobeValues) {
    const std::array<Lobe, 3> lobes = LobesOf(s);
    Triple lobeSums[3];
    Triple listSum;
    for (int32_t i = 0; i < lights.count; ++i) {
        v7::HostLightEntry& entry = *lights.entries[i];
        if (IsZeroVector(entry.toLight)) continue;
        entry.specularResult = 0.0f;
        int32_t noDiffuse = 0, noSpecular = 0;
        LightFlags(*entry.light, sample, noDiffuse, noSpecular);
        if (noSpecular) continue;
        PrepareLight(entry, prepareExponent, prepareDirection, sample);
        double p[3] = {0.0, 0.0, 0.0};
        const Triple toLight = entry.toLight;
        const double nl = Dot(normal, toLight);
        if (nl > 0.0 && lobeValues(toLight, nl, lobes, p)) {
            entry.specularResult = static_cast<float>(p[0] + p[1] + p[2]);
        }
        const Triple color = entry.color;
        listSum += color * entry.specularResult;
        for (int k = 0; k < 3; ++k) lobeSums[k] += color * p[k];
    }
    lights.specularSum = listSum.ToVector();
    Triple sum = thread.specularSum, weighted;
    for (int k = 0; k < 3; ++k) {
        if (!lobes[k].active) continue;
        sum += lobeSums[k];
        const double m = EdgeMix(lobes[k].falloff, thread.facingRatio);
        const double strength = lobes[k].strengthA + (double{lobes[k].strengthB} - lobes[k].strengthA) * m;
        weighted += Triple(lobes[k].colorScaled) * strength * lobeSums[k];
    }
    thread.specularSum = sum.ToVector();
    thread.specularColor = weighted.ToVector();
}

}  // namespace lighting

// The Oren-Nayar term of one light at a cosine of `cosine` between the normal and the light.
template <typename S>
float OrenNayarTerm(const S& s, const v7::HostLight& light, const Vector& normal, const Vector& toLight, double cosine,
                    const Vector& viewAcross, double viewAngle) {
    constexpr double kPi = std::numbers::pi;
    const double lo = s.diffuseBalanceHalf, hi = s.diffuseBalanceRest;
    if (light.noDiffuse || (cosine <= 0.0 && lo == 0.0)) return 0.0f;
    const double e = light.contrast;
    const double x = e == 0.0 ? cosine : std::pow(std::abs(cosine), std::exp(-e));
    const double f = hi == lo ? (x >= hi ? 1.0 : 0.0) : Clamp01((x - lo) / (hi - lo));
    const Triple lightAcross = Normalized(Triple(toLight) - Triple(normal) * f);
    const double cp = Dot(viewAcross, lightAcross);
    const double ti = AngleOf(f);
    const double a = std::max(ti, viewAngle), b = std::min(ti, viewAngle);
    const double s2 = s.diffuseRoughnessSquared;
    const double c2 = cp < 0.0 ? (std::sin(a) - std::pow(2.0 * b / kPi, 3.0)) * s.diffuseOrenNayarB
                               : std::sin(a) * s.diffuseOrenNayarB;
    const double c3 = 0.125 * s2 / (s2 + 0.09) * std::pow(4.0 * a * b / (kPi * kPi), 2.0);
    const double l1 =
        (s.diffuseOrenNayarA + cp * c2 * std::tan(b) + (1.0 - std::abs(cp)) * c3 * std::tan((a + b) * 0.5)) * f;
    const double l2 = (1.0 - 4.0 * b * b * cp / (kPi * kPi)) * f * 0.17 * s2 / (s2 + 0.13);
    return static_cast<float>(l1 + l2);
}

// The diffuse callback: every light's Oren-Nayar term at the thread's shading normal.
template <typename Thread>
void OrenNayarLightModel(v7::HostSample* sample, v7::HostLightList* lights, void* block) {
    Thread* thread = lighting::CallbackThread<Thread>(sample, block);
    if (!thread || !lights || !sample->viewRay) return;
    const auto& s = *thread->settings;
    const Triple n = thread->shadingNormal, v = thread->toViewer;
    const double c = Dot(n, v);
    const Vector viewAcross = Normalized(v - n * c).ToVector();
    const double viewAngle = AngleOf(c);
    Triple sum;
    for (int32_t i = 0; i < lights->count; ++i) {
        v7::HostLightEntry& entry = *lights->entries[i];
        if (IsZeroVector(entry.toLight)) continue;
        entry.diffuseResult = 0.0f;
        if (entry.light->ambientOnly) {
            entry.diffuseResult = 1.0f;
            continue;
        }
        int32_t noDiffuse = 0, noSpecular = 0;
        lighting::LightFlags(*entry.light, *sample, noDiffuse, noSpecular);
        if (noDiffuse) continue;
        lighting::PrepareLight(entry, s.specular1Exponent, thread->toViewer, *sample);
        entry.diffuseResult = OrenNayarTerm(s, *entry.light, thread->shadingNormal, entry.toLight,
                                            Dot(n, entry.toLight), viewAcross, viewAngle);
        sum += Triple(entry.color) * entry.diffuseResult;
    }
    lights->diffuseSum = sum.ToVector();
}

// The diffuse illumination of the sample: the Oren-Nayar callback when `diffuseOption` is 1
// (negative channels raised to 0), else the host's default illumination as it comes. (0, 0, 0)
// without a sample or view ray.
template <typename Thread, typename S>
void IlluminateSample(Vector& out, v7::HostSample* sample, ShaderInstanceData* block, const S& settings) {
    out = {};
    if (!sample || !sample->viewRay) return;
    Vector scratch{};
    if (settings.diffuseOption == 1) {
        hvx7::HostSlot<v7::shading::IlluminateWithModel>()(sample, &out, &scratch, &OrenNayarLightModel<Thread>, block);
        out = PerComponent(out, [](double v) { return std::max(v, 0.0); }).ToVector();
    } else {
        hvx7::HostSlot<v7::shading::DefaultIllumination>()(sample, &out, &scratch, 1.0f);
    }
}

// The Phong-like specular callback: each lobe from the reflected light direction.
template <typename Thread>
void SpecularLightModel(v7::HostSample* sample, v7::HostLightList* lights, void* block) {
    Thread* thread = lighting::CallbackThread<Thread>(sample, block);
    if (!thread || !lights || !sample->viewRay) return;
    const Triple normal = lighting::SideNormal(*sample);
    const Triple toEye = -Triple(thread->toViewer);
    const Vector prepareDirection = toEye.ToVector();
    lighting::SumSpecular(*thread, *thread->settings, *sample, *lights, thread->settings->specular1Exponent,
                          prepareDirection, normal,
                          [&](const Triple& toLight, double nl, const std::array<lighting::Lobe, 3>& lobes,
                              double (&p)[3]) {
                              const double r = Dot(toLight - normal * (2.0 * nl), toEye);
                              if (!(r > 0.0)) return false;
                              for (int k = 0; k < 3; ++k) {
                                  if (lobes[k].active) {
                                      p[k] = lighting::Balanced(lobes[k], std::pow(r, double{lobes[k].exponent}));
                                  }
                              }
                              return true;
                          });
}

// Writes the thread's tangent and the roughness variation of the modulation mode.
template <typename Thread, typename S>
void AnisotropicTangentFrame(Thread& thread, const S& s, const v7::HostSample& sample, Vector& tangent, int32_t mode,
                             float scale, double& variation);

// The anisotropic specular callback: Ward-like lobes stretched along the modulation's tangent.
template <typename Thread>
void AnisotropicLightModel(v7::HostSample* sample, v7::HostLightList* lights, void* block) {
    using lighting::Lobe;
    Thread* thread = lighting::CallbackThread<Thread>(sample, block);
    if (!thread || !lights || !sample->viewRay) return;
    const auto& s = *thread->settings;
    const Triple normal = lighting::SideNormal(*sample);
    const double* direction = sample->viewRay->direction;
    const Triple view = TowardViewer(*sample->viewRay);
    const double nv = std::clamp(Dot(normal, view), 0.0001, 1.0);

    Vector tangent{};
    double w = 0.0;
    AnisotropicTangentFrame(*thread, s, *sample, tangent, s.modulationMode, s.modulationParam1, w);
    thread->tangent = tangent;
    const Triple t = tangent, bitangent = Cross(normal, t);
    if (s.modulationParam4 > 0.0f && sample->objectTransforms) {
        const Matrix3x4& m = sample->objectTransforms->worldToObject;
        const Triple q = sample->footprintDelta;
        const double g = (std::abs(m.xAxis.x * q.x + m.yAxis.x * q.y + m.zAxis.x * q.z) +
                          std::abs(m.xAxis.y * q.x + m.yAxis.y * q.y + m.zAxis.y * q.z) +
                          std::abs(m.xAxis.z * q.x + m.yAxis.z * q.y + m.zAxis.z * q.z)) *
                         s.modulationScale1 * 5000.0 * s.modulationParam4;
        w = g > 0.0 ? w * Clamp01(0.5 / g) : 0.0;
    }
    double ax = s.anisotropyRoughnessU, ay = s.anisotropyRoughnessV;
    if (s.modulationMode == 4) {
        const double k = Clamp01(0.5 / (double{thread->footprint} * 25.0 * s.modulationParam1));
        ax = 1.0 + (ax - 1.0) * k;
        ay = 1.0 + (ay - 1.0) * k;
    }
    const double axVaried = ax + w < 0.0 ? 0.00001 : ax + w;
    const double ayVaried = ay + w < 0.0 ? 0.00001 : ay + w;
    const std::array<Lobe, 3> lobes = lighting::LobesOf(s);
    Triple tangents[3], bitangents[3];
    for (int k = 0; k < 3; ++k) {
        const double z = lobes[k].sizeCurve;
        const double du = z * (lobes[k].modulationSwitch ? axVaried : ax);
        const double dv = z * (lobes[k].modulationSwitch ? ayVaried : ay);
        tangents[k] = du != 0.0 ? t * (1.0 / du) : Triple();
        bitangents[k] = dv != 0.0 ? bitangent * (1.0 / dv) : Triple();
    }
    const Vector prepareDirection = Triple(direction[0], direction[1], direction[2]).ToVector();
    lighting::SumSpecular(*thread, s, *sample, *lights, 5.0f, prepareDirection, normal,
                          [&](const Triple& toLight, double nl, const std::array<Lobe, 3>& lobeList, double (&p)[3]) {
                              const Triple h = Normalized(toLight + view);
                              const double h1 = Dot(normal, h) + 1.0;
                              const double den = std::max(std::sqrt(nv * nl), 0.1);
                              for (int k = 0; k < 3; ++k) {
                                  if (!lobeList[k].active || lobeList[k].sizeCurve == 0.0f) continue;
                                  const double ht = Dot(h, tangents[k]), hb = Dot(h, bitangents[k]);
                                  p[k] = lighting::Balanced(lobeList[k],
                                                            std::exp(-2.0 * (ht * ht + hb * hb) / h1) / den * nl);
                              }
                              return true;
                          });
}

// The specular step of a surface evaluation: the thread record set up for the callbacks (facing ratio,
// tangent (0, 1, 0), cleared sums, direction toward the viewer, the record), then the host's
// illumination with `diffuse` as first colour and the anisotropic callback when the modulation is on
// with both roughnesses, else the standard one. Answers the shadowed specular light.
template <typename Thread, typename S>
Vector IlluminateSpecular(Thread& thread, const S& s, v7::HostSample* sample, ShaderInstanceData* block,
                          const Triple& view, double facingRatio, const Triple& diffuse) {
    thread.facingRatio = static_cast<float>(facingRatio);
    thread.tangent = {0.0f, 1.0f, 0.0f};
    thread.specularColor = thread.specularSum = {};
    thread.toViewer = view.ToVector();
    thread.settings = &s;
    const bool anisotropic = s.modulationActive && s.anisotropyRoughnessU != 0.0f && s.anisotropyRoughnessV != 0.0f;
    Vector first = diffuse.ToVector(), shadowed{};
    hvx7::HostSlot<v7::shading::IlluminateWithModel>()(
        sample, &first, &shadowed, anisotropic ? &AnisotropicLightModel<Thread> : &SpecularLightModel<Thread>, block);
    return shadowed;
}

// The direction (in the pattern's plane) and variation of the ring pattern at (a, b), c the third
// coordinate of the noise.
void RingPattern(double (&direction)[2], double& variation, double a, double b, double c, double scale1,
                 double scale2);

template <typename Thread, typename S>
void AnisotropicTangentFrame(Thread& thread, const S& s, const v7::HostSample& sample, Vector& tangent, int32_t mode,
                             float scale, double& variation) {
    using namespace lighting;
    const Matrix3x4 identity = Matrix3x4Identity();
    const Matrix3x4& toWorld = sample.objectTransforms ? sample.objectTransforms->objectToWorld : identity;
    const Matrix3x4& toObject = sample.objectTransforms ? sample.objectTransforms->worldToObject : identity;
    const Triple u = sample.surfaceCoordinates;
    const Triple localNormal = Mapped(thread.shadingNormal, toObject);
    const double scale1 = s.modulationScale1, scale2 = s.modulationScale2;
    const bool uRougher = s.anisotropyRoughnessU > s.anisotropyRoughnessV;
    Triple result(0.0, 1.0, 0.0);
    double w = 0.0;
    // A ring pattern's direction (x, y) lies in the frame's first and third axes.
    const auto ringTangent = [&](const Triple& at, const Matrix3x4* frame) {
        double ring[2] = {0.0, 0.0};
        RingPattern(ring, w, at.x, at.z, at.y, 0.5 * scale1, 0.5 * scale2);
        Triple direction(ring[0], 0.0, ring[1]);
        if (frame) direction = PointIn(direction, *frame) - Triple(frame->offset);
        return Mapped(direction, toWorld);
    };
    switch (mode) {
        case 0: {
            result = Normalized(toWorld.yAxis);
            const double a = uRougher ? u.x : u.y, b = uRougher ? u.y : u.x;
            w = PointNoise(Triple(a * scale2 * 0.001 * scale1 * 500.0, b * scale1 * 500.0, 0.0));
            break;
        }
        case 1: {
            const Matrix3x4 frame = LocalFrame(localNormal, localNormal * Dot(u, localNormal));
            result = Mapped(frame.xAxis, toWorld);
            Triple coordinates = PointIn(u, Matrix3x4Inverse(frame)) * (100.0 * scale1);
            if (s.anisotropyRoughnessV < s.anisotropyRoughnessU) coordinates.z *= 0.05 * scale2;
            else coordinates.x *= 0.05 * scale2;
            w = PointNoise(coordinates);
            break;
        }
        case 2: {
            const Triple p = Normalized(u);
            const Triple t1 = Normalized(Cross(Triple(0.0, 1.0, 0.0), p));
            result = Mapped(Normalized(Cross(localNormal, t1)), toWorld);
            w = TimeNoise(u * (scale1 * scale2 * 5.0), Length(u) * scale1 * 50.0);
            break;
        }
        case 3: {
            const Triple across = u - localNormal * Dot(u, localNormal);
            result = Mapped(Normalized(across), toWorld);
            w = TimeNoise(u * (scale2 * scale1 * 100.0 * 0.01), Length(across) * scale1 * 100.0);
            break;
        }
        case 4: {
            const Triple p = PointIn(Triple(sample.position) * (1.0 / scale), toObject);
            const Matrix3x4 frame = LocalFrame(localNormal, localNormal * Dot(p, localNormal));
            result = ringTangent(PointIn(p, Matrix3x4Inverse(frame)), &frame);
            break;
        }
        case 5: {
            const Triple flat(u.x, u.y, 0.0);
            result = Mapped(flat, toWorld);
            w = TimeNoise(flat * (scale2 * scale1 * 100.0 * 0.01), std::sqrt(u.x * u.x + u.y * u.y) * scale1 * 100.0);
            break;
        }
        case 6:
            result = ringTangent(PointIn(Triple(sample.position) * (1.0 / scale), toObject), nullptr);
            break;
        default:
            break;
    }
    tangent = result.ToVector();
    variation = s.modulationValid ? w * s.modulationAmount : 0.0;
}

}  // namespace vaporel
