// MERKA's pattern and normal perturbation: rings about the y axis of pattern space under streaks
// along it, evaluated at the sample's point in pattern space; with the bump on, at four more points
// a small step away along the tangents, whose differences tilt the normal.
#include <algorithm>
#include <cmath>
#include <utility>

#include "MERKA_Render.h"
#include "_api_v7/hvx_shading.h"
#include "shader_Noise.h"
#include "shader_NoiseLattice.h"
#include "shader_Protocol.h"
#include "shader_Triple.h"
#include "shader_Utilities.h"
#include "shader_Vector.h"

namespace vaporel::merka {
namespace {

constexpr int32_t kWarpNoiseType = 5;
constexpr float kWarpNoiseDetail = 4.0f;
// The three warp noises sample the point at these offsets.
constexpr Triple kWarpOffsets[3] = {{0.0, 0.0, 0.0}, {13.4, 37.2, -16.6}, {42.2, -21.9, 8.3}};
// Footprints are measured at this multiple of the auxiliary points' half extent.
constexpr double kExtentScale = 80.0;

float F(double v) { return static_cast<float>(v); }

double HostNoiseAt(const Triple& p) { return hvx7::HostBasicNoise(F(p.x), F(p.y), F(p.z)); }

// The streaks: up to two octaves of host noise stretched along y, each faded by the filter width g
// and darkening the ring value r in the first octave. Answers the streak term M.
double Streaks(Triple q, double g, double& r, double weight) {
    double streak = 0.0;
    for (int octave = 0; octave < 2; ++octave, q = q * 2.0, g *= 2.0) {
        const double a = 1.0 - Smoothstep(g, 0.0, 1.0);
        if (!(a > 0.0)) continue;
        const double k = HostNoiseAt(q);
        const double c = Clamp01(0.8 - k * (0.7 * r + 0.3));
        const double h = Smoothstep(std::pow(c, 2.0), 0.5, 1.0);
        if (octave == 0) r *= 1.0 - 0.4 * a;
        streak = std::max(streak, a * h * weight);
    }
    return streak;
}

// The sample's point and its three auxiliary points in pattern space: the reference state mapped to
// the object when the object's transforms are known, else the points as the host gives them.
void PatternPoints(Vector (&points)[4], const HostSample& sample) {
    if (!sample.objectTransforms) {
        points[0] = sample.position;
        std::copy(std::begin(sample.auxiliaryPoints), std::end(sample.auxiliaryPoints), points + 1);
        return;
    }
    const Matrix3x4& toObject = sample.objectTransforms->worldToObject;
    const Triple reference = sample.referencePosition;
    const float offsets[3] = {sample.footprintOffsets.x, sample.footprintOffsets.y, sample.footprintOffsets.z};
    TransformPoint(points[0], sample.referencePosition, toObject);
    for (int i = 0; i < 3; ++i) {
        const Vector moved = (reference + Triple(offsets[i], offsets[i], offsets[i])).ToVector();
        TransformPoint(points[i + 1], moved, toObject);
    }
}

// Half the spread of the points along each axis, times the extent scale.
Triple Extents(const Vector (&points)[4]) {
    Triple extents;
    const std::pair<float Vector::*, double*> axes[] = {
        {&Vector::x, &extents.x}, {&Vector::y, &extents.y}, {&Vector::z, &extents.z}};
    for (const auto& [axis, extent] : axes) {
        double low = points[0].*axis, high = low;
        for (const Vector& point : points) {
            low = std::min(low, double{point.*axis});
            high = std::max(high, double{point.*axis});
        }
        *extent = kExtentScale * 0.5 * (high - low);
    }
    return extents;
}

double RangeMapped(double v, int32_t active, float low, float high) { return active ? Smoothstep(v, low, high) : v; }

}  // namespace

MerkaPatternParams PatternParamsOf(const MerkaSettings& s) {
    return {s.patternParam0, s.patternParam1, s.patternParam2, s.patternParam3, s.patternParam4, s.patternParam5,
            s.patternParam6, s.patternParam7, s.patternParam8, s.patternParam9, s.patternParam10};
}

double MerkaPattern(double x, double y, double z, const MerkaPatternParams& p, double footprint, double extentX,
                    double extentY, double extentZ, double pixelScale) {
    // The point warped by three noises, its ring axis wobbling along y.
    const double s = p.warpFrequency;
    double warp[3];
    for (int i = 0; i < 3; ++i) {
        const Triple& o = kWarpOffsets[i];
        warp[i] = EvaluateNoiseVariant(kWarpNoiseType, F(s * x + o.x), F(s * y + o.y), 0.0f, kWarpNoiseDetail,
                                       F(s * z + o.z), 0, F(s * footprint), F(pixelScale));
    }
    const Triple warped = Triple(x, y, z) + Triple(warp[0], warp[1], warp[2]) * p.warpAmount;
    const double wobble1 = GradientNoise1D(F(p.wobbleFrequency * y));
    const double wobble2 = GradientNoise1D(F(p.wobbleFrequency * y + 18.7));
    const Triple w = warped + Triple(wobble1, wobble2, 0.0) * p.wobbleAmount;

    // The distance from the axis, distorted away from it and made noisy.
    const double d = p.ringFrequency * std::sqrt(w.x * w.x + w.z * w.z);
    const double m = Smoothstep(d, 0.0, 5.0);
    const double f = p.distortionFrequency;
    const double n = HostNoiseAt(Triple(f * w.x, f * w.y, 0.1 * f * w.z));
    const double d1 = d + m * p.distortionAmount * n;
    const double d2 = d1 + p.ringNoise * GradientNoise1DFiltered(F(d1), F(footprint), F(pixelScale));

    // The ring profile, fading to grey as the footprint grows.
    double r = PulseWave(0.1f, 0.55f, 0.7f, 0.95f, 1.0f, F(d2));
    r += (0.5 - r) * Clamp01(10.0 * footprint * pixelScale);

    const double q = p.streakFrequency;
    const double g = (std::abs(q * extentX) + std::abs(0.5 * q * extentY) + std::abs(q * extentZ)) * pixelScale;
    const double streak = Streaks(Triple(q * x, 0.05 * q * y, q * z), g, r, p.streakWeight);
    const double b = r * p.ringWeight;
    return b + streak * (1.0 - b);
}

void PerturbNormal(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const MerkaSettings* settings = SettingsOf<MerkaSettings>(block);
    if (!thread || !settings) return;
    const MerkaSettings& s = *settings;

    PatternPoints(thread->footprintPoints, *sample);
    const Triple e = Extents(thread->footprintPoints);
    const double footprint = std::abs(e.x) + std::abs(e.y) + std::abs(e.z);
    thread->footprint = F(footprint);
    const MerkaPatternParams params = PatternParamsOf(s);
    const auto pattern = [&](const Triple& at) {
        return MerkaPattern(at.x, at.y, at.z, params, thread->footprint, e.x, e.y, e.z, thread->noiseFilterScale);
    };

    const Triple centre = thread->footprintPoints[0];
    double v = 0.0;
    if (s.bumpActive) {
        const double step = s.noiseScale;
        const Triple u = sample->tangentU, t = sample->tangentV;
        const Triple du = u * step, dv = t * step;
        const auto bumpValue = [&](double value) {
            return s.bumpRangeActive ? Clamp01(Smoothstep(value, s.bumpRangeLow, s.bumpRangeHigh)) : value;
        };
        const double v0 = bumpValue(pattern(centre));
        const double minusU = bumpValue(pattern(centre - du)), plusU = bumpValue(pattern(centre + du));
        const double minusV = bumpValue(pattern(centre - dv)), plusV = bumpValue(pattern(centre + dv));
        const Triple bumped =
            Triple(sample->normal) + (u * (minusU - plusU) + t * (minusV - plusV)) * double{s.bumpStrength};
        NormalizeVector(sample->normal, bumped.ToVector());
        v = Clamp01(v0);
    } else {
        v = Clamp01(pattern(centre));
    }
    if (s.noiseTintStrength < 0.0f) v = 1.0 - v;
    thread->noiseValue = F(RangeMapped(v, s.noiseRangeActive, s.noiseRangeLow, s.noiseRangeHigh));

    thread->shadingNormal = sample->normal;
    if (Dot(thread->facingNormal, sample->geometricNormal) < 0.0) {
        thread->shadingNormal = (-Triple(thread->shadingNormal)).ToVector();
    }
}

}  // namespace vaporel::merka
