#pragma once
// The derived fields of a settings record that every shader with a diffuse layer, three specular
// lobes, reflection, facing colour, environment and anisotropic modulation computes the same way:
// once at construction and again at every render start. Templates over the record; fields of one
// name mean the same in every shader.

#include <cmath>
#include <cstdint>

#include "shader_Jitter.h"
#include "shader_Triple.h"

namespace vaporel {

// Every test for 0 takes a not-a-number as 0.
inline bool IsZero(double v) { return !(v != 0.0) || std::isnan(v); }
inline bool IsBlack(const Vector& c) { return IsZero(c.x) && IsZero(c.y) && IsZero(c.z); }
inline bool HasNoLength(const Vector& c) { return IsZero(Length(c)); }

// The colour times each factor in turn.
inline Vector Scaled(const Vector& color, double factor) { return (Triple(color) * factor).ToVector(); }
inline Vector Scaled(const Vector& color, double first, double second) {
    return (Triple(color) * first * second).ToVector();
}

// The Oren-Nayar terms of a roughness: its square, A = 1 - 0.5 s2 / (s2 + 0.33), B = 0.45 s2 / (s2 + 0.09).
void DeriveOrenNayar(float roughness, float& roughnessSquared, float& termA, float& termB);
// Half = 0.5 x balance, rest = 1 - 0.5 x balance.
void DeriveBalance(float balance, float& half, float& rest);
// The step 2 / (steps - 1) of a fan of lookups: a floating-point quotient, so that one step makes it
// infinite (and then the fan is never sampled) rather than trapping.
float JitterStepSize(int32_t steps);

// A specular lobe's parameters and the fields derived from them.
struct SpecularLobe {
    const int32_t& enabled;
    const Vector& color;
    const float& intensity;
    const float& size;
    const float& balance;
    const float& strengthA;
    const float& strengthB;
    Vector& colorScaled;
    float& exponent;
    float& sizeCurve;
    float& balanceHalf;
    float& balanceRest;
    int32_t& active;
    int32_t& strengthsDiffer;
};

// Scaled colour, exponent 2 / size, size curve, balance half and rest.
void DeriveLobe(const SpecularLobe& lobe);
// The derived values and whether the lobe lights anything; a switched-off lobe is only marked
// inactive.
void PrecomputeLobe(const SpecularLobe& lobe);

template <typename S, typename Visit>
void ForEachSpecularLobe(S& s, Visit visit) {
    visit(SpecularLobe{s.specular1Enabled, s.specular1Color, s.specular1Intensity, s.specular1Size, s.specular1Balance,
                       s.specular1StrengthA, s.specular1StrengthB, s.specular1ColorScaled, s.specular1Exponent,
                       s.specular1SizeCurve, s.specular1BalanceHalf, s.specular1BalanceRest, s.specular1Active,
                       s.specular1StrengthsDiffer});
    visit(SpecularLobe{s.specular2Enabled, s.specular2Color, s.specular2Intensity, s.specular2Size, s.specular2Balance,
                       s.specular2StrengthA, s.specular2StrengthB, s.specular2ColorScaled, s.specular2Exponent,
                       s.specular2SizeCurve, s.specular2BalanceHalf, s.specular2BalanceRest, s.specular2Active,
                       s.specular2StrengthsDiffer});
    visit(SpecularLobe{s.specular3Enabled, s.specular3Color, s.specular3Intensity, s.specular3Size, s.specular3Balance,
                       s.specular3StrengthA, s.specular3StrengthB, s.specular3ColorScaled, s.specular3Exponent,
                       s.specular3SizeCurve, s.specular3BalanceHalf, s.specular3BalanceRest, s.specular3Active,
                       s.specular3StrengthsDiffer});
}

// A diffuse layer's parameters and the fields derived from them.
struct DiffuseLayer {
    const int32_t& enabled;
    const Vector& color;
    const float& intensity;
    const float& roughness;
    const float& balance;
    const float& strength;
    Vector& colorScaled;
    float& roughnessSquared;
    float& orenNayarA;
    float& orenNayarB;
    float& balanceHalf;
    float& balanceRest;
    int32_t& active;
};

// The layer's product, Oren-Nayar terms and balance, and whether it lights anything; a
// switched-off layer is only marked inactive.
void PrecomputeDiffuseLayer(const DiffuseLayer& layer);

template <typename S>
void PrecomputeDiffuse(S& s) {
    PrecomputeDiffuseLayer({s.diffuseEnabled, s.diffuseColor, s.diffuseIntensity, s.diffuseRoughness, s.diffuseBalance,
                            s.diffuseStrength, s.diffuseColorScaled, s.diffuseRoughnessSquared, s.diffuseOrenNayarA,
                            s.diffuseOrenNayarB, s.diffuseBalanceHalf, s.diffuseBalanceRest, s.diffuseActive});
}

// The reflection's scaled colours and whether it shows; `edgeParam` is the parameter whose edge mix
// blends toward the edge colour.
template <typename S>
void PrecomputeReflection(S& s, float edgeParam) {
    if (!s.reflectionEnabled) {
        s.reflectionActive = 0;
        return;
    }
    s.reflectionColorScaled = Scaled(s.reflectionColor, s.reflectionIntensity, s.reflectionStrength);
    s.reflectionEdgeColorScaled = Scaled(s.reflectionEdgeColor, s.reflectionEdgeIntensity, s.reflectionEdgeStrength);
    s.reflectionTraceModeCopy = s.reflectionTraceMode;
    const bool facingZero = IsBlack(s.reflectionColor) || IsZero(s.reflectionIntensity) || IsZero(s.reflectionStrength);
    const bool edgeZero = IsBlack(s.reflectionEdgeColor) || IsZero(s.reflectionEdgeIntensity) ||
                          IsZero(s.reflectionEdgeStrength) || IsZero(edgeParam);
    s.reflectionActive = facingZero && edgeZero ? 0 : 1;
}

// The specular lobes, facing colour, environment, the two value ranges and the modulation.
template <typename S>
void PrecomputeSharedSettings(S& s) {
    ForEachSpecularLobe(s, PrecomputeLobe);

    const bool facingZero = IsBlack(s.facingColor) || IsZero(s.facingIntensity) || IsZero(s.facingStrength);
    const bool facingEdgeZero = IsBlack(s.facingEdgeColor) || IsZero(s.facingEdgeIntensity) ||
                                IsZero(s.facingEdgeStrength) || IsZero(s.facingParam);
    s.facingColorActive = s.facingColorEnabled && !(facingZero && facingEdgeZero) ? 1 : 0;

    if (s.environmentEnabled) {
        s.environmentColorScaled = Scaled(s.environmentColor, s.environmentIntensity, s.environmentStrength);
        s.environmentEdgeColorScaled =
            Scaled(s.environmentEdgeColor, s.environmentEdgeIntensity, s.environmentEdgeStrength);
        s.jitterStepSize = JitterStepSize(s.jitterSteps);
        FillJitterTable(s.jitterTable, s.jitterAmount, s.jitterStepSize);
        const bool colorZero = HasNoLength(s.environmentColor) || IsZero(s.environmentIntensity) ||
                               IsZero(s.environmentStrength);
        const bool edgeZero = HasNoLength(s.environmentEdgeColor) || IsZero(s.environmentEdgeIntensity) ||
                              IsZero(s.environmentEdgeStrength);
        s.environmentActive = colorZero && edgeZero ? 0 : 1;
    } else {
        s.environmentActive = 0;
    }

    s.bumpRangeActive = !IsZero(s.bumpRangeLow) || !IsZero(s.bumpRangeHigh) ? 1 : 0;
    s.noiseRangeActive = !IsZero(s.noiseRangeLow) || !IsZero(s.noiseRangeHigh) ? 1 : 0;

    s.modulationActive = s.modulationEnabled ? 1 : 0;
    s.modulationValid = IsZero(s.modulationAmount) || IsZero(s.modulationScale1) || IsZero(s.modulationScale2) ||
                                (!s.modulationSwitch1 && !s.modulationSwitch2 && !s.modulationSwitch3)
                            ? 0
                            : 1;
}

// The derived fields of a fresh record: the first diffuse layer's terms, the lobes, the reflection's
// scaled colours, the environment colours unscaled and the environment jitter. The diffuse product
// waits for the render preparation.
template <typename S>
void DeriveSharedDefaults(S& s) {
    DeriveOrenNayar(s.diffuseRoughness, s.diffuseRoughnessSquared, s.diffuseOrenNayarA, s.diffuseOrenNayarB);
    DeriveBalance(s.diffuseBalance, s.diffuseBalanceHalf, s.diffuseBalanceRest);
    ForEachSpecularLobe(s, DeriveLobe);
    s.reflectionColorScaled = Scaled(s.reflectionColor, s.reflectionIntensity, s.reflectionStrength);
    s.reflectionEdgeColorScaled = Scaled(s.reflectionEdgeColor, s.reflectionEdgeIntensity, s.reflectionEdgeStrength);
    s.environmentColorScaled = s.environmentColor;
    s.environmentEdgeColorScaled = s.environmentEdgeColor;
    s.jitterStepSize = JitterStepSize(s.jitterSteps);
    FillJitterTable(s.jitterTable, s.jitterAmount, s.jitterStepSize);
}

}  // namespace vaporel
