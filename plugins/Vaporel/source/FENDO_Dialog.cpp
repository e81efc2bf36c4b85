#include "FENDO_Dialog.h"

#include <array>

#include "FENDO_LayerCopy.h"
#include "FENDO_Stored.h"
#include "_api_v7/hvx_general.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"
#include "shader_NoiseTypes.h"

template <>
constexpr vaporel::ComponentDialogFields<vaporel::fendo::FendoLayer> vaporel::ComponentDialogFieldsOf() {
    using L = fendo::FendoLayer;
    return {.reflectionFade = &L::reflectionDistanceOn,
            .reflectionFadeActive = &L::reflectionDistanceActive,
            .reflectionFadeStart = &L::reflectionNearDistance,
            .reflectionFadeEnd = &L::reflectionFarDistance,
            .reflectionBlur = &L::reflectionBlur,
            .reflectionLineBlur = &L::reflectionBlurMode,
            .reflectionFan = {&L::reflectionSamples, &L::reflectionSampleStep, &L::reflectionBlurAmount, nullptr},
            .environmentMode = &L::environmentMode,
            .environmentOffset = &L::environmentOffset,
            .noiseScale = &L::bumpScale,
            .noisePixelScale = &L::bumpFilterScale,
            .noiseType = &L::bumpNoiseType,
            .noiseOption = &L::bumpFold,
            .noiseDetail = &L::bumpNoiseDetail,
            .bumpStrength = &L::bumpStrength,
            .bumpMode = &L::bumpMethod};
}

namespace vaporel::fendo {

const ShaderDialogKind kFendoDialogKind{
    "FENDO", FENDO_SHADER_ID, 42000, 42004, 42130, "Quillfen FENDO.tif", "Preview_Plane.hvx", 1000, &CopySettings};

namespace {

using S = FendoSettings;
using L = FendoLayer;

constexpr int32_t kEditedLayerGadget = 42009;
constexpr int32_t kBumpScaleGadget = 42172;
constexpr int32_t kEnvironmentModeGadget = 42119;
constexpr int32_t kBumpModeGadget = 42164;
// Stops the preview and marks the record before it reads its value.
constexpr int32_t kNoiseHighGadget = 42168;
// The channel interface's two values that the record keeps, in the first layer whichever is shown.
constexpr int32_t kChannelParamA = 42133, kChannelParamB = 42134;
constexpr int32_t kFirstLayerGadget = 42044, kLastLayerGadget = 42198;

constexpr int32_t kExchangeKey = 'I', kCopyKey = 'D', kToggleKey = 'T';

// A letter key in capitals.
constexpr int32_t Capital(int32_t key) { return key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key; }

// ---- The head ----

constexpr auto kHeadOwn = std::to_array<GadgetRow<S>>({
    CheckGadget(42026, &S::dialogOption).With(kQuiet),
    LongGadget(42008, &S::layerBlend).Switch(42027),
    LongGadget(kEditedLayerGadget, &S::editedLayer).With(kHandledApart),
    LongGadget(42005, &S::previewQuality).With(kHandledApart),
    LongGadget(42006, &S::previewShape).With(kHandledApart),
    LongGadget(42033, &S::blendNoiseType1),
    RealGadget(42034, &S::blendNoiseDetail1, 0.0, 20.0, 1.0),
    PercentGadget(42035, &S::blendNoiseScale1, 0.0, 100.0).Converted(&Quotient<S, 1.0>, &Quotient<S, 1.0>),
    PercentGadget(42036, &S::blendBandWidth, 0.0, 100.0),
    PercentGadget(42037, &S::blendBandDistortion, 0.0, 1000000.0),
    PercentGadget(42038, &S::blendBandContrast, -100.0, 100.0),
    LongGadget(42039, &S::blendNoiseType2),
    RealGadget(42040, &S::blendNoiseDetail2, 0.0, 20.0, 1.0),
    PercentGadget(42041, &S::blendNoiseScale2, 0.0, 1000000.0),
    PercentGadget(42042, &S::blendMixAmount, 0.0, 1000000.0),
    PercentGadget(42043, &S::blendMixContrast, -100.0, 100.0),
    LongGadget(42007, &S::selectedPage).With(kSilent | kSelectsPage),
    LongGadget(42096, &S::reflectionPage).With(kSilent),
    LongGadget(42114, &S::environmentPage).With(kSilent),
    LongGadget(42151, &S::noisePage).With(kSilent),
});
constexpr auto kHeadRows = JoinRows(HostMaterialRows<S>(42012), kHeadOwn);

// The second layer's tenth switch: shown with the second layer only, and not edited.
constexpr std::array<GadgetRow<S>, 1> kSecondLayerHead{LongGadget(42200, &S::layer2AlphaOn).With(kHandledApart)};

// Each layer's bump scale and step are head fields.
void BumpStep1(S& s) {
    s.bumpStep1 = ScaledBumpStep(s.layer1.bumpNoiseType, s.layer1.bumpNoiseDetail, s.bumpStepScale1, s.bumpStep1);
}
void BumpStep2(S& s) {
    s.bumpStep2 = ScaledBumpStep(s.layer2.bumpNoiseType, s.layer2.bumpNoiseDetail, s.bumpStepScale2, s.bumpStep2);
}
constexpr std::array<std::array<GadgetRow<S>, 1>, 2> kBumpScale{{
    {PercentGadget(kBumpScaleGadget, &S::bumpStepScale1, 0.0, kUnbounded).With(kValidated).Derive(&BumpStep1)},
    {PercentGadget(kBumpScaleGadget, &S::bumpStepScale2, 0.0, kUnbounded).With(kValidated).Derive(&BumpStep2)},
}};

constexpr auto kHeadRules = JoinRows(
    HostMaterialRules<S>(42012),
    std::array<EnablingRule<S>, 2>{{
        {42029, [](const S& s) { return On(s.layerBlend != 0); }},
        {42202, [](const S& s) { return s.editedLayer != 0 ? On(s.layer2AlphaOn != 0) : -1; }},
    }});

constexpr ComponentPage kPages[] = {
    {42011, 42010}, {42025, 42024}, {42027, 42029}, {42045, 42046}, {42053, 42054}, {42068, 42069},
    {42081, 42082}, {42094, 42095}, {42112, 42113}, {42141, 42142}, {42149, 42150}, {42174, 42175},
};

const GadgetTables<S> kTables{kHeadRows, kHeadRules, kPages, &S::selectedPage, 42003, 42007};

// ---- A layer ----

constexpr ComponentGadgetIds kIds{0, 0, 42047, {42056, 42071, 42084}, {42059, 42072, 42085}, 42096, 42143,
                                  42114, 42151, 42177};
constexpr ComponentPageGadgets kPageGadgets{42046, {42054, 42069, 42082}, 0, 42095, 42113, 42142, 42150, 42175};
constexpr int32_t kReflectionFalloff = 42106;

constexpr std::array<GadgetRow<L>, 9> kSwitches{
    LongGadget(42044, &L::diffuseOn).Switch(42045),     LongGadget(42052, &L::specular1On).Switch(42053),
    LongGadget(42067, &L::specular2On).Switch(42068),   LongGadget(42080, &L::specular3On).Switch(42081),
    LongGadget(42093, &L::reflectionOn).Switch(42094),  LongGadget(42111, &L::environmentOn).Switch(42112),
    LongGadget(42148, &L::bumpOn).Switch(42149),        LongGadget(42140, &L::edgeColourOn).Switch(42141),
    LongGadget(42173, &L::anisotropyOn).Switch(42174),
};

// A gadget of the shared groups that a layer does not hold: the head's sub-page selectors and the
// noise speed FENDO lacks.
constexpr GadgetRow<L> NotInLayer(int32_t id) { return {.id = id, .flags = kNotShown | kHandledApart}; }

constexpr auto kLayerRows = WithResetRanges(
    Replaced(JoinRows(kSwitches, DiffuseLayerRows<L, kShadingFields<L>.diffuse>(kIds.diffuseColour),
                      SpecularRows<L>(kIds), ReflectionRows<L>(kIds), ReflectionBlurRows<L>(kReflectionFalloff),
                      FacingRows<L>(kIds), EnvironmentRows<L>(kIds),
                      BumpRows<L>(kIds,
                                  BumpStrengthRow<L>(kIds).Converted(&ShownBumpStrength<L>,
                                                                     &StoredBumpStrength<L, 1.0 / 3.0>),
                                  1000.0),
                      ModulationRows<L>(kIds)),
             NotInLayer(kIds.reflection), NotInLayer(kIds.environment), NotInLayer(kIds.bump),
             NotInLayer(kIds.bump + 10),
             // The blur's jitter is shown but has no edit.
             PercentGadget(kReflectionFalloff + 3, &L::reflectionBlurAmount, 0.0, 1000.0).With(kHandledApart),
             RealGadget(kChannelParamA, &L::environmentChannelParamA, 0.0, 0.0, 0.0)
                 .With(kNotShown)
                 .Converted(nullptr, &Times<L, 0.1>),
             RealGadget(kChannelParamB, &L::environmentChannelParamB, 0.0, 0.0, 0.0)
                 .With(kNotShown)
                 .Converted(nullptr, &UnitRange<L>)),
    SilpoResetRanges(kIds));

constexpr auto kLayerRules =
    JoinRows(SectionRules<L>(kIds), ComponentPageRules<L>(kPageGadgets), ReflectionBlurRules<L>(kReflectionFalloff));

}  // namespace

FendoDialog::FendoDialog(FendoSettings& settings, v7::ElementObject* scene)
    : TableDialog(kFendoDialogKind, settings, scene, kTables) {}

FendoLayer& FendoDialog::ShownLayer() {
    FendoSettings& s = Working();
    return s.editedLayer == 0 ? s.layer1 : s.layer2;
}

bool FendoDialog::FillValues() {
    if (!BeginFill()) return false;
    PutGadgets();
    const bool second = Working().editedLayer != 0;
    PutRows<S>(Working(), kBumpScale[second ? 1 : 0]);
    if (second) PutRows<S>(Working(), kSecondLayerHead);
    PutRows<L>(ShownLayer(), kLayerRows);
    SelectPage();
    return true;
}

bool FendoDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    if (gadgetId == kKeyCommand) return HandleKey(message);
    if (gadgetId == kEditedLayerGadget) {
        int32_t layer = Working().editedLayer;
        FetchLong(gadgetId, &layer);
        if (layer != Working().editedLayer) ShowLayer(layer);
    } else if (!EditGadget(gadgetId) && gadgetId >= kFirstLayerGadget && gadgetId <= kLastLayerGadget) {
        EditLayerGadget(gadgetId);
    }
    ApplyAllRules();
    return false;
}

bool FendoDialog::EditLayerGadget(int32_t gadgetId) {
    FendoSettings& s = Working();
    switch (gadgetId) {
        case kBumpScaleGadget:
            return EditRow<S>(s, kBumpScale[s.editedLayer != 0 ? 1 : 0], gadgetId);
        case kChannelParamA:
        case kChannelParamB:
            return EditRow<L>(s.layer1, kLayerRows, gadgetId);
        case kBumpModeGadget:
            BumpModeCommand(*this, gadgetId, ShownLayer());
            return true;
        case kEnvironmentModeGadget:
            hvx7::ShowMessage(hvx7::String("Environment Function - Really does do something!!!"), 48);
            break;
        case kNoiseHighGadget:
            MarkChanged();
            break;
        default:
            break;
    }
    return EditRow<L>(ShownLayer(), kLayerRows, gadgetId);
}

void FendoDialog::ShowLayer(int32_t layer) {
    FendoSettings& s = Working();
    if (s.layerBlend == 0) Preview().StopRender();
    s.editedLayer = layer;
    FillValues();
    if (s.layerBlend == 0) s.changed = 1;
}

void FendoDialog::RefreshStates() {
    FendoSettings& s = Working();
    FendoLayer& layer = ShownLayer();
    DeriveLayerValues(layer);
    (s.editedLayer == 0 ? s.layer1On : s.layer2On) = 1;
    ApplyAllRules();
}

void FendoDialog::ApplyAllRules() {
    ApplyEnablingRules();
    ApplyRules<L>(ShownLayer(), kLayerRules);
}

// With the platform's command qualifier (2 on platform 1, 16 on platform 2): I exchanges the
// layers, D copies the other layer onto the shown one, T shows the other layer.
bool FendoDialog::HandleKey(const hvx7::BaseContainer& message) {
    const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
    const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
    if (StopsPreview(key)) return false;
    const int32_t platform = hvx7::PlatformKind();
    if (platform != 1 && platform != 2) return false;
    if ((qualifier & (platform == 1 ? 2 : 16)) == 0) return false;
    FendoSettings& s = Working();
    switch (Capital(key)) {
        case kExchangeKey:
        case kCopyKey:
            Preview().StopRender();
            if (Capital(key) == kExchangeKey) {
                ExchangeLayers(s);
            } else {
                CopyOtherLayer(s);
            }
            FillValues();
            s.changed = 1;
            return true;
        case kToggleKey: {
            int32_t shown = 0;
            FetchLong(kEditedLayerGadget, &shown);
            ShowLayer(shown == 0 ? 1 : 0);
            return true;
        }
        default:
            return false;
    }
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<FendoDialog>(block, element, kFendoDialogKind, &ConstructFendoSettings);
}

}  // namespace vaporel::fendo
