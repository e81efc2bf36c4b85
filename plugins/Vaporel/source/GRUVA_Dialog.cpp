/*
 * Builds the GRUVA settings dialog from constant tables that tie gadget ids to record fields,
 * enabling rules and pages. The tables go to the TableDialog base, and the class adds only what
 * they can't express: the fill sequence, a few special commands and the refresh key. A command
 * edits the working record through its gadget's row or a dedicated handler, after which the
 * enabling rules run again. EditSettings is the entry point that ties the dialog to a shader
 * block.
 */
#include "GRUVA_Dialog.h"

#include <array>

#include "GRUVA_Stored.h"
#include "_api_v7/hvx_general.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"

// Takes the shared field set and adds the reflection fade. It stands ahead of the tables because
// an explicit specialisation must be declared before anything instantiates it.
template <>
constexpr vaporel::ComponentDialogFields<vaporel::gruva::GruvaSettings> vaporel::ComponentDialogFieldsOf() {
    using S = gruva::GruvaSettings;
    ComponentDialogFields<S> fields = SilpoNamedDialogFields<S>();
    fields.reflectionFade = &S::reflectionFade;
    // The fade's active flag is reflectionTraced, which RefreshStates derives anew.
    fields.reflectionFadeActive = &S::reflectionTraced;
    return fields;
}

namespace vaporel::gruva {

// Used by both the dialog's constructor and EditSettings, so the two work from the same ids and
// the same copy function.
const ShaderDialogKind kGruvaDialogKind{
    "GRUVA", GRUVA_SHADER_ID, 40000, 40005, 40112, "Quillfen Title.tif", "Preview_Plane.hvx", 500, &CopySettings};

namespace {

using S = GruvaSettings;
using Row = GadgetRow<S>;

constexpr ComponentGadgetIds kIds{40019, 0, 40012, {40038, 40053, 40066}, {40041, 40054, 40067}, 40078, 40125,
                                  40096, 40133, 40159};
// The nonzero ids here are also the second ids of pairs in kPages; change them together.
constexpr ComponentPageGadgets kPageGadgets{40011, {40036, 40051, 40064}, 0, 40077, 40095, 40124, 40132, 40157};

// Goes to both the blur rows and the blur rules, which have to name the same gadget.
constexpr int32_t kReflectionFalloff = 40088;
constexpr int32_t kBumpModeGadget = 40146;
// Stops the preview and marks the record before it reads its value.
constexpr int32_t kBumpClipHighGadget = 40150;
constexpr int32_t kRefreshKey = 82;

// Adapts ComputeBumpStep to a row's Derive hook, which passes just the record.
void BumpStep(S& s) { ComputeBumpStep(s, s.noiseType, s.noiseDetail); }

constexpr std::array<Row, 3> kDialogWide{
    PercentGadget(40154, &S::bumpSampleStepScale, 0.0, kUnbounded).With(kValidated).Derive(&BumpStep),
    LongGadget(40006, &S::previewQuality).With(kHandledApart),
    LongGadget(40007, &S::previewShape).With(kHandledApart),
};

// The id given to Switch is the first id of that section's pair in kPages. The pairs starting with
// 40018 and 40032 have no switch row.
constexpr std::array<Row, 11> kGeneralAndSwitches{
    CheckGadget(40033, &S::dialogCheck).With(kQuiet),
    LongGadget(40008, &S::selectedPage).With(kSilent | kSelectsPage),
    LongGadget(40009, &S::diffuseEnabled).Switch(40010),
    LongGadget(40034, &S::specular1Enabled).Switch(40035),
    LongGadget(40049, &S::specular2Enabled).Switch(40050),
    LongGadget(40062, &S::specular3Enabled).Switch(40063),
    LongGadget(40075, &S::reflectionEnabled).Switch(40076),
    LongGadget(40093, &S::environmentEnabled).Switch(40094),
    LongGadget(40130, &S::noiseEnabled).Switch(40131),
    LongGadget(40122, &S::ambientEnabled).Switch(40123),
    LongGadget(40155, &S::anisotropyEnabled).Switch(40156),
};

// Every gadget, in the order the fill puts them.
constexpr auto kRows = JoinRows(
    HostMaterialRows<S>(kIds.hostMaterial), kDialogWide,
    DiffuseLayerRows<S, kShadingFields<S>.diffuse>(kIds.diffuseColour), SpecularRows<S>(kIds),
    ReflectionRows<S>(kIds), ReflectionBlurRows<S>(kReflectionFalloff), FacingRows<S>(kIds), EnvironmentRows<S>(kIds),
    BumpRows<S>(kIds,
                BumpStrengthRow<S>(kIds).Converted(&ShownBumpStrength<S>, &StoredBumpStrength<S, 1.0 / 3.0>),
                1000.0),
    ModulationRows<S>(kIds), kGeneralAndSwitches);
// The dialog works from this table, not from kRows, so that the reset ranges are in force.
constexpr auto kGadgets = WithResetRanges(kRows, SilpoResetRanges(kIds));

constexpr ComponentPage kPages[] = {
    {40010, 40011}, {40018, 40017}, {40032, 40031}, {40035, 40036}, {40050, 40051}, {40063, 40064},
    {40076, 40077}, {40094, 40095}, {40123, 40124}, {40131, 40132}, {40156, 40157},
};

constexpr auto kRules = JoinRows(ComponentRules<S>(kIds), ComponentPageRules<S>(kPageGadgets),
                                 ReflectionBlurRules<S>(kReflectionFalloff));

// The page field and gadget 40008 repeat the selectedPage row above and must stay in step with it.
const GadgetTables<S> kTables{kGadgets, kRules, kPages, &S::selectedPage, 40004, 40008};

}  // namespace

GruvaDialog::GruvaDialog(GruvaSettings& settings, v7::ElementObject* scene)
    : TableDialog(kGruvaDialogKind, settings, scene, kTables) {}

bool GruvaDialog::FillValues() {
    if (!BeginFill()) return false;
    PutGadgets();
    SelectPage();
    return true;
}

bool GruvaDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    // Key presses return here with HandleKey's own result and skip the enabling rules; the other
    // commands run the rules and return false.
    if (gadgetId == kKeyCommand) return HandleKey(message);
    if (gadgetId == kBumpModeGadget) {
        BumpModeCommand(*this, gadgetId, Working());
    } else {
        if (gadgetId == kBumpClipHighGadget) MarkChanged();
        EditGadget(gadgetId);
    }
    ApplyEnablingRules();
    return false;
}

// The rules come last so that they see the flags just derived. bumpActive is assigned after
// DeriveComponentActivity, so NoiseBumpActive has the final say on it.
void GruvaDialog::RefreshStates() {
    S& s = Working();
    DeriveComponentActivity(s);
    s.bumpActive = NoiseBumpActive(s);
    DeriveReflectionTraced(s);
    ApplyEnablingRules();
}

// R with the platform's command qualifier (2 on platform 1, 16 on platform 2) fills the gadgets
// again; with shift (1) or option (4) held as well, twice.
bool GruvaDialog::HandleKey(const hvx7::BaseContainer& message) {
    const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
    const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
    // StopsPreview sees each key first, before the test for R.
    if (StopsPreview(key) || key != kRefreshKey) return false;
    const int32_t platform = hvx7::PlatformKind();
    if (platform != 1 && platform != 2) return false;
    const int32_t command = platform == 1 ? 2 : 16;
    // Shift counts on platform 1 only and option on platform 2 only. On platform 1, qualifier 3
    // matches the mask 3 and refills twice; on platform 2, 20 refills twice, but 17 (command and
    // shift) gives 16 under the mask 20 and refills once.
    const int32_t twice = platform == 1 ? 2 | 1 : 16 | 4;
    if ((qualifier & command) == 0) return false;
    Refill();
    if ((qualifier & twice) == twice) Refill();
    return true;
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<GruvaDialog>(block, element, kGruvaDialogKind, &ConstructGruvaSettings,
                                           kGruvaMaterialValueOrder);
}

}  // namespace vaporel::gruva
