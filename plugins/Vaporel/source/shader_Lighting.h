#pragma once
// The lighting models of the shaders with an Oren-Nayar diffuse layer and three specular layers: the
// diffuse illumination of a sample, and the callbacks that the host calls once per illumination with
// the lights reaching the sample. They are templates over the shader's per-thread record, whose
// `settings` names the record being rendered; both records are reached through their field groups
// (shader_FieldGroups.h). The callbacks get the instance block as user data and find the calling
// thread's record in it.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "_api_v7/hvx_tables.h"
#include "halvex/v7/sample.h"
#include "shader_FieldGroups.h"
#include "shader_Protocol.h"
#include "shader_Shading.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel {

// The settings record a thread record renders.
template <typename Thread>
using RenderedSettings = std::remove_cvref_t<decltype(*std::declval<Thread>().settings)>;

namespace lighting {

// The light's no-diffuse and no-specular flags, as its light set adjusts them for the shaded object.
void LightFlags(const v7::HostLight& light, const v7::HostSample& sample, int32_t& noDiffuse, int32_t& noSpecular);
// Lights of types 7 and 8 are prepared by the host's per-light illumination first, at the normal.
void PrepareLight(v7::HostLightEntry& entry, float exponent, const Vector& direction, const v7::HostSample& sample,
                  const Vector& normal);
// The sample's normal, turned when the sample is seen from behind.
Triple SideNormal(const v7::HostSample& sample);
// The host's fractal noises of the direction patterns.
float PointNoise(const Triple& p);
float TimeNoise(const Triple& p, double t);
// The local frame on a normal: the normal as second axis, the foot point as offset.
Matrix3x4 LocalFrame(const Triple& normal, const Triple& foot);
// The direction mapped by the matrix's axes, normalised; and the point mapped by the whole matrix.
Triple Mapped(const Triple& direction, const Matrix3x4& m);
Triple PointIn(const Triple& point, const Matrix3x4& m);

// What the specular callbacks read of one layer.
struct Lobe {
    int32_t active;
    float exponent, contrast, contrastLow, contrastHigh, edgeFalloff, strength, edgeStrength, sizeCurve;
    int32_t widened;
    Vector colorScaled;
};

template <typename S>
std::array<Lobe, 3> LobesOf(const S& s) {
    std::array<Lobe, 3> lobes{};
    for (std::size_t k = 0; k < lobes.size(); ++k) {
        const SpecularLayer<S>& l = kShadingFields<S>.specular[k];
        lobes[k] = {s.*l.active,       s.*l.exponent,    s.*l.contrast, s.*l.contrastLow,
                    s.*l.contrastHigh, s.*l.edgeFalloff, s.*l.strength, s.*l.edgeStrength,
                    s.*l.sizeCurve,    s.*l.widened,     s.*l.colorScaled};
    }
    return lobes;
}

inline double Contrasted(const Lobe& lobe, double q) {
    return lobe.contrast != 0.0f ? Remap(q, lobe.contrastLow, lobe.contrastHigh) : q;
}

// The thread's record when the callback may run: a sample wanting light with a view ray, and
// settings in the record.
template <typename Thread>
Thread* CallbackThread(v7::HostSample* sample, void* userData) {
    if (!sample || !sample->lightingData || !sample->viewRay || !userData) return nullptr;
    Thread* thread = ThreadRecordOf<Thread>(*static_cast<ShaderInstanceData*>(userData), sample);
    return thread && thread->settings ? thread : nullptr;
}

// The per-light loop both specular models share: `lobeValues` fills q_1 to q_3 of a light that lies
// in front of the surface and answers whether it is lit; a lit light's value is their sum, any other
// keeps what the host wrote. The sums go to the light list and the thread record.
template <typename Thread, typename S, typename LobeValues>
void SumSpecular(Thread& thread, const S& s, v7::HostSample& sample, v7::HostLightList& lights,
                 float prepareExponent, const Vector& prepareDirection, const Vector& prepareNormal,
                 const Triple& normal, LobeValues lobeValues) {
    constexpr const ThreadFields<Thread>& t = kThreadFields<Thread>;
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
        PrepareLight(entry, prepareExponent, prepareDirection, sample, prepareNormal);
        double q[3] = {0.0, 0.0, 0.0};
        const Triple toLight = entry.toLight;
        const double nl = Dot(normal, toLight);
        if (nl > 0.0 && lobeValues(toLight, nl, lobes, q)) {
            entry.specularResult = static_cast<float>(q[0] + q[1] + q[2]);
        }
        const Triple color = entry.color;
        listSum += color * entry.specularResult;
        for (int k = 0; k < 3; ++k) lobeSums[k] += color * q[k];
    }
    lights.specularSum = listSum.ToVector();
    Triple sum = thread.*t.specularLight, weighted;
    for (int k = 0; k < 3; ++k) {
        if (!lobes[k].active) continue;
        sum += lobeSums[k];
        const double m = EdgeMix(lobes[k].edgeFalloff, thread.*t.edgeFactor);
        const double strength = lobes[k].strength + (double{lobes[k].edgeStrength} - lobes[k].strength) * m;
        weighted += Triple(lobes[k].colorScaled) * strength * lobeSums[k];
    }
    thread.*t.specularLight = sum.ToVector();
    thread.*t.specularColor = weighted.ToVector();
}

}  // namespace lighting

// The Oren-Nayar term of one light at a cosine of `cosine` between the normal and the light.
template <typename S>
float OrenNayarTerm(const S& s, const v7::HostLight& light, const Vector& normal, const Vector& toLight, double cosine,
                    const Vector& viewAcross, double viewAngle) {
    constexpr double kPi = std::numbers::pi;
    constexpr const DiffuseLayer<S>& d = kShadingFields<S>.diffuse;
    const double lo = s.*d.contrastLow, hi = s.*d.contrastHigh;
    if (light.noDiffuse || (cosine <= 0.0 && lo == 0.0)) return 0.0f;
    const double e = light.contrast;
    const double x = e == 0.0 ? cosine : std::pow(std::abs(cosine), std::exp(-e));
    const double f = hi == lo ? (x >= hi ? 1.0 : 0.0) : Clamp01((x - lo) / (hi - lo));
    const Triple lightAcross = Normalized(Triple(toLight) - Triple(normal) * f);
    const double cp = Dot(viewAcross, lightAcross);
    const double ti = AngleOf(f);
    const double a = std::max(ti, viewAngle), b = std::min(ti, viewAngle);
    const double s2 = s.*d.roughnessSquared;
    const double orenNayarB = s.*d.orenNayarB;
    const double c2 = cp < 0.0 ? (std::sin(a) - std::pow(2.0 * b / kPi, 3.0)) * orenNayarB : std::sin(a) * orenNayarB;
    const double c3 = 0.125 * s2 / (s2 + 0.09) * std::pow(4.0 * a * b / (kPi * kPi), 2.0);
    const double l1 =
        (s.*d.orenNayarA + cp * c2 * std::tan(b) + (1.0 - std::abs(cp)) * c3 * std::tan((a + b) * 0.5)) * f;
    const double l2 = (1.0 - 4.0 * b * b * cp / (kPi * kPi)) * f * 0.17 * s2 / (s2 + 0.13);
    return static_cast<float>(l1 + l2);
}

// The diffuse callback: every light's Oren-Nayar term at the thread's shading normal, or at the
// sample's normal for the shaders that light that one.
template <typename Thread>
void OrenNayarLightModel(v7::HostSample* sample, v7::HostLightList* lights, void* block) {
    constexpr const ThreadFields<Thread>& t = kThreadFields<Thread>;
    Thread* thread = lighting::CallbackThread<Thread>(sample, block);
    if (!thread || !lights) return;
    const auto& s = *thread->settings;
    const float exponent = s.*kShadingFields<RenderedSettings<Thread>>.specular[0].exponent;
    const Triple n = t.diffuseAtSampleNormal ? Triple(sample->normal) : Triple(thread->*t.normal);
    const Triple v = thread->*t.view;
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
        lighting::PrepareLight(entry, exponent, thread->*t.view, *sample, sample->normal);
        entry.diffuseResult =
            OrenNayarTerm(s, *entry.light, n.ToVector(), entry.toLight, Dot(n, entry.toLight), viewAcross, viewAngle);
        sum += Triple(entry.color) * entry.diffuseResult;
    }
    lights->diffuseSum = sum.ToVector();
}

// The diffuse illumination of the sample: the Oren-Nayar callback when the diffuse model is 1
// (negative and not-a-number channels made 0), else the host's default illumination as it comes.
// (0, 0, 0) without a sample or view ray.
template <typename Thread, typename S>
void IlluminateSample(Vector& out, v7::HostSample* sample, ShaderInstanceData* block, const S& settings) {
    out = {};
    if (!sample || !sample->viewRay) return;
    Vector scratch{};
    if (settings.*kShadingFields<S>.diffuse.model == 1) {
        hvx7::HostSlot<v7::shading::IlluminateWithModel>()(sample, &out, &scratch, &OrenNayarLightModel<Thread>, block);
        out = PerComponent(out, [](double v) { return v >= 0.0 ? v : 0.0; }).ToVector();
    } else {
        hvx7::HostSlot<v7::shading::DefaultIllumination>()(sample, &out, &scratch, 1.0f);
    }
}

// The Phong-like specular callback: each layer from the reflected light direction. A light whose
// mirror direction points away from the viewer is lit with nothing or not lit, as the shader's form says.
template <typename Thread>
void SpecularLightModel(v7::HostSample* sample, v7::HostLightList* lights, void* block) {
    constexpr const ThreadFields<Thread>& t = kThreadFields<Thread>;
    constexpr bool mirrorAwayIsLit = kShadingFields<RenderedSettings<Thread>>.phong.mirrorAwayIsLit;
    Thread* thread = lighting::CallbackThread<Thread>(sample, block);
    if (!thread || !lights) return;
    const auto& s = *thread->settings;
    const Triple normal = lighting::SideNormal(*sample);
    const Triple toEye = -Triple(thread->*t.view);
    const Vector prepareDirection = toEye.ToVector();
    lighting::SumSpecular(
        *thread, s, *sample, *lights, s.*kShadingFields<RenderedSettings<Thread>>.specular[0].exponent,
        prepareDirection, sample->normal, normal,
        [&](const Triple& toLight, double nl, const std::array<lighting::Lobe, 3>& lobes, double (&q)[3]) {
            const double r = Dot(toLight - normal * (2.0 * nl), toEye);
            if (!(r > 0.0)) return mirrorAwayIsLit;
            for (int k = 0; k < 3; ++k) {
                if (lobes[k].active) q[k] = lighting::Contrasted(lobes[k], std::pow(r, double{lobes[k].exponent}));
            }
            return true;
        });
}

// Writes the thread's tangent and the wobble of the anisotropy's direction mode.
template <typename Thread, typename S>
void AnisotropyDirection(const Thread& thread, const S& s, const v7::HostSample& sample, Vector& tangent,
                         double& wobble);

// The texture space of a sample; the identity in place of a missing one.
const v7::HostTextureSpace& TextureSpaceOf(const v7::HostSample& sample);

// The anisotropic specular callback: Ward's lobes stretched along the direction mode's tangent.
template <typename Thread>
void AnisotropicLightModel(v7::HostSample* sample, v7::HostLightList* lights, void* block) {
    using lighting::Lobe;
    using S = RenderedSettings<Thread>;
    constexpr const ThreadFields<Thread>& tf = kThreadFields<Thread>;
    constexpr const Anisotropy<S>& a = kShadingFields<S>.anisotropy;
    constexpr bool unit = a.form.unitVectors;
    Thread* thread = lighting::CallbackThread<Thread>(sample, block);
    if (!thread || !lights) return;
    const S& s = *thread->settings;
    const Triple sideNormal = lighting::SideNormal(*sample);
    const Triple normal = unit ? Normalized(sideNormal) : sideNormal;
    const double* direction = sample->viewRay->direction;
    const Triple incoming(direction[0], direction[1], direction[2]);
    const Triple view = unit ? Normalized(-incoming) : -incoming;
    const double nv = std::clamp(Dot(normal, view), 0.0001, 1.0);

    Vector tangent = thread->*tf.tangent;
    double w = 0.0;
    AnisotropyDirection(*thread, s, *sample, tangent, w);
    thread->*tf.tangent = tangent;
    const Triple t = tangent, bitangent = Cross(normal, unit ? Normalized(t) : t);
    if (s.*a.widening > 0.0f && (sample->objectTransforms || !a.form.fadeNeedsSpace)) {
        Vector footprint{};
        TransformVector(footprint, sample->footprintDelta, TextureSpaceOf(*sample).worldToObject);
        const double spread = (std::abs(double{footprint.x}) + std::abs(double{footprint.y}) +
                               std::abs(double{footprint.z})) *
                              s.*a.wobbleScale * 5000.0 * s.*a.widening;
        w = spread > 0.0 ? w * Clamp01(0.5 / spread) : 0.0;
    }
    double u = s.*a.roughnessU, v = s.*a.roughnessV;
    if (s.*a.mode == 4) {
        const double f = Clamp01(0.5 / (double{thread->*tf.noiseFilter} * 25.0 * s.*a.modeScale));
        u = 1.0 + (u - 1.0) * f;
        v = 1.0 + (v - 1.0) * f;
    }
    const double uWidened = u + w < 0.0 ? 0.00001 : u + w;
    const double vWidened = v + w < 0.0 ? 0.00001 : v + w;
    const std::array<Lobe, 3> lobes = lighting::LobesOf(s);
    Triple along[3], across[3];
    for (int k = 0; k < 3; ++k) {
        const double z = lobes[k].sizeCurve;
        const double du = z * (lobes[k].widened ? uWidened : u);
        const double dv = z * (lobes[k].widened ? vWidened : v);
        along[k] = du != 0.0 ? t * (1.0 / du) : Triple();
        across[k] = dv != 0.0 ? bitangent * (1.0 / dv) : Triple();
    }
    const Vector prepareNormal = unit ? normal.ToVector() : sample->normal;
    lighting::SumSpecular(*thread, s, *sample, *lights, 5.0f, incoming.ToVector(), prepareNormal, normal,
                          [&](const Triple& toLight, double nl, const std::array<Lobe, 3>& lobeList, double (&q)[3]) {
                              const Triple h = Normalized(toLight + view);
                              const double h1 = Dot(normal, h) + 1.0;
                              const double divisor = std::max(std::sqrt(nv * nl), 0.1);
                              for (int k = 0; k < 3; ++k) {
                                  if (!lobeList[k].active || lobeList[k].sizeCurve == 0.0f) continue;
                                  const double ht = Dot(h, along[k]), hb = Dot(h, across[k]);
                                  const double ward = std::exp(-2.0 * (ht * ht + hb * hb) / h1);
                                  const double lobe = unit ? Clamp01(ward) * nl : ward / divisor * nl;
                                  q[k] = lighting::Contrasted(lobeList[k], lobe);
                              }
                              return true;
                          });
}

// The specular step of a surface evaluation: the thread record set up for the callbacks (edge
// factor, tangent (0, 1, 0), cleared sums, direction toward the viewer, the record), then the host's
// illumination with `diffuse` as first colour and the anisotropic callback when the anisotropy is on
// with both roughnesses, else the Phong one. Answers the shadowed specular light.
template <typename Thread, typename S>
Vector IlluminateSpecular(Thread& thread, const S& s, v7::HostSample* sample, ShaderInstanceData* block,
                          const Triple& view, double edgeFactor, const Triple& diffuse) {
    constexpr const ThreadFields<Thread>& t = kThreadFields<Thread>;
    constexpr const Anisotropy<S>& a = kShadingFields<S>.anisotropy;
    thread.*t.edgeFactor = static_cast<float>(edgeFactor);
    thread.*t.tangent = {0.0f, 1.0f, 0.0f};
    thread.*t.specularColor = thread.*t.specularLight = {};
    thread.*t.view = view.ToVector();
    thread.settings = &s;
    const bool anisotropic = s.*a.active && s.*a.roughnessU != 0.0f && s.*a.roughnessV != 0.0f;
    Vector first = diffuse.ToVector(), shadowed{};
    hvx7::HostSlot<v7::shading::IlluminateWithModel>()(
        sample, &first, &shadowed, anisotropic ? &AnisotropicLightModel<Thread> : &SpecularLightModel<Thread>, block);
    return shadowed;
}

// The direction (in the pattern's plane) and value of the cell pattern of overlapping circles at
// (a, b), c the third coordinate of the noise.
void CellPatternDirection(double (&direction)[2], double& value, double a, double b, double c, double scale,
                          double stretch);

template <typename Thread, typename S>
void AnisotropyDirection(const Thread& thread, const S& s, const v7::HostSample& sample, Vector& tangent,
                         double& wobble) {
    using namespace lighting;
    constexpr const Anisotropy<S>& an = kShadingFields<S>.anisotropy;
    const v7::HostTextureSpace& space = TextureSpaceOf(sample);
    const Matrix3x4& toWorld = space.objectToWorld;
    const Matrix3x4& toTexture = space.worldToObject;
    const Triple uvw = sample.surfaceCoordinates;
    const Triple localNormal = Mapped(thread.*kThreadFields<Thread>.normal, toTexture);
    const double scale = s.*an.wobbleScale, stretch = s.*an.wobbleStretch, modeScale = s.*an.modeScale;
    const bool wobbles = s.*an.wobbleActive != 0;
    double w = 0.0;
    // The cell pattern at (a, b, c); its direction (x, y) lies in the frame's first and third axes.
    const auto cellTangent = [&](const Triple& at, const Matrix3x4* frame) {
        double cell[2] = {0.0, 0.0};
        CellPatternDirection(cell, w, at.x, at.y, at.z, 0.5 * scale, 0.5 * stretch);
        Triple direction(cell[0], 0.0, cell[1]);
        if (frame) direction = PointIn(direction, *frame) - Triple(frame->offset);
        return Mapped(direction, toWorld);
    };
    Triple result;
    switch (s.*an.mode) {
        case 0: {
            result = Normalized(toWorld.yAxis);
            const bool uRougher = s.*an.roughnessV < s.*an.roughnessU;
            const double p = uRougher ? uvw.x : uvw.y, q = uRougher ? uvw.y : uvw.x;
            if (wobbles) w = PointNoise(Triple(p * stretch * 0.001 * scale * 500.0, q * scale * 500.0, 0.0));
            break;
        }
        case 1: {
            const Matrix3x4 frame = LocalFrame(localNormal, localNormal * Dot(uvw, localNormal));
            result = Mapped(frame.xAxis, toWorld);
            Triple coordinates = PointIn(uvw, Matrix3x4Inverse(frame)) * (100.0 * scale);
            if (s.*an.roughnessV < s.*an.roughnessU) coordinates.z *= 0.05 * stretch;
            else coordinates.x *= 0.05 * stretch;
            if (wobbles) w = PointNoise(coordinates);
            break;
        }
        case 2: {
            const bool atHit = an.form.circlesAtHitPoint;
            const Triple centre = atHit ? PointIn(sample.position, toTexture) : uvw;
            const Triple normal = atHit ? Mapped(sample.normal, toTexture) : localNormal;
            const Triple around = Normalized(Cross(Triple(0.0, 1.0, 0.0), Normalized(centre)));
            result = Mapped(Normalized(Cross(normal, around)), toWorld);
            if (wobbles) w = TimeNoise(uvw * (scale * stretch * 5.0), Length(centre) * scale * 50.0);
            break;
        }
        case 3: {
            const Triple across = uvw - localNormal * Dot(uvw, localNormal);
            result = Mapped(Normalized(across), toWorld);
            if (wobbles) w = TimeNoise(uvw * (stretch * scale * 100.0 * 0.01), Length(across) * scale * 100.0);
            break;
        }
        case 4: {
            const Triple p = PointIn(Triple(sample.position) * (1.0 / modeScale), toTexture);
            const Matrix3x4 frame = LocalFrame(localNormal, localNormal * Dot(p, localNormal));
            const Triple inFrame = PointIn(p, Matrix3x4Inverse(frame));
            result = cellTangent(Triple(inFrame.x, inFrame.z, 0.0), &frame);
            break;
        }
        case 5: {
            const Triple flat(uvw.x, uvw.y, 0.0);
            result = Mapped(flat, toWorld);
            if (wobbles) {
                w = TimeNoise(flat * (stretch * scale * 100.0 * 0.01),
                              std::sqrt(uvw.x * uvw.x + uvw.y * uvw.y) * scale * 100.0);
            }
            break;
        }
        case 6:
            result = cellTangent(PointIn(Triple(sample.position) * (1.0 / modeScale), toTexture), nullptr);
            break;
        default:
            return;
    }
    tangent = result.ToVector();
    wobble = wobbles ? w * s.*an.wobble : 0.0;
}

}  // namespace vaporel
