#pragma once
// Quantisation of model geometry: the five steps a precision factor gives, and the saturating
// conversion of a delta to a step count.

#include <cmath>
#include <cstdint>

namespace scx {

struct QuantisationSteps {
    float position = 1.0f;
    float texCoord = 1.0f;
    float normal = 1.0f;
    float normalArc = 1.0f;
    float weight = 1.0f;
};

// Steps for a precision factor 0..1000 and a bounding radius. A radius that is not positive (a
// model of one point, or none) takes the position step of radius 1, so no step is 0.
inline QuantisationSteps StepsForPrecision(uint32_t precisionFactor, float radius) {
    float positionFactor = 262144.0f, attributeFactor = 16384.0f, arcFactor = 512.0f;
    if (precisionFactor < 1000) {
        positionFactor = float(std::pow(1.0041759124430045, int32_t(precisionFactor) + 997));
        attributeFactor = float(std::pow(1.002229451489052, int32_t(precisionFactor) + 1741));
        arcFactor = 48.34150314331055f;
    }
    if (!(radius > 0.0f) || !std::isfinite(radius)) radius = 1.0f;
    QuantisationSteps steps;
    steps.position = radius / positionFactor;
    steps.texCoord = 1.0f / attributeFactor;
    steps.normal = 1.0f / attributeFactor;
    steps.normalArc = 1.0f / arcFactor;
    steps.weight = 1.0f / attributeFactor;
    return steps;
}

// trunc(value + 0.5) of a non-negative magnitude, saturated to 0..0xFFFFFFFF; not a number is 0.
inline uint32_t RoundMagnitude(double value) {
    if (!(value > 0.0)) return 0;
    value += 0.5;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(value);
}

// trunc(value) of a magnitude, saturated to 0..0xFFFFFFFF; not a number is 0.
inline uint32_t TruncateMagnitude(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(value);
}

// Steps of `inverseStep` in |delta|, rounded to nearest.
inline uint32_t Quantise(float delta, float inverseStep) {
    return RoundMagnitude(std::fabs(double(delta)) * double(inverseStep));
}

// The value a reader rebuilds: the prediction moved by q steps, down when `negative`.
inline float Dequantise(float predicted, uint32_t q, float step, bool negative) {
    const double offset = double(q) * double(step);
    return float(negative ? double(predicted) - offset : double(predicted) + offset);
}

}  // namespace scx
