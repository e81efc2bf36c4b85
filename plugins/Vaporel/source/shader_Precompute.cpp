#include "shader_Precompute.h"

#include "shader_SizeCurve.h"

namespace vaporel {

void DeriveOrenNayar(float roughness, float& roughnessSquared, float& termA, float& termB) {
    const double s2 = double{roughness} * roughness;
    roughnessSquared = static_cast<float>(s2);
    termA = static_cast<float>(1.0 - 0.5 * s2 / (s2 + 0.33));
    termB = static_cast<float>(0.45 * s2 / (s2 + 0.09));
}

void DeriveBalance(float balance, float& half, float& rest) {
    half = static_cast<float>(0.5 * balance);
    rest = static_cast<float>(1.0 - 0.5 * balance);
}

float JitterStepSize(int32_t steps) { return 2.0f / static_cast<float>(int64_t{steps} - 1); }

void PrecomputeDiffuseLayer(const DiffuseLayer& layer) {
    if (!layer.enabled) {
        layer.active = 0;
        return;
    }
    layer.colorScaled = Scaled(layer.color, layer.intensity);
    DeriveOrenNayar(layer.roughness, layer.roughnessSquared, layer.orenNayarA, layer.orenNayarB);
    DeriveBalance(layer.balance, layer.balanceHalf, layer.balanceRest);
    layer.active = IsBlack(layer.color) || IsZero(layer.intensity) || IsZero(layer.strength) ? 0 : 1;
}

void DeriveLobe(const SpecularLobe& lobe) {
    lobe.colorScaled = Scaled(lobe.color, lobe.intensity);
    lobe.exponent = static_cast<float>(2.0 / lobe.size);
    lobe.sizeCurve = lobe.size;
    SpecularSizeCurve(lobe.sizeCurve);
    DeriveBalance(lobe.balance, lobe.balanceHalf, lobe.balanceRest);
}

void PrecomputeLobe(const SpecularLobe& lobe) {
    if (!lobe.enabled) {
        lobe.active = 0;
        lobe.strengthsDiffer = 0;
        return;
    }
    DeriveLobe(lobe);
    lobe.active =
        HasNoLength(lobe.color) || IsZero(lobe.intensity) || (IsZero(lobe.strengthA) && IsZero(lobe.strengthB)) ? 0 : 1;
    lobe.strengthsDiffer = lobe.strengthB != lobe.strengthA ? 1 : 0;
}

}  // namespace vaporel
