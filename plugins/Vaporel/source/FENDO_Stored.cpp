#include "FENDO_Stored.h"

#include <array>

#include "shader_NoiseTypes.h"
#include "shader_StoredBlocks.h"

namespace vaporel::fendo {
namespace {

using S = FendoSettings;
using L = FendoLayer;

// The first version whose values are read; versions before it keep the defaults.
inline constexpr int32_t kFirstFendoVersion = 123174;
inline constexpr int32_t kStepScaleVersion = 123175;
inline constexpr int32_t kMaterialVersion = 123176;
inline constexpr int32_t kBumpStepVersion = 123178;

// Version 123174 stored the bump strength divided by 200; versions before 123175 stored it negated.
void ScaleFirstBumpStrength(L& l, int32_t storedVersion) {
    if (storedVersion == kFirstFendoVersion) l.bumpStrength *= 200.0f;
}
template <FendoLayer S::*Layer>
void NegateBumpStrength(S& s, int32_t) {
    (s.*Layer).bumpStrength = -(s.*Layer).bumpStrength;
}
void RecomputeBumpStep1(S& s, int32_t) {
    s.bumpStep1 = ScaledBumpStep(s.layer1.bumpNoiseType, s.layer1.bumpNoiseDetail, s.bumpStepScale1, s.bumpStep1);
}
void RecomputeBumpStep2(S& s, int32_t) {
    s.bumpStep2 = ScaledBumpStep(s.layer2.bumpNoiseType, s.layer2.bumpNoiseDetail, s.bumpStepScale2, s.bumpStep2);
}

constexpr auto kHead = StoredSince(std::to_array<RecordField<S>>({
                                       {.field = Long(&S::previewActive), .compared = false},
                                       {Long(&S::layerBlend)},
                                       {Long(&S::editedLayer)},
                                       {Long(&S::layer1On)},
                                       {Long(&S::layer2On)},
                                       {Long(&S::previewQuality)},
                                       {Long(&S::previewShape)},
                                       {.field = Long(&S::selectedPage),
                                        .afterRead = &ResetPage<S, &S::selectedPage, 42029>},
                                       {.field = Long(&S::reflectionPage),
                                        .afterRead = &ResetPage<S, &S::reflectionPage, 42097>},
                                       {.field = Long(&S::noisePage), .afterRead = &ResetPage<S, &S::noisePage, 42152>},
                                       {.field = Long(&S::environmentPage),
                                        .afterRead = &ResetPage<S, &S::environmentPage, 42116>},
                                   }),
                                   kFirstFendoVersion);

constexpr auto kSwitches = StoredSince(std::to_array<RecordField<L>>({
                                           {Long(&L::diffuseOn)},
                                           {Long(&L::specular1On)},
                                           {Long(&L::specular2On)},
                                           {Long(&L::specular3On)},
                                           {Long(&L::reflectionOn)},
                                           {Long(&L::environmentOn)},
                                           {Long(&L::bumpOn)},
                                           {Long(&L::edgeColourOn)},
                                           {Long(&L::anisotropyOn)},
                                       }),
                                       kFirstFendoVersion);

constexpr auto kReflectionBlur = std::to_array<RecordField<L>>({
    {Real(&L::reflectionBlur)},
    {Long(&L::reflectionSamples, 0, kMostJitterSteps)},
    {.field = Real(&L::reflectionSampleStep), .compared = false},
    {Real(&L::reflectionBlurAmount)},
    {Long(&L::reflectionBlurMode)},
    {Long(&L::reflectionDistanceOn)},
    {Real(&L::reflectionNearDistance)},
    {Real(&L::reflectionFarDistance)},
    {Long(&L::reflectionActive)},
    {Long(&L::reflectionSpare)},
    {Long(&L::reflectionDistanceActive)},
});

constexpr auto kBump = std::to_array<RecordField<L>>({
    {Long(&L::bumpNoiseType)},
    {Long(&L::bumpFold)},
    {Real(&L::bumpNoiseDetail)},
    {Real(&L::bumpScale)},
    {.field = Real(&L::bumpStrength), .afterRead = &ScaleFirstBumpStrength},
    {Real(&L::bumpFilterScale)},
    {Vec(&L::bumpColour)},
    {Real(&L::bumpColourBrightness)},
    {Real(&L::bumpAmount)},
    {Long(&L::bumpMethod)},
    {Long(&L::bumpActive)},
    {Real(&L::bumpRemapLow)},
    {Real(&L::bumpRemapHigh)},
    {Long(&L::bumpRemapOn)},
    {Real(&L::bumpPostLow)},
    {Real(&L::bumpPostHigh)},
    {Long(&L::bumpPostOn)},
});

// A layer's 145 values.
constexpr auto kLayerBody = StoredSince(
    Concatenated(DiffuseLayerRows(kShadingFields<L>.diffuse), SpecularLayerRows<L>(),
                 ColorPairRows(kShadingFields<L>.reflection), kReflectionBlur, AmbientRows<L>(), kBump,
                 EnvironmentLookupRows(&L::environmentMode, &L::environmentOffset, &L::spareLong),
                 AnisotropyWobbleRows<L>()),
    kFirstFendoVersion);

constexpr auto kChannel = StoredSince(std::to_array<RecordField<L>>({{Channel(&L::environmentChannel)}}),
                                      kFirstFendoVersion);

// Stored and read, but neither compared nor copied.
constexpr auto kLayer2AlphaOn = StoredSince(
    std::to_array<RecordField<S>>({{.field = Long(&S::layer2AlphaOn), .compared = false, .copied = false}}),
    kFirstFendoVersion);

constexpr auto kTail = Concatenated(
    StoredSince(std::to_array<RecordField<S>>({
                    {Long(&S::dialogOption)},
                    {Long(&S::blendNoiseType1)},
                    {Real(&S::blendNoiseDetail1)},
                    {Real(&S::blendNoiseScale1)},
                    {Real(&S::blendBandWidth)},
                    {Real(&S::blendBandDistortion)},
                    {Real(&S::blendBandContrast)},
                    {Long(&S::blendNoiseType2)},
                    {Real(&S::blendNoiseDetail2)},
                    {Real(&S::blendNoiseScale2)},
                    {Real(&S::blendMixAmount)},
                    {Real(&S::blendMixContrast)},
                }),
                kFirstFendoVersion),
    std::to_array<RecordField<S>>({
        {.field = Real(&S::bumpStepScale1),
         .since = kStepScaleVersion,
         .whenAbsent = &NegateBumpStrength<&S::layer1>},
        {.field = Real(&S::bumpStepScale2),
         .since = kStepScaleVersion,
         .whenAbsent = &NegateBumpStrength<&S::layer2>},
    }),
    MaterialValueRows(kMaterialValuesOf<S>, kMaterialVersion),
    std::to_array<RecordField<S>>({
        {.field = Real(&S::bumpStep1), .since = kBumpStepVersion, .compared = false, .whenAbsent = &RecomputeBumpStep1},
        {.field = Real(&S::bumpStep2), .since = kBumpStepVersion, .compared = false, .whenAbsent = &RecomputeBumpStep2},
    }));

// The stream after the version: the head, layer 1 with its channel, layer 2 with its alpha switch
// between its switches and its body, then the tail.
struct FendoParts {
    template <typename Visit, typename... R>
    static bool Each(Visit visit, R&... records) {
        return visit(kHead, records...) && visit(kSwitches, records.layer1...) &&
               visit(kLayerBody, records.layer1...) && visit(kChannel, records.layer1...) &&
               visit(kSwitches, records.layer2...) && visit(kLayer2AlphaOn, records...) &&
               visit(kLayerBody, records.layer2...) && visit(kTail, records...);
    }
};

using Slots = StoredSettingsSlotsOf<S, FendoParts, kFendoSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::fendo
