// The layered noise types: one source sampled at shifted points or doubled frequencies, once per
// layer of the detail, the fractional part of the detail weighting one extra layer.
#include <algorithm>
#include <cmath>

#include "_api_v7/hvx_shading.h"
#include "shader_Noise.h"
#include "shader_NoiseSources.h"
#include "shader_NoiseTables.h"

namespace vaporel {
namespace {

// Details beyond this (an infinite one included) run this many layers.
constexpr float kMaxLayerDetail = 1000.0f;
constexpr double kInverseLn2 = 1.442695040888964;

float ToFloat(double v) { return static_cast<float>(v); }

// Layers k = 0 .. n - 1 with n the smallest integer not below a positive detail; none otherwise.
int CeilingLayers(double detail) { return detail > 0.0 ? static_cast<int>(std::ceil(detail)) : 0; }
// Layers k = 1 .. floor(detail) from a detail of 1 on; none below.
int FloorLayers(double detail) { return detail >= 1.0 ? static_cast<int>(std::floor(detail)) : 0; }

// The value the layers give on average: a (1 + r + ... + r^(m-1)) + f a r^m, m the floor layers.
double ExpectedValue(double detail, double a, double r) {
    double sum = 0.0, power = 1.0;
    for (int i = FloorLayers(detail); i > 0; --i) {
        sum += power;
        power *= r;
    }
    return a * sum + DetailFraction(detail) * a * power;
}

// With filtering, the value moves towards the expected value as the footprint grows.
double FadeToExpected(const NoiseSample& s, double v, double expected) {
    return s.Filtered() ? expected + s.FadeFactor() * (v - expected) : v;
}

double SignedMagnitude(double x, double y, double z, float time) {
    return std::fabs(hvx7::HostSignedNoise(ToFloat(x), ToFloat(y), ToFloat(z), time));
}

// Type 4: host noise at points warped by a fractal, averaged over the layers along x.
double WarpedAverage(const NoiseSample& s) {
    const double detail = s.OctaveLimit();
    if (!(detail > 0.0)) return 0.5;
    const auto warped = [&s](double x) {
        const double d = hvx7::HostFractal(ToFloat(x), s.y, s.z, s.time, 2.0f, 0);
        return double{hvx7::HostNoise(ToFloat(x - d), ToFloat(s.y + d), ToFloat(s.z + d), s.time)};
    };
    double x = s.x, sum = 0.0;
    for (int k = FloorLayers(detail); k > 0; --k, x += 5.0) sum += warped(x);
    const double extra = warped(x), f = DetailFraction(detail);
    return detail >= 1.0 ? (sum + extra * f) / detail : extra * f + 0.5 - 0.5 * f;
}

// Type 8: the product of thresholded layers, towards a halving amplitude as the footprint grows,
// times a fine fractal.
double ThresholdProduct(const NoiseSample& s) {
    const double width = 0.5 / (double{s.footprint} * s.pixelScale);
    const double coarseWidth = s.Filtered() ? width : 20.0, fineWidth = s.Filtered() ? 0.1 * width : 20.0;
    double layers = s.detail, fineOctaves = s.detail;
    if (s.detail > coarseWidth) {
        layers = s.LimitDetail(coarseWidth, s.detail);
        fineOctaves = s.LimitDetail(fineWidth, s.detail);
    } else if (s.detail > fineWidth) {
        fineOctaves = s.LimitDetail(fineWidth, s.detail);
    }
    const auto threshold = [&s](int i) {
        const double shift = 20.0 * i;
        return Smoothstep(1.0 - SignedMagnitude(s.x + shift, s.y + shift, s.z + shift, s.time), 0.6f, 1.0, 2.5000002f);
    };
    double product = 1.0, amplitude = 1.0;
    const int n = CeilingLayers(layers);
    for (int i = 0; i < n; ++i) {
        product *= threshold(i);
        amplitude *= 0.5;
    }
    const double last = threshold(n), f = DetailFraction(layers);
    const double pattern = product + (product * last - product) * f;
    const double faded = amplitude + (0.5 * amplitude - amplitude) * f;
    const double v = faded + Clamp01(width) * (pattern - faded);
    const double m = hvx7::HostFractal(ToFloat(10.0 * s.x), ToFloat(10.0 * s.y), ToFloat(10.0 * s.z), s.time,
                                       ToFloat(fineOctaves), 1);
    const double fine = 0.25 + Clamp01(0.1 * width) * (Smoothstep(m, -1.5f, 1.5f, 0.33333334f) - 0.25);
    return Smoothstep(fine * (0.25 + 0.75 * v), 0.0, 0.8f, 1.25);
}

// Type 9: the maximum of biased, thresholded object multifractal layers on a displaced point.
double BiasedMaximum(const NoiseSample& s) {
    const double d = hvx7::HostSignedNoise(s.x, s.y, s.z, s.time);
    const double bias = -std::log(double{0.95f}) * kInverseLn2;
    const auto layer = [&](double x) {
        const double q = std::fabs(hvx7::HostObjectFractalEx(HostNoiseObject, ToFloat(x + d), ToFloat(s.y - d),
                                                             ToFloat(s.z + d), s.detail, 0.25f, 1.0f));
        return Clamp01((std::pow(Smoothstep(q, 0.0, 0.25, 4.0), bias) - double{0.6f}) * double{2.5000002f});
    };
    double x = s.x, maximum = 0.0;
    for (int i = CeilingLayers(s.detail); i > 0; --i, x += 5.0) maximum = std::max(maximum, layer(x));
    maximum = std::max(maximum, layer(x) * DetailFraction(s.detail));
    return FadeToExpected(s, maximum, ExpectedValue(s.detail, 0.5, 0.5));
}

// Type 11: the average of biased signed-noise magnitudes along x.
double BiasedAverage(const NoiseSample& s) {
    const double detail = s.OctaveLimit();
    if (!(detail > 0.0)) return 0.5;
    const double exponent = -std::log(double{0.8f}) * kInverseLn2;
    const auto layer = [&](double x) { return std::pow(SignedMagnitude(x, s.y, s.z, s.time), exponent); };
    double x = s.x, sum = 0.0;
    if (detail > 1.0) {
        int k = 1;
        do {
            sum += layer(x);
            x += 3.0;
            ++k;
        } while (k < detail);
    }
    const double last = layer(x);
    if (detail == 1.0) return last;
    const double f = DetailFraction(detail), total = sum + last * f;
    return detail >= 1.0 ? total / detail : total + 0.5 - 0.5 * f;
}

// Type 14: one minus the maximum of thresholded layers.
double InvertedMaximum(const NoiseSample& s) {
    const auto layer = [&s](int i) {
        const double shift = 10.0 * i;
        return Smoothstep(1.0 - SignedMagnitude(s.x + shift, s.y + shift, s.z + shift, s.time), 0.65f, 1.0, 2.8571427f);
    };
    double maximum = 0.0;
    const int n = CeilingLayers(s.detail);
    for (int i = 0; i < n; ++i) maximum = std::max(maximum, layer(i));
    maximum = std::max(maximum, layer(n) * DetailFraction(s.detail));
    return 1.0 - FadeToExpected(s, maximum, ExpectedValue(s.detail, 0.5, 0.5));
}

// Type 16: a running mix of fractals over doubling frequencies. A detail of 0 or below, which the
// average would divide by, gives 0.5 as the other averaging types do.
double RunningMix(const NoiseSample& s) {
    if (!(s.detail > 0.0f)) return 0.5;
    double v = 0.0, frequency = 1.0;
    const auto layer = [&] {
        return double{hvx7::HostFractal(ToFloat(frequency * s.x), ToFloat(frequency * s.y), ToFloat(frequency * s.z),
                                        s.time, 3.0f, 1)};
    };
    for (int i = CeilingLayers(s.detail); i > 0; --i, frequency *= 2.0) v += 0.5 * std::fabs(layer() - v);
    v += DetailFraction(s.detail) * 0.5 * std::fabs(layer() - v);
    const double b = Clamp01(std::pow(v / s.detail, -std::log(double{0.6f}) * kInverseLn2));
    v = Clamp01((b * b * 2.0 - 0.0) * 2.0);
    return FadeToExpected(s, v, Clamp01(1.0 - ExpectedValue(s.detail, 0.7f, 0.3)));
}

// Type 17: the maximum of scaled signed-noise magnitudes, then sharpened.
double ScaledMaximum(const NoiseSample& s) {
    const auto layer = [&s](int k) {
        return Clamp01(SignedMagnitude(s.x + k, s.y + k, s.z + k, s.time) * double{1.5384616f});
    };
    double maximum = 0.0;
    int k = 1;
    if (s.detail >= 1.0f) {
        do {
            ++k;
            maximum = std::max(maximum, layer(k));
        } while (k <= s.detail);
    }
    maximum = std::max(maximum, layer(k + 1) * DetailFraction(s.detail));
    maximum = FadeToExpected(s, maximum, ExpectedValue(s.detail, 0.35f, 0.5));
    return maximum * Clamp01((maximum - 0.25) * double{1.3333334f});
}

// Type 18: sparse bright spots over a fine fractal. A layer counts when its smoothed value exceeds
// the brightest so far, which then keeps the layer's raw value.
double BrightSpots(const NoiseSample& s) {
    const auto spot = [&s](int k) {
        return 1.0 - SignedMagnitude(s.x + 21.0 * k, s.y + 11.0 * k, s.z + 13.0 * k, s.time);
    };
    double brightest = 0.0;
    const auto offer = [&brightest](double w) {
        if (Smoothstep(w, 0.875, 0.999f, 8.064515f) > brightest) brightest = w;
    };
    const int layers = FloorLayers(s.detail);
    for (int k = 1; k <= layers; ++k) offer(spot(k));
    offer(spot(layers + 1) * DetailFraction(s.detail));
    const double spots = Clamp01((brightest - double{0.95f}) * double{19.999996f});
    const double m =
        hvx7::HostFractal(ToFloat(75.0 * s.x), ToFloat(75.0 * s.y), ToFloat(75.0 * s.z), s.time, 1.0f, s.fold);
    return FadeToExpected(s, (0.25 * m + 0.5) * 0.05 + spots, ExpectedValue(s.detail, 0.15f, 0.5));
}

}  // namespace

double LayeredNoiseSource(const NoiseSample& sample) {
    NoiseSample s = sample;
    s.detail = std::min(s.detail, kMaxLayerDetail);
    switch (static_cast<NoiseType>(s.type)) {
        case NoiseType::kWarpedAverage:
            return WarpedAverage(s);
        case NoiseType::kThresholdProduct:
            return ThresholdProduct(s);
        case NoiseType::kBiasedMaximum:
            return BiasedMaximum(s);
        case NoiseType::kBiasedAverage:
            return BiasedAverage(s);
        case NoiseType::kInvertedMaximum:
            return InvertedMaximum(s);
        case NoiseType::kRunningMix:
            return RunningMix(s);
        case NoiseType::kScaledMaximum:
            return ScaledMaximum(s);
        case NoiseType::kBrightSpots:
            return BrightSpots(s);
        default:
            return 0.5;
    }
}

}  // namespace vaporel
