#pragma once
// Blocks of the stored settings stream that the shaders with these fields write in the same order;
// a shader's table joins them (Concatenated) with its own rows. Templates over the record: fields of
// one name mean the same in every shader.

#include <array>

#include "shader_Stored.h"

namespace vaporel {

// The preview flag (not compared), quality and shape, and the dialog page.
template <typename S>
constexpr auto PreviewRows() {
    return std::to_array<RecordField<S>>({
        {.field = Long(&S::previewActive), .compared = false},
        {Long(&S::previewQuality)},
        {Long(&S::previewShape)},
        {Long(&S::dialogPage)},
    });
}

// The three specular layers.
template <typename S>
constexpr auto SpecularLayerRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::specular1Mode)},
        {Vec(&S::specular1Color)},
        {Real(&S::specular1Intensity)},
        {Vec(&S::specular1ColorScaled)},
        {Real(&S::specular1StrengthA)},
        {Real(&S::specular1Size)},
        {Real(&S::specular1Balance)},
        {Real(&S::specular1Param)},
        {Vec(&S::specular1Tint)},
        {Real(&S::specular1Weight)},
        {Real(&S::specular1StrengthB)},
        {Real(&S::specular1Falloff)},
        {Long(&S::specular1Active)},
        {Real(&S::specular1Exponent)},
        {Real(&S::specular1SizeCurve)},
        {Real(&S::specular1BalanceHalf)},
        {Real(&S::specular1BalanceRest)},
        {Long(&S::specular1StrengthsDiffer)},

        {Long(&S::specular2Mode)},
        {Vec(&S::specular2Color)},
        {Real(&S::specular2Intensity)},
        {Vec(&S::specular2ColorScaled)},
        {Real(&S::specular2StrengthA)},
        {Real(&S::specular2Size)},
        {Real(&S::specular2Balance)},
        {Real(&S::specular2Param)},
        {Vec(&S::specular2Tint)},
        {Real(&S::specular2Weight)},
        {Real(&S::specular2StrengthB)},
        {Real(&S::specular2Falloff)},
        {Long(&S::specular2Active)},
        {Real(&S::specular2Exponent)},
        {Real(&S::specular2SizeCurve)},
        {Real(&S::specular2BalanceHalf)},
        {Real(&S::specular2BalanceRest)},
        {Long(&S::specular2StrengthsDiffer)},

        {Long(&S::specular3Mode)},
        {Vec(&S::specular3Color)},
        {Real(&S::specular3Intensity)},
        {Vec(&S::specular3ColorScaled)},
        {Real(&S::specular3StrengthA)},
        {Real(&S::specular3Size)},
        {Real(&S::specular3Balance)},
        {Real(&S::specular3Param)},
        {Vec(&S::specular3Tint)},
        {Real(&S::specular3Weight)},
        {Real(&S::specular3StrengthB)},
        {Real(&S::specular3Falloff)},
        {Long(&S::specular3Active)},
        {Real(&S::specular3Exponent)},
        {Real(&S::specular3SizeCurve)},
        {Real(&S::specular3BalanceHalf)},
        {Real(&S::specular3BalanceRest)},
        {Long(&S::specular3StrengthsDiffer)},
    });
}

// The first diffuse layer, its gadget first.
template <typename S>
constexpr auto DiffuseLayerRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::diffuseMode)},
        {Vec(&S::diffuseColor)},
        {Real(&S::diffuseIntensity)},
        {Long(&S::diffuseOption)},
        {Real(&S::diffuseRoughness)},
        {Real(&S::diffuseRoughnessSquared)},
        {Real(&S::diffuseOrenNayarA)},
        {Real(&S::diffuseOrenNayarB)},
        {Real(&S::diffuseStrength)},
        {Real(&S::diffuseBalance)},
        {Long(&S::diffuseActive)},
        {Real(&S::diffuseBalanceHalf)},
        {Real(&S::diffuseBalanceRest)},
    });
}

// The facing colour, its derived switch first.
template <typename S>
constexpr auto FacingColorRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::facingColorActive)},
        {Vec(&S::facingColor)},
        {Real(&S::facingIntensity)},
        {Real(&S::facingStrength)},
        {Vec(&S::facingEdgeColor)},
        {Real(&S::facingEdgeIntensity)},
        {Real(&S::facingEdgeStrength)},
        {Real(&S::facingParam)},
    });
}

// The render scale, the pattern tint, the bump mode and the two value ranges.
template <typename S>
constexpr auto TintAndRangeRows() {
    return std::to_array<RecordField<S>>({
        {Real(&S::renderScale)},
        {Vec(&S::noiseTintColor)},
        {Real(&S::noiseTintIntensity)},
        {Real(&S::noiseTintStrength)},
        {Long(&S::bumpMode)},
        {Long(&S::bumpActive)},
        {Real(&S::bumpRangeLow)},
        {Real(&S::bumpRangeHigh)},
        {Long(&S::bumpRangeActive)},
        {Real(&S::noiseRangeLow)},
        {Real(&S::noiseRangeHigh)},
        {Long(&S::noiseRangeActive)},
    });
}

// The environment with its jitter table (not compared).
template <typename S>
constexpr auto EnvironmentRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::environmentModeGadget)},
        {Vec(&S::environmentColor)},
        {Real(&S::environmentIntensity)},
        {Vec(&S::environmentColorScaled)},
        {Long(&S::environmentSwitch)},
        {Real(&S::environmentParam1)},
        {Real(&S::environmentParam2)},
        {Real(&S::environmentStrength)},
        {Real(&S::environmentParam3)},
        {Vec(&S::environmentEdgeColor)},
        {Real(&S::environmentEdgeIntensity)},
        {Vec(&S::environmentEdgeColorScaled)},
        {Real(&S::environmentEdgeStrength)},
        {Real(&S::environmentParam4)},
        {Long(&S::environmentTraceMode)},
        {Real(&S::environmentJitterParam)},
        {Long(&S::jitterSteps, 0, kMostJitterSteps)},
        {Real(&S::jitterStepSize)},
        {Real(&S::jitterAmount)},
        {.field = Reals(&S::jitterTable), .compared = false},
        {Long(&S::environmentActive)},
        {Long(&S::environmentState)},
    });
}

// The anisotropy and its modulation.
template <typename S>
constexpr auto AnisotropyRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::modulationMode)},
        {Real(&S::modulationParam1)},
        {Real(&S::anisotropyRoughnessU)},
        {Real(&S::anisotropyRoughnessV)},
        {Long(&S::modulationActive)},
        {Real(&S::modulationAmount)},
        {Real(&S::modulationScale1)},
        {Real(&S::modulationScale2)},
        {Real(&S::modulationParam4)},
        {Long(&S::modulationSwitch1)},
        {Long(&S::modulationSwitch2)},
        {Long(&S::modulationSwitch3)},
        {Long(&S::modulationValid)},
    });
}

// The values handed to the host material, stored since 123172.
template <typename S>
constexpr auto MaterialValueRows() {
    return std::to_array<RecordField<S>>({
        {.field = Bool(&S::materialParam1101), .since = kMaterialValuesVersion},
        {.field = Bool(&S::materialParam1100), .since = kMaterialValuesVersion},
        {.field = Bool(&S::materialParam1109), .since = kMaterialValuesVersion},
        {.field = Bool(&S::materialParam1108), .since = kMaterialValuesVersion},
        {.field = Real(&S::materialParam1112), .since = kMaterialValuesVersion},
        {.field = Real(&S::materialParam1102), .since = kMaterialValuesVersion},
        {.field = Real(&S::materialParam1113), .since = kMaterialValuesVersion},
        {.field = Real(&S::materialParam1114), .since = kMaterialValuesVersion},
        {.field = Real(&S::materialParam1110), .since = kMaterialValuesVersion},
        {.field = Long(&S::materialParam1111), .since = kMaterialValuesVersion},
    });
}

}  // namespace vaporel
