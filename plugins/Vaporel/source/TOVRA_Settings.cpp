#include "TOVRA_Settings.h"

#include <new>

#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_memory.h"
#include "shader_SizeCurve.h"

namespace vaporel::tovra {
Vector Scaled(const Vector& color, double factor) {
    return {static_cast<float>(color.x * factor), static_cast<float>(color.y * factor),
            static_cast<float>(color.z * factor)};
}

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

namespace {

constexpr int32_t kTovraShaderFlags = 0x2312037;

void DeriveSpecularLobe(float size, float balance, float& exponent, float& balanceHalf, float& balanceRest,
                        float& sizeCurve) {
    exponent = static_cast<float>(2.0 / size);
    DeriveBalance(balance, balanceHalf, balanceRest);
    sizeCurve = size;
    SpecularSizeCurve(sizeCurve);
}

// The derived values of a fresh record. The diffuse products and the effective opacity wait for the
// render preparation; the environment colours keep their colour.
void DeriveConstructionValues(TovraSettings& s) {
    DeriveOrenNayar(s.diffuseRoughness, s.diffuseRoughnessSquared, s.diffuseOrenNayarA, s.diffuseOrenNayarB);
    DeriveOrenNayar(s.diffuse2Roughness, s.diffuse2RoughnessSquared, s.diffuse2OrenNayarA, s.diffuse2OrenNayarB);
    DeriveBalance(s.diffuseBalance, s.diffuseBalanceHalf, s.diffuseBalanceRest);
    DeriveBalance(s.diffuse2Balance, s.diffuse2BalanceHalf, s.diffuse2BalanceRest);

    s.specular1ColorScaled = Scaled(s.specular1Color, s.specular1Intensity);
    s.specular2ColorScaled = Scaled(s.specular2Color, s.specular2Intensity);
    s.specular3ColorScaled = Scaled(s.specular3Color, s.specular3Intensity);
    DeriveSpecularLobe(s.specular1Size, s.specular1Balance, s.specular1Exponent, s.specular1BalanceHalf,
                       s.specular1BalanceRest, s.specular1SizeCurve);
    DeriveSpecularLobe(s.specular2Size, s.specular2Balance, s.specular2Exponent, s.specular2BalanceHalf,
                       s.specular2BalanceRest, s.specular2SizeCurve);
    DeriveSpecularLobe(s.specular3Size, s.specular3Balance, s.specular3Exponent, s.specular3BalanceHalf,
                       s.specular3BalanceRest, s.specular3SizeCurve);

    s.transparencyColorScaled = Scaled(s.transparencyColor, s.transparencyColorIntensity);
    s.reflectionColorScaled = Scaled(s.reflectionColor, double{s.reflectionIntensity} * s.reflectionStrength);
    s.reflectionEdgeColorScaled =
        Scaled(s.reflectionEdgeColor, double{s.reflectionEdgeIntensity} * s.reflectionEdgeStrength);
    s.environmentColorScaled = s.environmentColor;
    s.environmentEdgeColorScaled = s.environmentEdgeColor;

    s.jitterStepSize = static_cast<float>(2.0 / (s.jitterSteps - 1));
    FillJitterTable(s.jitterTable, s.jitterAmount, s.jitterStepSize);
}

}  // namespace

TovraSettings& ConstructTovraSettings(void* memory) {
    hvx7::MemFill(memory, sizeof(TovraSettings), 0);
    auto& settings = *new (memory) TovraSettings;
    DeriveConstructionValues(settings);
    return settings;
}

int32_t AllocSettings(ShaderInstanceData* block) {
    if (!block) return 0;
    void* memory = hvx7::MemAlloc(sizeof(TovraSettings));
    block->settings = memory;
    if (!memory) return 0;
    TovraSettings& settings = ConstructTovraSettings(memory);
    settings.environmentChannel = hvx7::BaseChannel::Create();
    return settings.environmentChannel ? 1 : 0;
}

void FreeSettings(ShaderInstanceData* block) {
    auto* settings = SettingsOf<TovraSettings>(block);
    if (!settings) return;
    hvx7::BaseChannel::ReleaseHandle(&settings->environmentChannel);
    hvx7::MemFreeAndClear(&block->settings);
}

int32_t GetShaderFlags() { return kTovraShaderFlags; }

}  // namespace vaporel::tovra
