// TOVRA's render preparation, the filling of the thread record before each sample, and the release.
#include "TOVRA_Render.h"

#include <cmath>

#include "TOVRA_NoiseScale.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_tables.h"
#include "shader_SizeCurve.h"
#include "shader_Triple.h"

namespace vaporel::tovra {
namespace {

constexpr int32_t kChannelHasNothing = -101;
constexpr int32_t kCannotRender = -100;

// Every test for 0 takes a not-a-number as 0.
bool IsZero(double v) { return !(v != 0.0) || std::isnan(v); }
bool IsBlack(const Vector& c) { return IsZero(c.x) && IsZero(c.y) && IsZero(c.z); }
bool HasNoLength(const Vector& c) { return IsZero(Length(c)); }

void PrecomputeDiffuse(const Vector& color, float intensity, float roughness, float balance, Vector& scaled,
                       float& roughnessSquared, float& balanceHalf, float& balanceRest, float& orenNayarA,
                       float& orenNayarB) {
    scaled = (Triple(color) * intensity).ToVector();
    const double s2 = double{roughness} * roughness;
    roughnessSquared = static_cast<float>(s2);
    balanceHalf = static_cast<float>(0.5 * balance);
    balanceRest = static_cast<float>(1.0 - 0.5 * balance);
    orenNayarA = static_cast<float>(1.0 - 0.5 * s2 / (s2 + 0.33));
    orenNayarB = static_cast<float>(0.45 * s2 / (s2 + 0.09));
}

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

void PrecomputeLobe(const SpecularLobe& lobe) {
    if (!lobe.enabled) {
        lobe.active = 0;
        lobe.strengthsDiffer = 0;
        return;
    }
    lobe.colorScaled = (Triple(lobe.color) * lobe.intensity).ToVector();
    lobe.exponent = static_cast<float>(2.0 / lobe.size);
    lobe.sizeCurve = lobe.size;
    SpecularSizeCurve(lobe.sizeCurve);
    lobe.balanceHalf = static_cast<float>(0.5 * lobe.balance);
    lobe.balanceRest = static_cast<float>(1.0 - 0.5 * lobe.balance);
    lobe.active = HasNoLength(lobe.color) || IsZero(lobe.intensity) ||
                          (IsZero(lobe.strengthA) && IsZero(lobe.strengthB))
                      ? 0
                      : 1;
    lobe.strengthsDiffer = lobe.strengthB != lobe.strengthA ? 1 : 0;
}

}  // namespace

void PrecomputeTovraSettings(TovraSettings& s) {
    if (s.diffuseEnabled) {
        PrecomputeDiffuse(s.diffuseColor, s.diffuseIntensity, s.diffuseRoughness, s.diffuseBalance,
                          s.diffuseColorScaled, s.diffuseRoughnessSquared, s.diffuseBalanceHalf,
                          s.diffuseBalanceRest, s.diffuseOrenNayarA, s.diffuseOrenNayarB);
        s.diffuseActive = IsBlack(s.diffuseColor) || IsZero(s.diffuseIntensity) || IsZero(s.diffuseStrength) ? 0 : 1;
        PrecomputeDiffuse(s.diffuse2Color, s.diffuse2Intensity, s.diffuse2Roughness, s.diffuse2Balance,
                          s.diffuse2ColorScaled, s.diffuse2RoughnessSquared, s.diffuse2BalanceHalf,
                          s.diffuse2BalanceRest, s.diffuse2OrenNayarA, s.diffuse2OrenNayarB);
        s.diffuse2Active =
            IsBlack(s.diffuse2Color) || IsZero(s.diffuse2Intensity) || IsZero(s.diffuse2Strength) ? 0 : 1;
    } else {
        s.diffuseActive = 0;
        s.diffuse2Active = 0;
    }

    PrecomputeLobe({s.specular1Enabled, s.specular1Color, s.specular1Intensity, s.specular1Size, s.specular1Balance,
                    s.specular1StrengthA, s.specular1StrengthB, s.specular1ColorScaled, s.specular1Exponent,
                    s.specular1SizeCurve, s.specular1BalanceHalf, s.specular1BalanceRest, s.specular1Active,
                    s.specular1StrengthsDiffer});
    PrecomputeLobe({s.specular2Enabled, s.specular2Color, s.specular2Intensity, s.specular2Size, s.specular2Balance,
                    s.specular2StrengthA, s.specular2StrengthB, s.specular2ColorScaled, s.specular2Exponent,
                    s.specular2SizeCurve, s.specular2BalanceHalf, s.specular2BalanceRest, s.specular2Active,
                    s.specular2StrengthsDiffer});
    PrecomputeLobe({s.specular3Enabled, s.specular3Color, s.specular3Intensity, s.specular3Size, s.specular3Balance,
                    s.specular3StrengthA, s.specular3StrengthB, s.specular3ColorScaled, s.specular3Exponent,
                    s.specular3SizeCurve, s.specular3BalanceHalf, s.specular3BalanceRest, s.specular3Active,
                    s.specular3StrengthsDiffer});

    s.surfaceOpacityEffective = s.transparencyEnabled ? s.surfaceOpacity : 1.0f;

    if (s.reflectionEnabled) {
        s.reflectionColorScaled =
            (Triple(s.reflectionColor) * s.reflectionIntensity * s.reflectionStrength).ToVector();
        s.reflectionEdgeColorScaled =
            (Triple(s.reflectionEdgeColor) * s.reflectionEdgeIntensity * s.reflectionEdgeStrength).ToVector();
        s.reflectionTraceModeCopy = s.reflectionTraceMode;
        const bool facingZero = IsBlack(s.reflectionColor) || IsZero(s.reflectionIntensity) ||
                                IsZero(s.reflectionStrength);
        const bool edgeZero = IsBlack(s.reflectionEdgeColor) || IsZero(s.reflectionEdgeIntensity) ||
                              IsZero(s.reflectionEdgeStrength) || IsZero(s.reflectionParam1);
        s.reflectionActive = facingZero && edgeZero ? 0 : 1;
    } else {
        s.reflectionActive = 0;
    }

    const bool facingZero = IsBlack(s.facingColor) || IsZero(s.facingIntensity) || IsZero(s.facingStrength);
    const bool facingEdgeZero = IsBlack(s.facingEdgeColor) || IsZero(s.facingEdgeIntensity) ||
                                IsZero(s.facingEdgeStrength) || IsZero(s.facingParam);
    s.facingColorActive = s.facingColorEnabled && !(facingZero && facingEdgeZero) ? 1 : 0;

    if (s.environmentEnabled) {
        s.environmentColorScaled =
            (Triple(s.environmentColor) * s.environmentIntensity * s.environmentStrength).ToVector();
        s.environmentEdgeColorScaled =
            (Triple(s.environmentEdgeColor) * s.environmentEdgeIntensity * s.environmentEdgeStrength).ToVector();
        // A floating-point quotient: one step makes it infinite, and then the fan is never sampled.
        s.jitterStepSize = 2.0f / static_cast<float>(s.jitterSteps - 1);
        FillJitterTable(s.jitterTable, s.jitterAmount, s.jitterStepSize);
        const bool colorZero = HasNoLength(s.environmentColor) || IsZero(s.environmentIntensity) ||
                               IsZero(s.environmentStrength);
        const bool edgeZero = HasNoLength(s.environmentEdgeColor) || IsZero(s.environmentEdgeIntensity) ||
                              IsZero(s.environmentEdgeStrength);
        s.environmentActive = colorZero && edgeZero ? 0 : 1;
    } else {
        s.environmentActive = 0;
    }

    s.bumpActive = s.bumpEnabled && !IsZero(s.noiseType) && !IsZero(s.noiseParam1) && !IsZero(s.noiseDetail) &&
                           !IsZero(s.bumpStrength)
                       ? 1
                       : 0;
    s.bumpRangeActive = !IsZero(s.bumpRangeLow) || !IsZero(s.bumpRangeHigh) ? 1 : 0;
    s.noiseRangeActive = !IsZero(s.noiseRangeLow) || !IsZero(s.noiseRangeHigh) ? 1 : 0;

    s.modulationActive = s.modulationEnabled ? 1 : 0;
    s.modulationValid = IsZero(s.modulationAmount) || IsZero(s.modulationScale1) || IsZero(s.modulationScale2) ||
                                (!s.modulationSwitch1 && !s.modulationSwitch2 && !s.modulationSwitch3)
                            ? 0
                            : 1;
}

int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    if (!block) return kCannotRender;
    TovraSettings* settings = SettingsOf<TovraSettings>(block);
    const auto* info = static_cast<const v7::HostRenderInfo*>(renderInfo);
    const v7::HostRenderContext* context = info ? info->context : nullptr;
    bool channelRefused = false;
    if (context) {
        if (!settings || !settings->environmentChannel) return kCannotRender;
        bool began = false;
        if (settings->environmentEnabled) {
            const int32_t answer = hvx7::BaseChannel::BeginSampling(settings->environmentChannel, renderInfo);
            if (answer == kChannelHasNothing) {
                channelRefused = true;
                settings->environmentActive = 0;
            } else if (answer != 0) {
                return kCannotRender;
            } else {
                began = true;
            }
        }
        const int32_t threads = hvx7::HostSlot<v7::shading::ThreadCount>()(context);
        ShaderThreadData* records = AllocateThreadRecords<ShaderThreadData>(*block, threads);
        if (!records) {
            if (began) hvx7::BaseChannel::EndSampling(settings->environmentChannel);
            return 0;
        }
        if (began) block->samplingBegun |= kEnvironmentSampling;
        const v7::HostRenderDescription* description = hvx7::HostSlot<v7::shading::RenderDescription>()(context, 0);
        const int32_t depthLimit = description ? description->traceDepthLimit : 0;
        const double filterScale =
            static_cast<float>(context->filterPixels) * (double{settings->renderScale} * context->filterScale);
        const bool noise = settings->bumpEnabled && settings->noiseType != 0;
        for (int32_t i = 0; i < block->threadCount; ++i) {
            ShaderThreadData& record = records[i];
            record.traceBaseDepth = -1;
            record.jitterCursor = 0;
            record.traceDepthLimit = depthLimit;
            record.noiseFilterScale = static_cast<float>(filterScale);
            record.renderBump = noise && settings->bumpStrength != 0.0f ? 1 : 0;
            record.renderNoiseTint = noise && settings->noiseTintStrength != 0.0f ? 1 : 0;
        }
    } else if (!settings) {
        return 1;
    }
    PrecomputeTovraSettings(*settings);
    NoiseScaleMapping(*settings, settings->noiseType, settings->noiseDetail);
    if (channelRefused) settings->environmentActive = 0;
    return 1;
}

void FreeRender(ShaderInstanceData* block) {
    if (!block) return;
    FreeThreadRecords(*block);
    const TovraSettings* settings = SettingsOf<TovraSettings>(block);
    if ((block->samplingBegun & kEnvironmentSampling) && settings && settings->environmentChannel) {
        hvx7::BaseChannel::EndSampling(settings->environmentChannel);
    }
    block->samplingBegun &= ~kEnvironmentSampling;
}

void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    if (!thread || (mode != 0 && mode != 1)) return;
    thread->shadingNormal = sample->normal;
    const double* direction = sample->viewRay->direction;
    thread->toViewer = Triple(-direction[0], -direction[1], -direction[2]).ToVector();
    thread->noiseValue = 0.0f;
    const Triple geometric = sample->geometricNormal;
    const double facing = Dot(geometric, Triple(-direction[0], -direction[1], -direction[2]));
    thread->facingNormal = facing >= 0.0 ? sample->geometricNormal : (-geometric).ToVector();
}

void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out) {
    const TovraSettings* settings = SettingsOf<TovraSettings>(block);
    if (settings && out) WriteEditorColor(*out, settings->diffuseColor);
}

}  // namespace vaporel::tovra
