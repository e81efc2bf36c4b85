/*
 * Describes a two-layer settings dialog as tables of gadgets and enabling rules, and opens it on a
 * shader's record. The head's table works on the whole record, the layer's on whichever layer
 * editedLayer names, so one set of gadgets serves both. The base dialog fills gadgets from these
 * rows and writes commands back through them; the overrides here add the fill order, the bump's
 * active flag and the two layer actions.
 */
#include "FENDO_Dialog.h"

#include <array>

#include "FENDO_LayerCopy.h"
#include "FENDO_LayerGadgets.h"
#include "FENDO_Stored.h"
#include "_api_v7/hvx_general.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"
#include "shader_NoiseTypes.h"
#include "shader_Utilities.h"

namespace vaporel::fendo {

// The layer selector is found as the layout id plus 9, 42000 + 9 = 42009, so the row for
// editedLayer has to keep that id.
const ShaderDialogKind kFendoDialogKind{
    "FENDO", FENDO_SHADER_ID, 42000, 42004, 42130, "Quillfen FENDO.tif", "Preview_Plane.hvx", 1000, &CopySettings};

namespace {

using S = FendoSettings;

// ---- The head ----

constexpr auto kHeadOwn = std::to_array<GadgetRow<S>>({
    CheckGadget(42026, &S::dialogOption).With(kQuiet),
    LongGadget(42008, &S::layerBlend).Switch(42027),
    LongGadget(42009, &S::editedLayer).With(kHandledApart),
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

// 42202 follows the second layer's switch and gets -1 instead of a state while the first layer is
// shown, when 42200 is not filled either.
constexpr auto kHeadRules = JoinRows(
    HostMaterialRules<S>(42012),
    std::array<EnablingRule<S>, 2>{{
        {42029, [](const S& s) { return On(s.layerBlend != 0); }},
        {42202, [](const S& s) { return s.editedLayer != 0 ? On(s.layer2AlphaOn != 0) : -1; }},
    }});

// Each pair starts with a switch's target, for a layer section the switch id + 1, and ends with
// the page it belongs to: diffuse switch 42044 leads to 42045 and page 42046. The pages must agree
// with those in kLayer.
constexpr ComponentPage kPages[] = {
    {42011, 42010}, {42025, 42024}, {42027, 42029}, {42045, 42046}, {42053, 42054}, {42068, 42069},
    {42081, 42082}, {42094, 42095}, {42112, 42113}, {42141, 42142}, {42149, 42150}, {42174, 42175},
};

const GadgetTables<S> kTables{kHeadRows, kHeadRules, kPages, &S::selectedPage, 42003, 42007};

// ---- A layer ----

constexpr LayerGadgetIds kLayer{
    .groups = {0, 0, 42047, {42056, 42071, 42084}, {42059, 42072, 42085}, 42096, 42143, 42114, 42151, 42177},
    .pages = {42046, {42054, 42069, 42082}, 0, 42095, 42113, 42142, 42150, 42175},
    .reflectionFalloff = 42106,
    .switches = {42044, 42052, 42067, 42080, 42093, 42111, 42148, 42140, 42173},
};
// Switches are read by position, bump (42148) before edge colour (42140), so sorting kLayer's ids
// would tie them to the wrong fields.
constexpr auto kLayerRows = LayerRows(kLayer);
constexpr auto kLayerRules = LayerRules(kLayer);
// Only ids from 42044 to 42198 that the head did not take reach the layer's table. 42172 must stay
// the bump group's id + 21, 42151 + 21, by which the base dialog recognises the bump scale.
const LayerTables<S> kLayerTables{kLayer, kLayerRows, kLayerRules, BumpScaleRows<S>(42172), 42044, 42198};

}  // namespace

FendoDialog::FendoDialog(FendoSettings& settings, v7::ElementObject* scene)
    : LayerDialog(kFendoDialogKind, settings, scene, kTables, kLayerTables) {}

// Also runs after each layer switch, exchange or copy, so it has to refill everything that depends
// on editedLayer.
bool FendoDialog::FillValues() {
    if (!LocalResource().LoadedOrShown() || !BeginFill()) return false;
    PutGadgets();
    PutLayer();
    if (Working().editedLayer != 0) PutRows<S>(Working(), kSecondLayerHead);
    SelectPage();
    return true;
}

// The dialog takes the bump as active by its strength alone; the render preparation also by the
// noise colour's amount.
void FendoDialog::DeriveShaderLayerValues() {
    // Runs before the enabling rules are applied, so they see the new flag. A noise type of 0 or a
    // zero scale, detail or strength clears it, and LayerNormal then leaves the normal alone.
    FendoLayer& l = ShownLayer();
    l.bumpActive = On(l.bumpOn && l.bumpNoiseType != 0 && !IsZero(l.bumpScale) && !IsZero(l.bumpNoiseDetail) &&
                      !IsZero(l.bumpStrength));
}

// The member hides the free function of the same name, hence the qualifier. The result can be
// dropped because a failed exchange has already shown its message.
void FendoDialog::ExchangeLayers() { fendo::ExchangeLayers(Working()); }

void FendoDialog::CopyOtherLayer() { fendo::CopyOtherLayer(Working()); }

namespace {

void KeepEditedMaterial(FendoSettings& working, v7::ElementObject* material) { working.editedMaterial = material; }

}  // namespace

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<FendoDialog>(block, element, kFendoDialogKind, &ConstructFendoSettings,
                                           kMaterialValueOrder, {.opened = &KeepEditedMaterial});
}

}  // namespace vaporel::fendo
