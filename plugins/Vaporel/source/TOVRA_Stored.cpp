#include "TOVRA_Stored.h"

#include <algorithm>

#include "TOVRA_Fields.h"
#include "TOVRA_NoiseScale.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_general.h"

namespace vaporel::tovra {
namespace {

using S = TovraSettings;

constexpr int32_t kFirstStoredVersion = 123170;
constexpr int32_t kNoiseScaleFactorVersion = 123171;
constexpr int32_t kMaterialValuesVersion = 123172;
constexpr int32_t kNoiseScaleVersion = 123174;

// A change to the record after one of its stored values was read, or in place of one the stored
// version does not hold.
using Conversion = void (*)(S& settings, int32_t storedVersion);

void ResetSecondRoughness(S& s, int32_t storedVersion) {
    if (storedVersion < kMaterialValuesVersion) s.diffuse2Roughness = 1.0f;
}
void ScaleFirstBumpStrength(S& s, int32_t storedVersion) {
    if (storedVersion == kFirstStoredVersion) s.bumpStrength *= 200.0f;
}
void NegateBumpStrength(S& s, int32_t) { s.bumpStrength = -s.bumpStrength; }
void RecomputeNoiseScale(S& s, int32_t) { NoiseScaleMapping(s, s.noiseType, s.noiseDetail); }
void BoundReadJitterSteps(S& s, int32_t) { BoundJitterSteps(s); }

struct StoredField {
    Field field;
    int32_t since = kFirstStoredVersion;
    bool compared = true;
    Conversion afterRead = nullptr;
    Conversion whenAbsent = nullptr;
};

// The stream after the version, in order.
constexpr StoredField kStoredFields[] = {
    {.field = Long(&S::previewActive), .compared = false},
    {Long(&S::previewQuality)},
    {Long(&S::previewShape)},
    {Long(&S::dialogPage)},
    {Long(&S::diffuseEnabled)},
    {Long(&S::specular1Enabled)},
    {Long(&S::specular2Enabled)},
    {Long(&S::specular3Enabled)},
    {Long(&S::transparencyEnabled)},
    {Long(&S::reflectionEnabled)},
    {Long(&S::environmentEnabled)},
    {Long(&S::bumpEnabled)},
    {Long(&S::facingColorEnabled)},
    {Long(&S::modulationEnabled)},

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

    {Vec(&S::diffuse2Color)},
    {Real(&S::diffuse2Intensity)},
    {Long(&S::diffuse2Option)},
    {.field = Real(&S::diffuse2Roughness), .afterRead = &ResetSecondRoughness},
    {Real(&S::diffuse2RoughnessSquared)},
    {Real(&S::diffuse2OrenNayarA)},
    {Real(&S::diffuse2OrenNayarB)},
    {Real(&S::diffuse2Strength)},
    {Real(&S::diffuse2Balance)},
    {Long(&S::diffuse2Active)},
    {Real(&S::diffuse2BalanceHalf)},
    {Real(&S::diffuse2BalanceRest)},

    {Real(&S::transparencyAmount)},
    {Long(&S::transparencyMode)},
    {Real(&S::surfaceOpacity)},
    {Real(&S::transparencyParam2)},
    {Real(&S::refractionIndex)},
    {Real(&S::edgeOpacity)},
    {Bool(&S::transparencySwitch)},
    {Real(&S::transparencyParam5)},
    {Real(&S::transparencyParam6)},
    {Vec(&S::transparencyColor)},
    {Real(&S::transparencyColorIntensity)},
    {Vec(&S::transparencyColorScaled)},

    {.field = Long(&S::reflectionMode), .compared = false},
    {Vec(&S::reflectionColor)},
    {Real(&S::reflectionIntensity)},
    {Real(&S::reflectionStrength)},
    {Vec(&S::reflectionColorScaled)},
    {Vec(&S::reflectionEdgeColor)},
    {Real(&S::reflectionEdgeIntensity)},
    {Real(&S::reflectionEdgeStrength)},
    {Vec(&S::reflectionEdgeColorScaled)},
    {Real(&S::reflectionParam1)},
    {Real(&S::reflectionParam2)},
    {Long(&S::reflectionTraceMode)},
    {Real(&S::reflectionParam3)},
    {Real(&S::reflectionDistance)},
    {Long(&S::reflectionActive)},
    {Long(&S::reflectionSwitch)},
    {Long(&S::reflectionTraceModeCopy)},

    {Long(&S::facingColorActive)},
    {Vec(&S::facingColor)},
    {Real(&S::facingIntensity)},
    {Real(&S::facingStrength)},
    {Vec(&S::facingEdgeColor)},
    {Real(&S::facingEdgeIntensity)},
    {Real(&S::facingEdgeStrength)},
    {Real(&S::facingParam)},

    {Long(&S::noiseModeGadget)},
    {Long(&S::noiseType)},
    {Long(&S::noiseOption)},
    {Real(&S::noiseDetail)},
    {Real(&S::noiseParam1)},
    {.field = Real(&S::bumpStrength), .afterRead = &ScaleFirstBumpStrength},
    {Real(&S::noiseParam2)},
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
    {.field = Long(&S::jitterSteps), .afterRead = &BoundReadJitterSteps},
    {Real(&S::jitterStepSize)},
    {Real(&S::jitterAmount)},
    {.field = Reals(&S::jitterTable), .compared = false},
    {Long(&S::environmentActive)},
    {Long(&S::environmentState)},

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

    {Channel(&S::environmentChannel)},
    {Long(&S::generalSwitch1)},
    {Bool(&S::generalSwitch2)},
    {Long(&S::generalMode)},

    {.field = Real(&S::noiseScaleFactor), .since = kNoiseScaleFactorVersion, .whenAbsent = &NegateBumpStrength},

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

    {.field = Real(&S::noiseScale), .since = kNoiseScaleVersion, .compared = false, .whenAbsent = &RecomputeNoiseScale},
};

TovraSettings* RecordOf(ShaderInstanceData* block) { return SettingsOf<TovraSettings>(block); }

}  // namespace

bool WriteTovraSettings(const S& settings, hvx7::SerialFile& file) {
    return file.WriteLong(kTovraSettingsVersion) &&
           std::ranges::all_of(kStoredFields, [&](const StoredField& stored) {
               return WriteField(file, settings, stored.field);
           });
}

bool ReadTovraSettings(S& settings, hvx7::SerialFile& file) {
    if (!file.ReadLong(&settings.version)) return false;
    const int32_t storedVersion = settings.version;
    for (const StoredField& stored : kStoredFields) {
        if (storedVersion < stored.since) {
            if (stored.whenAbsent) stored.whenAbsent(settings, storedVersion);
            continue;
        }
        if (!ReadField(file, settings, stored.field)) return false;
        if (stored.afterRead) stored.afterRead(settings, storedVersion);
    }
    return true;
}

bool SameTovraSettings(const S& a, const S& b) {
    return std::ranges::all_of(kStoredFields, [&](const StoredField& stored) {
        return !stored.compared || SameField(a, b, stored.field);
    });
}

int32_t CopyTovraSettings(const S& source, S& destination) {
    v7::ChannelObject* channel = hvx7::BaseChannel::Clone(source.environmentChannel);
    if (!channel) {
        hvx7::ShowMessage(hvx7::String("No Environment Base Channel"), 0);
        return 0;
    }
    if (&source != &destination) {
        for (const StoredField& stored : kStoredFields) CopyField(source, destination, stored.field);
    }
    hvx7::BaseChannel::ReleaseHandle(&destination.environmentChannel);
    destination.environmentChannel = channel;
    return 1;
}

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    const S* from = RecordOf(source);
    S* to = RecordOf(destination);
    return from && to ? CopyTovraSettings(*from, *to) : 0;
}

int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) {
    const S* first = RecordOf(a);
    const S* second = RecordOf(b);
    return first && second && SameTovraSettings(*first, *second) ? 1 : 0;
}

int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) {
    S* settings = RecordOf(block);
    if (!settings) return 0;
    hvx7::SerialFile stream(file);
    return ReadTovraSettings(*settings, stream) ? 1 : 0;
}

int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) {
    const S* settings = RecordOf(block);
    if (!settings) return 0;
    hvx7::SerialFile stream(file);
    return WriteTovraSettings(*settings, stream) ? 1 : 0;
}

}  // namespace vaporel::tovra
