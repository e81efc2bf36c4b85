/*
 * Runs SILPO's settings dialog from constant tables that tie gadget ids to fields of the working
 * record, to the conditions that enable them and to the pages they sit on. The base dialog fills
 * and edits the plain gadgets from these tables, while the two gradients and the bump mode are
 * handled by their own code. A command is offered to the gradients first, then to the bump mode,
 * then to the table, and the enabling rules run again afterwards. The record remembers which
 * gradient was used last, and that decides where key presses go.
 */
#include "SILPO_Dialog.h"

#include <array>

#include "SILPO_Stored.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"

// This specialisation has to stand ahead of whatever first instantiates the template for SILPO's
// record, so keep it above the tables.
template <>
constexpr vaporel::ComponentDialogFields<vaporel::silpo::SilpoSettings> vaporel::ComponentDialogFieldsOf() {
    using S = silpo::SilpoSettings;
    ComponentDialogFields<S> fields = SilpoNamedDialogFields<S>();
    fields.diffusePage = &S::diffusePage;
    fields.transparencyEnabled = &S::transparencyEnabled;
    fields.reflectionFade = &S::reflectionDistanceEnabled;
    fields.reflectionFadeActive = &S::reflectionDistanceActive;
    return fields;
}

namespace vaporel::silpo {

const ShaderDialogKind kSilpoDialogKind{
    "SILPO", SILPO_SHADER_ID, 46000, 46004, 46145, "Quillfen SILPO.tif", "Preview_Plane.hvx", 500, &CopySettings};

namespace {

using S = SilpoSettings;
using Row = GadgetRow<S>;

// The lists of three hold one id per specular layer. Their spacing is uneven (46056, 46071,
// 46084), so the ids are written out and not computed from a base.
constexpr ComponentGadgetIds kIds{46036, 46018, 46024, {46056, 46071, 46084}, {46059, 46072, 46085}, 46111, 46158,
                                  46129, 46166, 46192};
constexpr ComponentPageGadgets kPageGadgets{46023, {46054, 46069, 46082}, 46096, 46110, 46128, 46157, 46165, 46190};

constexpr GradientGadgetIds kColourGradient{46011, 46012, 46013};
constexpr GradientGadgetIds kTransparencyGradient{46015, 46016, 46017};
constexpr int32_t kTransparencyGradientGroup = 46014;
constexpr int32_t kBumpModeGadget = 46179;
// Stops the preview and marks the record before it reads its value.
constexpr int32_t kBumpNoiseHighGadget = 46183;

// Recomputes the bump step after an edit of its scale, since the step also depends on the noise
// type and detail.
void BumpStep(S& s) { ComputeBumpStep(s, s.noiseType, s.noiseDetail); }
// Keeps the scaled colour in line with the colour and the brightness, which a single gadget edits
// together.
void TransparencyColour(S& s) {
    s.transparencyColorScaled = Scaled(s.transparencyColor, s.transparencyColorBrightness);
}

constexpr std::array<Row, 3> kDialogWide{
    LongGadget(46005, &S::previewQuality).With(kHandledApart),
    LongGadget(46006, &S::previewShape).With(kHandledApart),
    PercentGadget(46187, &S::bumpSampleStepScale, 0.0, kUnbounded).With(kValidated).Derive(&BumpStep),
};

// The amount of the first layer may be negative: it then blends the colour toward the lit colour.
constexpr auto kDiffuse =
    Replaced(DiffuseRows<S>(kIds),
             PercentGadget(46027, &S::diffuseAmount, -1000.0, 1000.0).With(kValidated | kNegative));

// The transparency's gadgets, refraction included.
constexpr std::array<Row, 10> kTransparency{
    CheckGadget(46093, &S::totalReflectionFallback),
    PercentGadget(46098, &S::transparencyAmount, 0.0, 100.0),
    PercentGadget(46099, &S::transparencyParam1, 0.0, 100.0),
    PercentGadget(46100, &S::transparencyParam2, 0.0, 100.0),
    RealGadget(46101, &S::refractionIndex, 0.0, 100000.0, 0.01),
    PercentGadget(46102, &S::transparencyParam3, 0.0, 100000.0),
    CheckGadget(46104, &S::detectExit),
    PercentGadget(46105, &S::transparencyParam4, 0.0, 100.0).Step(0.1),
    MetersGadget(46106, &S::transparencyDistance, 0.0, 10000000.0),
    ColourGadget(46107, &S::transparencyColor, &S::transparencyColorBrightness).Derive(&TransparencyColour),
};

// The id given to Switch is a second gadget tied to the same field; the same id opens that
// component's pair in kPages.
constexpr std::array<Row, 14> kGeneralAndSwitches{
    CheckGadget(46050, &S::extraFlag1).With(kQuiet),
    CheckGadget(46051, &S::extraFlag2),
    LongGadget(46007, &S::selectedPage).With(kSilent | kSelectsPage),
    LongGadget(46009, &S::angleGradientsEnabled).Switch(46010),
    LongGadget(46021, &S::diffuseEnabled).Switch(46022),
    LongGadget(46052, &S::specular1Enabled).Switch(46053),
    LongGadget(46067, &S::specular2Enabled).Switch(46068),
    LongGadget(46080, &S::specular3Enabled).Switch(46081),
    LongGadget(46094, &S::transparencyEnabled).Switch(46097),
    LongGadget(46108, &S::reflectionEnabled).Switch(46109),
    LongGadget(46126, &S::environmentEnabled).Switch(46127),
    LongGadget(46163, &S::noiseEnabled).Switch(46164),
    LongGadget(46155, &S::ambientEnabled).Switch(46156),
    LongGadget(46188, &S::anisotropyEnabled).Switch(46189),
};

// Every gadget, in the order the fill puts them; the gradients' are their own.
constexpr auto kRows = JoinRows(
    kDialogWide, HostMaterialRows<S>(kIds.hostMaterial), kDiffuse, DiffuseLayerRows<S, kSecondDiffuseLayer>(46029),
    SpecularRows<S>(kIds), kTransparency, ReflectionRows<S>(kIds), ReflectionBlurRows<S>(46121), FacingRows<S>(kIds),
    EnvironmentRows<S>(kIds),
    BumpRows<S>(kIds,
                BumpStrengthRow<S>(kIds).Converted(&ShownBumpStrength<S>, &StoredBumpStrength<S, 1.0 / 3.0>),
                1000.0),
    ModulationRows<S>(kIds), kGeneralAndSwitches);
// The inner call applies SILPO's ranges for the shared ids; the outer one adds the range of -500
// to 500 for gadget 46033.
constexpr auto kGadgets = WithResetRanges(WithResetRanges(kRows, SilpoResetRanges(kIds)),
                                          std::array{ResetRange{46033, -500.0, 500.0}});

// The first id of a pair is the component's switch from the table above, except 46035 and 46049,
// which have no switch there. The second is the page group, and must agree with kPageGadgets where
// that names the page.
constexpr ComponentPage kPages[] = {
    {46010, 46008}, {46022, 46023}, {46035, 46034}, {46049, 46048}, {46053, 46054}, {46068, 46069}, {46081, 46082},
    {46097, 46096}, {46109, 46110}, {46127, 46128}, {46156, 46157}, {46164, 46165}, {46189, 46190},
};

// The transparency condition appears twice because the gradient group 46014 is a separate target
// from the transparency page. Gadget 46031 depends on the second diffuse layer's model being 1.
constexpr std::array<EnablingRule<S>, 3> kOwnRules{{
    TransparencyRule<S>(kTransparencyGradientGroup),
    TransparencyRule<S>(kPageGadgets.transparency),
    {46031, [](const S& s) { return On(s.diffuse2Model == 1); }},
}};
// The base 46121 must equal the one given to ReflectionBlurRows in kRows, or the rules would
// address other gadgets than the rows.
constexpr auto kRules = JoinRows(ComponentRules<S>(kIds), ComponentPageRules<S>(kPageGadgets), kOwnRules,
                                 ReflectionBlurRules<S>(46121));

const GadgetTables<S> kTables{kGadgets, kRules, kPages, &S::selectedPage, 46003, 46007};

}  // namespace

// Both gradients are tied to the caller's record and to this dialog, so the record has to outlive
// the dialog.
SilpoDialog::SilpoDialog(SilpoSettings& settings, v7::ElementObject* scene)
    : TableDialog(kSilpoDialogKind, settings, scene, kTables),
      colourGradient_(*this, settings.angleColorGradient, kColourGradient, false, true),
      transparencyGradient_(*this, settings.angleTransparencyGradient, kTransparencyGradient, true, true) {}

SilpoDialog::~SilpoDialog() { Preview().StopRender(); }

void SilpoDialog::BindShaderAreas() {
    colourGradient_.Bind();
    transparencyGradient_.Bind();
}

// Gives up before touching a gadget if the fill cannot begin. Otherwise keys start out on the
// colour gradient, and the page is selected once the values are in place.
bool SilpoDialog::FillValues() {
    if (!BeginFill()) return false;
    Working().editedGradient = 0;
    PutGadgets();
    colourGradient_.Fill();
    transparencyGradient_.Fill();
    SelectPage();
    return true;
}

// Any value other than 1 means the colour gradient, so a fresh 0 needs no special case.
GradientGadgets& SilpoDialog::EditedGradient() {
    return Working().editedGradient == 1 ? transparencyGradient_ : colourGradient_;
}

// Key presses leave early with their own answer and skip the enabling rules. Other commands return
// false, whoever handled them.
bool SilpoDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    if (gadgetId == kKeyCommand) return HandleKey(message);
    S& s = Working();
    if (colourGradient_.Command(gadgetId)) {
        s.editedGradient = 0;
    } else if (transparencyGradient_.Command(gadgetId)) {
        s.editedGradient = 1;
    } else if (gadgetId == kBumpModeGadget) {
        BumpModeCommand(*this, gadgetId, s);
    } else {
        // The mark has to come before EditGadget, which reads the gadget's value into the record.
        if (gadgetId == kBumpNoiseHighGadget) MarkChanged();
        EditGadget(gadgetId);
    }
    ApplyEnablingRules();
    return false;
}

// A key that stops the preview is not passed on to the gradient. For other keys the answer is true
// only if the gradient consumed them.
bool SilpoDialog::HandleKey(const hvx7::BaseContainer& message) {
    const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
    if (StopsPreview(key)) return false;
    return EditedGradient().Key(key, message.ReadLong(halvex::field::kInputQualifier, 0)) == GradientKey::kConsumed;
}

// The rules come last so that they see the activity flags derived just before from the switches
// and amounts.
void SilpoDialog::RefreshStates() {
    S& s = Working();
    DeriveComponentActivity(s);
    DeriveDiffuseActivity(s, kSecondDiffuseLayer);
    s.bumpActive = NoiseBumpActive(s);
    DeriveReflectionTraced(s);
    ApplyEnablingRules();
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<SilpoDialog>(block, element, kSilpoDialogKind, &ConstructSilpoSettings);
}

}  // namespace vaporel::silpo
