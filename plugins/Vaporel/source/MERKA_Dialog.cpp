/*
 * Drives MERKA's settings dialog from constant tables: rows tie gadget ids to members of the
 * settings record with their limits and conversions, rules enable gadgets, and page entries pair
 * gadgets with pages. FillValues puts the values into the gadgets; HandleCommand passes a later
 * change to the bump mode handler, the gradient or the row table and then applies the rules again.
 * RefreshStates derives from the working record which components are active, which the render code
 * reads.
 */
#include "MERKA_Dialog.h"

#include <algorithm>
#include <array>

#include "MERKA_Stored.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"

// An explicit specialisation has to be declared before the first use that would instantiate the
// general template, so it stands ahead of the row tables.
template <>
constexpr vaporel::ComponentDialogFields<vaporel::merka::MerkaSettings> vaporel::ComponentDialogFieldsOf() {
    using S = merka::MerkaSettings;
    // The shared TOVRA fields come first and three of them are then replaced; assigning before
    // this call would lose the replacements.
    ComponentDialogFields<S> fields = TovraNamedDialogFields<S>();
    fields.reflectionBlur = &S::reflectionJitterParam;
    fields.reflectionLineBlur = &S::reflectionSpare;
    fields.reflectionFan = merka::kReflectionJitter;
    return fields;
}

namespace vaporel::merka {

// The extern declaration in MERKA_Dialog.h gives this constant external linkage; a plain const at
// namespace scope would be local to this file.
const ShaderDialogKind kMerkaDialogKind{
    "MERKA", MERKA_SHADER_ID, 49000, 49004, 49144, "Quillfen MERKA.tif", "Preview_Plane.hvx", 500, &CopySettings};

namespace {

using S = MerkaSettings;
using Row = GadgetRow<S>;

constexpr ComponentGadgetIds kIds{49038, 49025, 49031, {49057, 49072, 49085}, {49060, 49073, 49086}, 49110, 49157,
                                  49128, 49165, 49191};
constexpr ComponentPageGadgets kPageGadgets{49030, {49055, 49070, 49083}, 49096, 49109, 49127, 49156, 49164, 49189};

constexpr GradientGadgetIds kGradientGadgets{49011, 49012, 49013};
constexpr int32_t kReflectionFalloff = 49120;
constexpr int32_t kBumpModeGadget = 49178;

// Values derived on a change, beyond the shared components'.
void NoiseScale(S& s) { s.noiseScale = static_cast<float>(s.noiseScaleFactor * 0.01); }

constexpr double kPatternLimit = 10000000.0;

// An edit also refreshes noiseScale through NoiseScale: a factor of 250 gives 2.5. PerturbNormal
// multiplies the tangents by noiseScale to place its four bump points.
constexpr std::array<Row, 1> kNoiseScaleFactor{
    PercentGadget(49186, &S::noiseScaleFactor, 0.0, kUnbounded).With(kValidated).Derive(&NoiseScale),
};

// In the order the fill puts them; a quotient shows 0 for 0 and stores a typed 0 as 0.
constexpr std::array<Row, 11> kPattern{
    PercentGadget(49023, &S::patternParam9, -kPatternLimit, kPatternLimit).With(kValidated | kNegative),
    PercentGadget(49014, &S::patternParam0, 0.0, kPatternLimit)
        .With(kValidated)
        .Converted(&Quotient<S, 8.0>, &Quotient<S, 8.0>),
    PercentGadget(49015, &S::patternParam1, 0.0, kPatternLimit).With(kValidated),
    PercentGadget(49017, &S::patternParam3, 0.0, kPatternLimit)
        .With(kValidated)
        .Converted(&Times<S, 5.0>, &Times<S, 0.2>),
    PercentGadget(49018, &S::patternParam4, 0.0, kPatternLimit)
        .With(kValidated)
        .Converted(&Quotient<S, 1.0>, &Quotient<S, 1.0>),
    PercentGadget(49019, &S::patternParam5, 0.0, kPatternLimit).With(kValidated),
    PercentGadget(49020, &S::patternParam6, 0.0, kPatternLimit)
        .With(kValidated)
        .Converted(&Quotient<S, 0.025>, &Quotient<S, 0.025>),
    PercentGadget(49021, &S::patternParam7, 0.0, kPatternLimit).With(kValidated),
    PercentGadget(49022, &S::patternParam8, 0.0, kPatternLimit)
        .With(kValidated)
        .Converted(&Quotient<S, 1.5>, &Quotient<S, 1.5>),
    PercentGadget(49024, &S::patternParam10, -kPatternLimit, kPatternLimit).With(kValidated | kNegative),
    PercentGadget(49016, &S::patternParam2, 0.0, kPatternLimit)
        .With(kValidated)
        .Converted(&Quotient<S, 25.0>, &Quotient<S, 25.0>),
};

// 49095 only shows the transparency switch: MERKA has no transparency.
constexpr std::array<Row, 13> kGeneralAndSwitches{
    CheckGadget(49052, &S::generalSwitch1).With(kQuiet),
    LongGadget(49007, &S::dialogPage).With(kSilent | kSelectsPage),
    LongGadget(49009, &S::gradientEnabled).Switch(49010),
    LongGadget(49028, &S::diffuseEnabled).Switch(49029),
    LongGadget(49053, &S::specular1Enabled).Switch(49054),
    LongGadget(49068, &S::specular2Enabled).Switch(49069),
    LongGadget(49081, &S::specular3Enabled).Switch(49082),
    LongGadget(49095, &S::transparencyEnabled).With(kHandledApart),
    LongGadget(49107, &S::reflectionEnabled).Switch(49108),
    LongGadget(49125, &S::environmentEnabled).Switch(49126),
    LongGadget(49162, &S::bumpEnabled).Switch(49163),
    LongGadget(49154, &S::facingColorEnabled).Switch(49155),
    LongGadget(49187, &S::modulationEnabled).Switch(49188),
};

// Every gadget of the table, in the order the fill puts them; the gradient's are the dialog's own.
constexpr auto kGadgets = JoinRows(
    kNoiseScaleFactor, HostMaterialRows<S>(kIds.hostMaterial), kPattern, DiffuseRows<S>(kIds), SpecularRows<S>(kIds),
    ReflectionRows<S>(kIds), ReflectionBlurRows<S>(kReflectionFalloff), FacingRows<S>(kIds), EnvironmentRows<S>(kIds),
    BumpRows<S>(kIds, BumpStrengthRow<S>(kIds), 10000.0), ModulationRows<S>(kIds), kGeneralAndSwitches);

// Where a component has a switch in kGeneralAndSwitches, the first id repeats the second gadget of
// that switch, as 49029 does for diffuse, and the second id is its page. Both tables must change
// together. Page 49096 of kPageGadgets has no entry here.
constexpr ComponentPage kPages[] = {
    {49010, 49008}, {49037, 49036}, {49051, 49050}, {49029, 49030}, {49054, 49055}, {49069, 49070},
    {49082, 49083}, {49108, 49109}, {49126, 49127}, {49155, 49156}, {49163, 49164}, {49188, 49189},
};

// The transparency rule is included although MERKA has no transparency and kPages no page for it.
constexpr auto kRules =
    JoinRows(ComponentRules<S>(kIds), ComponentPageRules<S>(kPageGadgets),
             std::array{TransparencyRule<S>(kPageGadgets.transparency)}, ReflectionBlurRules<S>(kReflectionFalloff));

// 49007 is also the gadget of the dialogPage row in kGeneralAndSwitches, so the two must stay the
// same.
const GadgetTables<S> kTables{kGadgets, kRules, kPages, &S::dialogPage, 49003, 49007};

}  // namespace

// The base is built before gradient_, which is given the dialog itself and the gradient inside the
// same settings.
MerkaDialog::MerkaDialog(MerkaSettings& settings, v7::ElementObject* scene)
    : TableDialog(kMerkaDialogKind, settings, scene, kTables),
      gradient_(*this, settings.gradient, kGradientGadgets, false, false) {}

// A destructor's body runs before its members and base are destroyed, so gradient_ still exists
// while the render is stopped.
MerkaDialog::~MerkaDialog() { Preview().StopRender(); }

void MerkaDialog::BindShaderAreas() { gradient_.Bind(); }

// When the fill cannot begin, it answers false before putting a value. The page is selected last,
// after the rows and the gradient have been filled.
bool MerkaDialog::FillValues() {
    if (!BeginFill()) return false;
    PutGadgets();
    gradient_.Fill();
    SelectPage();
    return true;
}

// Answers true just for a key the gradient used; a gadget command answers false even when it was
// handled.
bool MerkaDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    if (gadgetId == kKeyCommand) {
        const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
        // The preview has first claim on a key, so the gradient does not see one that stops it.
        if (StopsPreview(key)) return false;
        return gradient_.Key(key, message.ReadLong(halvex::field::kInputQualifier, 0)) != GradientKey::kIgnored;
    }
    // The order decides who owns an id: bump mode first, then the gradient, and the table gets
    // what the gradient declines.
    if (gadgetId == kBumpModeGadget) {
        BumpModeCommand(*this, gadgetId, Working());
    } else if (!gradient_.Command(gadgetId)) {
        EditGadget(gadgetId);
    }
    // Runs after each gadget command, since the edited value may be a switch or a number that
    // other gadgets depend on.
    ApplyEnablingRules();
    return false;
}

void MerkaDialog::RefreshStates() {
    S& s = Working();
    DeriveComponentActivity(s);
    // All four conditions must hold. With the switch on but a strength of 0 the bump is inactive,
    // and PerturbNormal evaluates the pattern once instead of five times. A negative strength
    // keeps it active and tilts the normal the other way.
    s.bumpActive = On(s.bumpEnabled && s.noiseType != 0 && s.noiseDetail != 0.0f && s.bumpStrength != 0.0f);
    ApplyEnablingRules();
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<MerkaDialog>(block, element, kMerkaDialogKind, &ConstructMerkaSettings);
}

}  // namespace vaporel::merka
