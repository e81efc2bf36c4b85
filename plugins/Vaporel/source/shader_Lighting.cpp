/*
 * Helpers for shading a sample: light flags and specular results, noise values, local frames and
 * transforms, and a cell pattern that yields a direction and a value. Triple values are narrowed
 * to float where a host function or a matrix takes them. Nothing is kept between calls but the
 * constant identity texture space.
 */
#include "shader_Lighting.h"

#include <cmath>

#include "_api_v7/hvx_shading.h"
#include "shader_Vector.h"

namespace vaporel {
namespace lighting {
namespace {

constexpr float kNoiseOctaves = 3.0f;

int32_t ObjectIndex(const v7::HostSample& sample) {
    return sample.shadedObject ? sample.shadedObject->objectIndex : -1;
}

}  // namespace

void LightFlags(const v7::HostLight& light, const v7::HostSample& sample, int32_t& noDiffuse, int32_t& noSpecular) {
    noDiffuse = light.noDiffuse;
    noSpecular = light.noSpecular;
    // The light's own flags are set first; the exclusion list, if there is one, may then change
    // them for this object.
    if (light.exclusion.bytes) hvx7::LightModelFlags(light.exclusion, ObjectIndex(sample), &noDiffuse, &noSpecular);
}

void PrepareLight(v7::HostLightEntry& entry, float exponent, const Vector& direction, const v7::HostSample& sample,
                  const Vector& normal) {
    if (entry.light->type != 7 && entry.light->type != 8) return;
    float scratch = 0.0f;
    // direction, position and normal go over as pointers to x, so Vector must keep x, y and z side
    // by side. The scratch result is dropped.
    hvx7::ShadingIlluminate(entry.light, exponent, &direction.x, sample.normalSide, &sample.position.x, &normal.x,
                            &scratch, &entry.specularResult);
}

Triple SideNormal(const v7::HostSample& sample) {
    const Triple normal = sample.normal;
    return sample.normalSide < 0.0f ? -normal : normal;
}

float PointNoise(const Triple& p) {
    return hvx7::HostFractal3D(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                               kNoiseOctaves, 0);
}
float TimeNoise(const Triple& p, double t) {
    return hvx7::HostFractal(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                             static_cast<float>(t), kNoiseOctaves, 0);
}

Matrix3x4 LocalFrame(const Triple& normal, const Triple& foot) {
    Triple first, third;
    // Crossing with an axis close to the normal would give a vector near zero, so a normal near z
    // is crossed with x, and others with z. Normal (0, 0, 1) gives first (1, 0, 0) and third (0,
    // 1, 0). In both branches third points along normal x first.
    if (std::abs(normal.z) >= 0.707) {
        const Triple e = Normalized(Cross(normal, Triple(1.0, 0.0, 0.0)));
        first = Normalized(Cross(e, normal));
        third = e;
    } else {
        first = Normalized(Cross(Triple(0.0, 0.0, 1.0), normal));
        third = Normalized(Cross(normal, first));
    }
    return {foot.ToVector(), first.ToVector(), normal.ToVector(), third.ToVector()};
}

Triple Mapped(const Triple& direction, const Matrix3x4& m) {
    Vector out{};
    TransformVector(out, direction.ToVector(), m);
    // A matrix with scale changes the length, so unit length is restored.
    return Normalized(out);
}

Triple PointIn(const Triple& point, const Matrix3x4& m) {
    Vector out{};
    TransformPoint(out, point.ToVector(), m);
    return out;
}

}  // namespace lighting

const v7::HostTextureSpace& TextureSpaceOf(const v7::HostSample& sample) {
    // Static, so the returned reference stays valid after the call.
    static const v7::HostTextureSpace identity = {Matrix3x4Identity(), Matrix3x4Identity(), {}, 0, 0, 0, 0, 0, {}};
    return sample.objectTransforms ? *sample.objectTransforms : identity;
}

void CellPatternDirection(double (&direction)[2], double& value, double a, double b, double c, double scale,
                          double stretch) {
    const double f1 = 25.0 * scale, f2 = 0.2 * stretch;
    // floor makes this work for negative input too: -0.25 gives 0.75.
    const double fa = a - std::floor(a), fb = b - std::floor(b);
    const double cx = fa - 0.5, cy = fb - 0.5;
    const double ox = fa < 0.5 ? 0.0 : 1.0, oy = fb < 0.5 ? 0.0 : 1.0;
    const double dx = fa - ox, dy = fb - oy;
    const double centre = std::hypot(cx, cy), corner = std::hypot(dx, dy);
    const Triple at(a * f1 * f2, b * f1 * f2, c * f1 * f2);
    // The floor turns the distance into a ring number, so the noise time jumps from ring to ring.
    // With scale 1, f1 is 25 and a ring is 1 / 125 wide: a distance of 0.3 lies in ring 37.
    const double w1 = lighting::TimeNoise(at, f1 * std::floor(centre * f1 * 5.0));
    const double w2 = lighting::TimeNoise(at, f1 * std::floor(corner * f1 * 5.0));
    // Circles of radius 0.5 round the centre and the corners overlap; the upper half of the cell
    // favours the centre, the lower half the corner. a = 0.8, b = 0.7 gives the direction (0.3,
    // 0.2), while b = 0.3 gives (-0.2, 0.3).
    const bool useCentre = oy == 1.0 ? centre < 0.5 : !(corner < 0.5);
    direction[0] = useCentre ? cx : dx;
    direction[1] = useCentre ? cy : dy;
    value = useCentre ? w1 : w2;
}

}  // namespace vaporel
