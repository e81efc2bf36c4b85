/*
 * Evaluates one of 31 numbered noise types at a point. EvaluateNoise packs its arguments into a
 * sample, and RunNoiseType checks the type, calls a source function for the raw value, then
 * applies the fade and fold that a table lists for that type. NoiseTypeSource is the source used
 * here; it calls the host's noises, the cellular and lattice noises or the layered source. Several
 * types read the shared HostNoiseObject, which RunNoiseType checks before the source runs. An
 * unusable type or a missing object gives the neutral 0.5.
 */
#include "shader_Noise.h"

#include <cmath>
#include <limits>

#include "_api_v7/hvx_shading.h"
#include "shader_NoiseCellular.h"
#include "shader_NoiseLattice.h"
#include "shader_NoiseSources.h"
#include "shader_NoiseTables.h"
#include "shader_Random.h"

namespace vaporel {
namespace {

constexpr int32_t kTypeCount = 31;
// NaN compares unequal even to itself, so this marker has to be tested with std::isnan.
constexpr float kNoFade = std::numeric_limits<float>::quiet_NaN();

// What follows a type's source: the fade towards its mean (none where NaN) and the fold.
struct ClosingSteps {
    float mean;
    bool fold;
};
// Indexed directly by type number, hence the extra entry at 0; the order must follow the
// numbering. Type 21, for example, fades towards 0.75 and is then folded.
constexpr ClosingSteps kClosingSteps[kTypeCount + 1] = {
    {kNoFade, false},                                                                         // (unused)
    {0.5f, true},     {kNoFade, false}, {kNoFade, true},  {kNoFade, true},  {kNoFade, true},  // 1-5
    {kNoFade, true},  {kNoFade, true},  {kNoFade, true},  {kNoFade, true},  {kNoFade, true},  // 6-10
    {kNoFade, true},  {kNoFade, true},  {kNoFade, false}, {kNoFade, true},  {0.5f, true},     // 11-15
    {kNoFade, true},  {kNoFade, true},  {kNoFade, false}, {0.5f, true},     {0.5f, true},     // 16-20
    {0.75f, true},    {0.25f, true},    {0.5f, true},     {0.5f, false},    {0.5f, true},     // 21-25
    {0.5f, true},     {kNoFade, false}, {0.5f, true},     {kNoFade, false}, {0.5f, false},    // 26-30
    {0.5f, false},                                                                            // 31
};

// Lists the types whose sources use HostNoiseObject, directly or through ObjectDisplacement. A
// source that starts using the object needs its type added here, or it runs without the null
// check.
bool NeedsHostNoiseObject(NoiseType type) {
    switch (type) {
        case NoiseType::kObjectFractal:
        case NoiseType::kBiasedMaximum:
        case NoiseType::kInvertedBand:
        case NoiseType::kObjectFractalSquared:
        case NoiseType::kDisplacedCellF1:
            return true;
        default:
            return false;
    }
}

float ToFloat(double v) { return static_cast<float>(v); }

// A fractal value mapped from [-shift, range - shift] to [0, 1].
double MappedFractal(double value, double shift, double scale) { return Clamp01((value + shift) * scale); }

// Types 6 and 7: a band of two fractals, the second at a point displaced by signed noise.
double DisplacedBand(const NoiseSample& s, double displacementScale, int32_t secondMode) {
    // The octave limit applies to the second fractal alone; the first keeps the sample's full
    // detail.
    const double limited = s.OctaveLimit();
    const double a = hvx7::HostFractal(s.x, s.y, s.z, s.time, s.detail, 1);
    const double e = displacementScale * hvx7::HostSignedNoise(s.x, s.y, s.z, s.time);
    const double b = MappedFractal(
        hvx7::HostFractal(ToFloat(s.x + e), ToFloat(s.y - e), ToFloat(s.z + e), s.time, ToFloat(limited), secondMode),
        2.0, 0.25);
    return LinearBand(a, b);
}

double FractalBand(const NoiseSample& s) {
    double wide = s.detail, fine = s.detail;
    const double width = s.DetailWidth();
    if (width < s.detail) {
        // The coarse fractal is read at 0.4 times the frequency, so its features are 1 / 0.4 = 2.5
        // times as large and its detail is limited for a width 2.5 times as large.
        wide = s.LimitDetail(2.5 * width, s.detail);
        fine = s.LimitDetail(width, s.detail);
    }
    constexpr double kCoarse = 0.4f;
    const double a = MappedFractal(hvx7::HostFractal(ToFloat(kCoarse * s.x), ToFloat(kCoarse * s.y),
                                                     ToFloat(kCoarse * s.z), s.time, ToFloat(wide), 0),
                                   1.5, 0.33333334f);
    const double b = MappedFractal(hvx7::HostFractal(s.x, s.y, s.z, s.time, ToFloat(fine), s.fold), 1.5, 0.33333334f);
    return LinearBand(a, b);
}

double InvertedBand(const NoiseSample& s) {
    const double a = 0.5 * hvx7::HostFractal(s.x, s.y, s.z, s.time, s.detail, 1);
    const double d = hvx7::HostSignedNoise(s.x, s.y, s.z, s.time);
    const double b = MappedFractal(hvx7::HostObjectFractalEx(HostNoiseObject, ToFloat(s.x + d), ToFloat(s.y - d),
                                                             ToFloat(s.z + d), s.detail, 0.25f, 1.0f),
                                   0.5, 0.9090909f);
    // The last argument is the reciprocal of the interval's width, 1 / (0.9 - 0.4); change it
    // together with the bounds.
    const double v = Smoothstep(1.0 - LinearBand(a, b), 0.4f, 0.9f, 2.0000002f);
    if (!s.Filtered()) return v;
    // Fades here because the mean depends on the detail, which the table's fixed means cannot
    // express: 0.8 at detail 0, 0.55 at 2, and 0.3 from 4 upwards.
    const double mean = double{0.8f} - 0.5 * Clamp01(s.detail * 0.25);
    return mean + s.FadeFactor() * (v - mean);
}

double DisplacedMix(const NoiseSample& s) {
    const double a = 0.5 * hvx7::HostFractal(s.x, s.y, s.z, s.time, ToFloat(s.OctaveLimit()), 1);
    const double b = hvx7::HostNoise(ToFloat(s.x + a), ToFloat(s.y + a), ToFloat(s.z + a), s.time);
    const double g = Smoothstep(0.25 * a + 0.5, 0.4f, 0.6f, 4.9999995f);
    // Stretches [0.4, 1] to [0, 1]: b = 0.6 and g = 1 average to 0.8, which gives about 0.67.
    return Clamp01(((b + g) * 0.5 - double{0.4f}) * double{1.6666666f});
}

// The point scaled slightly and floored to its grid cell, as reals.
float GridCorner(float v) { return ToFloat(std::floor(double{1.0001f} * v)); }

}  // namespace

double SmoothObjectFractal(double value) { return Smoothstep(value, -1.75, 1.75, 0.2857143f); }

// The offsets let a caller read the same field at separate places and get a different shift for
// each axis. They are added before the frequency is applied, so 7 moves the lookup by 15.4.
// HostNoiseObject is passed on unchecked.
double ObjectDisplacement(const NoiseSample& s, float offsetX, float offsetY, float offsetZ) {
    constexpr double kFrequency = 2.2f;
    return 0.15 * hvx7::HostObjectFractal(HostNoiseObject, ToFloat(kFrequency * (s.x + double{offsetX})),
                                          ToFloat(kFrequency * (s.y + double{offsetY})),
                                          ToFloat(kFrequency * (s.z + double{offsetZ})), s.time, s.detail);
}

double RunNoiseType(const NoiseSample& sample, NoiseSource source) {
    // Guards both the cast to NoiseType and the table index below.
    if (sample.type < 1 || sample.type > kTypeCount) return 0.5;
    if (NeedsHostNoiseObject(static_cast<NoiseType>(sample.type)) && !HostNoiseObject) return 0.5;
    const ClosingSteps& steps = kClosingSteps[sample.type];
    double v = source(sample);
    // The fade comes before the fold, so the fold works on the value already drawn towards its
    // mean.
    if (!std::isnan(steps.mean)) v = sample.FadeToMean(v, steps.mean);
    return steps.fold ? sample.FoldAbout(v) : v;
}

// Gives the raw value, before fade and fold. Calling it directly skips the check of
// HostNoiseObject in RunNoiseType. A type without a case ends at the 0.5 below.
double NoiseTypeSource(const NoiseSample& s) {
    switch (static_cast<NoiseType>(s.type)) {
        case NoiseType::kHostNoise:
            return hvx7::HostNoise(s.x, s.y, s.z, s.time);
        case NoiseType::kFractal:
            return MappedFractal(hvx7::HostFractal(s.x, s.y, s.z, s.time, ToFloat(s.OctaveLimit()), s.fold), 1.75,
                                 0.2857143f);
        case NoiseType::kFractalBand:
            return FractalBand(s);
        case NoiseType::kObjectFractal:
            return SmoothObjectFractal(
                hvx7::HostObjectFractal(HostNoiseObject, s.x, s.y, s.z, s.time, ToFloat(s.OctaveLimit())));
        case NoiseType::kDisplacedBand:
            return Smoothstep(DisplacedBand(s, 1.0, 0), 0.0, 1.0, 1.0);
        case NoiseType::kSharpDisplacedBand:
            // Keeps the part of the band from 0.5 to 0.8 and stretches it to [0, 1]; 0.65 becomes
            // 0.5.
            return Clamp01((DisplacedBand(s, 0.5, 1) - 0.5) * double{3.3333333f});
        case NoiseType::kInvertedBand:
            return InvertedBand(s);
        case NoiseType::kObjectFractalSquared: {
            const double m = std::fabs(
                0.5 * hvx7::HostObjectFractal(HostNoiseObject, s.x, s.y, s.z, s.time, ToFloat(s.OctaveLimit())));
            // A fractal value of 1 gives m = 0.5 and a result of about 0.71; the clamp takes hold
            // once m * m passes 0.35.
            return Clamp01(m * m * double{2.857143f});
        }
        case NoiseType::kDisplacedFractal: {
            const double e = 0.5 * hvx7::HostFractal(s.x, s.y, s.z, s.time, s.detail, 0);
            return Clamp01(std::fabs(hvx7::HostFractal(ToFloat(s.x + e), ToFloat(s.y - e), ToFloat(s.z + e), s.time,
                                                       ToFloat(s.OctaveLimit()), s.fold)));
        }
        case NoiseType::kDisplacedMix:
            return DisplacedMix(s);
        case NoiseType::kSparseConvolution:
            return (SparseConvolutionNoise(s.x, s.y, s.z, s.time) + 1.0) * 0.5;
        case NoiseType::kCellF1:
            return CellF1(s.x, s.y, s.z, s.time, 1.0f);
        case NoiseType::kCellF2:
            return CellF2(s.x, s.y, s.z, s.time, 1.0f);
        case NoiseType::kCellF2MinusF1:
            return CellF2MinusF1(s.x, s.y, s.z, s.time, 1.0f);
        case NoiseType::kDisplacedCellF1: {
            // Three different offsets keep the axes from moving together, which would shift points
            // only along the diagonal.
            const double d1 = ObjectDisplacement(s, 0, 0, 0);
            const double d2 = ObjectDisplacement(s, 7, 9, 4);
            const double d3 = ObjectDisplacement(s, 8, 1, 12);
            return CellF1(ToFloat(s.x + d1), ToFloat(s.y + d2), ToFloat(s.z + d3), s.time, 1.0f);
        }
        case NoiseType::kCellFeature:
            return CellFeatureNoise(s.x, s.y, s.z, s.time, 1.0f);
        case NoiseType::kDistorted:
            return DistortedNoise(s.x, s.y, s.z, s.time, 1.0f);
        case NoiseType::kAxisDistorted:
            return AxisDistortedNoise(s.x, s.y, s.z, s.time, 1.0f);
        case NoiseType::kFractalGain:
            return hvx7::HostFractalGain(s.x, s.y, s.z, s.time, ToFloat(s.OctaveLimit()), 0.5f);
        case NoiseType::kRandom:
            // Ignores the point and the time: the value depends on the state of the shared
            // generator, so repeating a sample need not repeat the result.
            return SharedRandomGenerator().Uniform();
        case NoiseType::kCellValue:
            // Points in the same grid cell share one corner and so one value; time is not floored.
            return CellNoise4D(GridCorner(s.x), GridCorner(s.y), GridCorner(s.z), s.time);
        case NoiseType::kCellCorner:
            return hvx7::HostNoise(GridCorner(s.x), GridCorner(s.y), GridCorner(s.z), s.time);
        case NoiseType::kWarpedAverage:
        case NoiseType::kThresholdProduct:
        case NoiseType::kBiasedMaximum:
        case NoiseType::kBiasedAverage:
        case NoiseType::kInvertedMaximum:
        case NoiseType::kRunningMix:
        case NoiseType::kScaledMaximum:
        case NoiseType::kBrightSpots:
            return LayeredNoiseSource(s);
        case NoiseType::kConstant:
            break;
    }
    return 0.5;
}

double EvaluateNoise(int32_t type, float x, float y, float z, float detail, float time, int32_t fold, float footprint,
                     float pixelScale) {
    // The initialiser is positional, so its order has to match the fields of NoiseSample.
    return RunNoiseType({type, x, y, z, detail, time, fold, footprint, pixelScale}, &NoiseTypeSource);
}

}  // namespace vaporel
