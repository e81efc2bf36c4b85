/*
 * Describes the settings dialog as tables and routes its events through them: rows bind gadget ids
 * to members of the working record, rules decide what is enabled, and pages pair the ids of each
 * section. The constructor hands the tables to the TableDialog base, whose helpers the overrides
 * call for filling, editing and enabling. A fill begins with BeginFill, puts the gadgets and then
 * selects the page. An ordinary command changes the record first and reapplies the rules
 * afterwards, while the activity flags are derived in RefreshStates.
 */
#include "TOVRA_Dialog.h"

#include <algorithm>
#include <array>

#include "TOVRA_NoiseScale.h"
#include "TOVRA_Stored.h"
#include "_api_v7/hvx_general.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"

// An explicit specialisation must be declared before anything instantiates the general template,
// so this stays above the tables and the dialog class code that may need it.
template <>
constexpr vaporel::ComponentDialogFields<vaporel::tovra::TovraSettings> vaporel::ComponentDialogFieldsOf() {
    return TovraNamedDialogFields<tovra::TovraSettings>();
}

namespace vaporel::tovra {

const ShaderDialogKind kTovraDialogKind{
    "TOVRA", TOVRA_SHADER_ID, 44000, 44004, 44130, "Quillfen TOVRA.tif", "Preview_Plane_B.hvx", 500, &CopySettings};

namespace {

using S = TovraSettings;
using Row = GadgetRow<S>;

// The ids are matched by position, and the row and rule builders below take them from here.
// Swapping two of them would bind a gadget to the wrong member without a compile error.
constexpr ComponentGadgetIds kIds{44026, 44008, 44014, {44046, 44061, 44074}, {44049, 44062, 44075}, 44099, 44143,
                                  44114, 44151, 44177};
constexpr ComponentPageGadgets kPageGadgets{44013, {44044, 44059, 44072}, 44084, 44098, 44113, 44142, 44150, 44175};

// Keeps the stored product in step with its two sources; the colour row names it as its derivation
// because that one gadget covers both colour and intensity.
void TransparencyColour(S& s) { s.transparencyColorScaled = Scaled(s.transparencyColor, s.transparencyColorIntensity); }
void NoiseScale(S& s) { NoiseScaleMapping(s, s.noiseType, s.noiseDetail); }

// The noise scale factor is bounded below by 0 and has no upper bound. Its row derives noiseScale
// again, since the factor is only an input to that value.
constexpr std::array<Row, 3> kDialogWide{
    LongGadget(44005, &S::previewQuality).With(kHandledApart),
    LongGadget(44006, &S::previewShape).With(kHandledApart),
    PercentGadget(44172, &S::noiseScaleFactor, 0.0, kUnbounded).With(kValidated).Derive(&NoiseScale),
};

// The second diffuse layer's roughness goes to 100 %.
constexpr auto kSecondDiffuse =
    Replaced(DiffuseLayerRows<S, kSecondDiffuseLayer>(44019),
             PercentGadget(44021, &S::diffuse2Roughness, 0.0, 100.0)
                 .With(kValidated)
                 .Derive(&DiffuseRoughness<S, kSecondDiffuseLayer>));

// Limits differ by row: the plain opacities stop at 100 %, while the edge opacity and the two
// reflection values may go well beyond it.
constexpr std::array<Row, 12> kTransparencyAndReflection{
    LongGadget(46095, &S::transparencyMode),
    PercentGadget(44086, &S::transparencyAmount, 0.0, 100.0),
    PercentGadget(44087, &S::surfaceOpacity, 0.0, 100.0),
    PercentGadget(44088, &S::transparencyParam2, 0.0, 100.0),
    RealGadget(44089, &S::refractionIndex, 0.0, 100000.0, 0.01),
    PercentGadget(44090, &S::edgeOpacity, 0.0, 100000.0),
    CheckLongGadget(44092, &S::transparencySwitch),
    PercentGadget(44093, &S::transparencyParam5, 0.0, 100.0).Step(0.1),
    MetersGadget(44094, &S::transparencyParam6, 0.0, 10000000.0),
    ColourGadget(44095, &S::transparencyColor, &S::transparencyColorIntensity).Derive(&TransparencyColour),
    PercentGadget(44109, &S::reflectionParam1, 0.0, 100000.0).With(kValidated),
    PercentGadget(44110, &S::reflectionParam2, 0.0, 1000.0).With(kValidated),
};

// The id given to Switch is also the first id of that section's entry in kPages, for example 44012
// for the diffuse section, so the two tables have to change together.
constexpr std::array<Row, 13> kGeneralAndSwitches{
    CheckGadget(44040, &S::generalSwitch1).With(kQuiet),
    CheckLongGadget(44041, &S::generalSwitch2),
    LongGadget(44007, &S::dialogPage).With(kSilent | kSelectsPage),
    LongGadget(44011, &S::diffuseEnabled).Switch(44012),
    LongGadget(44042, &S::specular1Enabled).Switch(44043),
    LongGadget(44057, &S::specular2Enabled).Switch(44058),
    LongGadget(44070, &S::specular3Enabled).Switch(44071),
    LongGadget(44083, &S::transparencyEnabled).Switch(44085),
    LongGadget(44096, &S::reflectionEnabled).Switch(44097),
    LongGadget(44111, &S::environmentEnabled).Switch(44112),
    LongGadget(44140, &S::facingColorEnabled).Switch(44141),
    LongGadget(44148, &S::bumpEnabled).Switch(44149),
    LongGadget(44173, &S::modulationEnabled).Switch(44174),
};

// Every gadget, in the order the fill puts them.
constexpr auto kGadgets = JoinRows(
    kDialogWide, HostMaterialRows<S>(kIds.hostMaterial), DiffuseRows<S>(kIds), kSecondDiffuse, SpecularRows<S>(kIds),
    ReflectionRows<S>(kIds), kTransparencyAndReflection, FacingRows<S>(kIds), EnvironmentRows<S>(kIds),
    BumpRows<S>(kIds,
                BumpStrengthRow<S>(kIds).Converted(&ShownBumpStrength<S>, &StoredBumpStrength<S, 0.3333333>),
                1000.0),
    ModulationRows<S>(kIds), kGeneralAndSwitches);

// The second ids of the switched sections repeat those in kPageGadgets. The entries starting with
// 44025 and 44039 have no Switch row in kGeneralAndSwitches.
constexpr ComponentPage kPages[] = {
    {44012, 44013}, {44025, 44024}, {44039, 44038}, {44043, 44044}, {44058, 44059}, {44071, 44072},
    {44085, 44084}, {44097, 44098}, {44112, 44113}, {44141, 44142}, {44149, 44150}, {44174, 44175},
};

constexpr auto kRules = JoinRows(ComponentRules<S>(kIds), ComponentPageRules<S>(kPageGadgets),
                                 std::array{TransparencyRule<S>(kPageGadgets.transparency)});

const GadgetTables<S> kTables{kGadgets, kRules, kPages, &S::dialogPage, 44003, 44007};

constexpr int32_t kBumpModeGadget = 44164;
constexpr int32_t kRefreshKey = 82;

// Whether each component contributes, from its switch and its values.
void DeriveActivity(S& s) {
    // The shared derivation does not take the second diffuse layer as an argument, so that layer
    // gets its own call.
    DeriveComponentActivity(s);
    DeriveDiffuseActivity(s, kSecondDiffuseLayer);
    // Any one zero among these switches the bump off, but a negative strength such as -0.5 still
    // counts as active. PrecomputeTovraSettings derives the same flag again for rendering.
    s.bumpActive = On(s.bumpEnabled && s.noiseType != 0 && s.noiseParam1 != 0.0f && s.noiseDetail != 0.0f &&
                      s.bumpStrength != 0.0f);
}

}  // namespace

TovraDialog::TovraDialog(TovraSettings& settings, v7::ElementObject* scene)
    : TableDialog(kTovraDialogKind, settings, scene, kTables) {}

bool TovraDialog::FillValues() {
    // Nothing is put into the gadgets when the fill cannot begin, and the caller gets false.
    if (!BeginFill()) return false;
    PutGadgets();
    SelectPage();
    return true;
}

bool TovraDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    // Keys leave before the rules are reapplied, and theirs is the only path that can answer true.
    if (gadgetId == kKeyCommand) return HandleKey(message);
    if (gadgetId == kBumpModeGadget) {
        // The bump mode bypasses EditGadget because changing it also concerns the strength, which
        // is shown in converted form.
        BumpModeCommand(*this, kBumpModeGadget, Working());
    } else {
        EditGadget(gadgetId);
    }
    ApplyEnablingRules();
    return false;
}

void TovraDialog::RefreshStates() {
    // Activity is brought up to date first, so that rules applied afterwards see flags matching
    // the current values.
    DeriveActivity(Working());
    ApplyEnablingRules();
}

bool TovraDialog::HandleKey(const hvx7::BaseContainer& message) {
    const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
    const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
    // Tested before the refresh key, so a key that stops the preview is never taken as a refresh.
    if (StopsPreview(key)) return false;
    const int32_t platform = hvx7::PlatformKind();
    // The qualifier must match exactly, not just contain the bit: on platform 1 a value of 2
    // refreshes, but 3 does not.
    if (key != kRefreshKey || !((platform == 1 && qualifier == 2) || (platform == 2 && qualifier == 16))) return false;
    Refill();
    return true;
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<TovraDialog>(block, element, kTovraDialogKind, &ConstructTovraSettings);
}

}  // namespace vaporel::tovra
