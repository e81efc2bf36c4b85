/*
 * Describes the gadgets of a two-layer shader's settings dialog in constant tables and handles by
 * hand the ones a table row cannot cover. The base dialog gets the head and layer tables at
 * construction; rows tie a gadget to a field of the working settings, with conversions or derived
 * fields where needed. FillValues pushes the settings into the gadgets, and HandleShaderCommand
 * takes edits back, refreshing gadgets that show the same value in another form. Both work on the
 * record that Working() returns, which the preview shares, so the larger edits stop the render
 * before writing. EditSettings at the end opens the dialog with three hooks.
 */
#include "ZORPA_Dialog.h"

#include <array>

#include "FENDO_LayerGadgets.h"
#include "ZORPA_LayerCopy.h"
#include "ZORPA_Stored.h"
#include "_api_v7/hvx_document.h"
#include "_api_v7/hvx_general.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"
#include "shader_Utilities.h"

// The host-material values, which the head holds for both layers.
template <>
inline constexpr vaporel::MaterialValues<vaporel::zorpa::ZorpaSettings>
    vaporel::kMaterialValuesOf<vaporel::zorpa::ZorpaSettings> = {
        &zorpa::ZorpaSettings::hostFlag1100, &zorpa::ZorpaSettings::hostFlag1101, &zorpa::ZorpaSettings::hostReal1102,
        &zorpa::ZorpaSettings::hostFlag1108, &zorpa::ZorpaSettings::hostFlag1109, &zorpa::ZorpaSettings::hostReal1110,
        &zorpa::ZorpaSettings::hostLong1111, &zorpa::ZorpaSettings::hostReal1112, &zorpa::ZorpaSettings::hostReal1113,
        &zorpa::ZorpaSettings::hostReal1114};

namespace vaporel::zorpa {

const ShaderDialogKind kZorpaDialogKind{
    "ZORPA", ZORPA_SHADER_ID, 41000, 41004, 41170, "Quillfen ZORPA.tif", "Preview_Plane.hvx", 1000, &CopySettings};

namespace {

using S = ZorpaSettings;
using fendo::FendoLayer;

// 41034 and 41035 are strings in the library's resource, not gadgets: one of them is loaded into
// the label 41037 to match the switch.
constexpr int32_t kMaskSwitch = 41038, kMaskLabel = 41037, kMaskSwitchOn = 41034, kMaskSwitchOff = 41035;
// Two gadgets for one value, maskParam7; an edit in either has to be put into the other.
constexpr int32_t kMaskSlider = 41082, kMaskField = 41083;
constexpr int32_t kTagCopyButton = 41069;
constexpr int32_t kQuorinShaderGadget = 41044;
// The QUORIN channel's interface, in the order it is attached: the six layout gadgets, the
// interface's own area, then two more.
constexpr int32_t kQuorinLayout[6] = {41042, 41043, 41045, 41046, 41047, 41050};
// BuildLayout passes these to Attach by position, so the area goes before the further gadget
// although its id is higher.
constexpr int32_t kQuorinArea = 41049, kQuorinFurther1 = 41048;
// Its gadgets whose commands change what the channel gives.
constexpr int32_t kQuorinCommands[] = {41042, 41043, 41047, 41048};

// ---- The head ----

// The band distance shows twice the value stored.
float ShownTwice(const S&, float v) { return v * 2.0f; }
// The inverse of ShownTwice: a stored 0.25 shows as 0.5, and 0.5 comes back as 0.25. Change both
// together, or a value would alter by being shown and fetched.
float StoredHalf(const S&, float v) { return v * 0.5f; }

// Gives 0 without tiling, 1 with plain tiling and 3 with mirrored tiling. The mirror flag keeps
// its value while tiling is off, so switching tiling on again brings back 3 if it was set.
void TilingWrap(S& s) { s.quorinWrapMode = s.quorinTiling == 0 ? 0 : (s.quorinMirror ? 3 : 1); }
// Does not look at quorinTiling: it relies on the enabling rule that leaves the mirror gadget
// 41053 active just while tiling is on.
void MirrorWrap(S& s) { s.quorinWrapMode = s.quorinMirror ? 3 : 1; }
// Gives CopyQuorinOffsets the signature a row's Derive takes. The projection row uses it as well
// as the two offsets, so a new projection also renews the copies.
void OffsetCopies(S& s) { CopyQuorinOffsets(s); }

// 1 / v in double precision, 0 for 0.
float Reciprocal(float v) { return v != 0.0f ? static_cast<float>(1.0 / v) : 0.0f; }
// A count of 4 gives 0.25 for both the length and the inverse; a count of 0 gives 0 for both
// instead of dividing.
void TilesU(S& s) { s.quorinInvTilesU = s.quorinLengthU = Reciprocal(s.quorinTilesU); }
void TilesV(S& s) { s.quorinInvTilesV = s.quorinLengthV = Reciprocal(s.quorinTilesV); }
// The length stays as entered. The inverse is taken from the rounded tile count rather than copied
// from the length, so it agrees with the count actually stored: length 0.25 gives 4 tiles and an
// inverse of 0.25.
void LengthU(S& s) {
    s.quorinTilesU = Reciprocal(s.quorinLengthU);
    s.quorinInvTilesU = Reciprocal(s.quorinTilesU);
}
// Same order as LengthU: the count must be set first, since the inverse is computed from it.
void LengthV(S& s) {
    s.quorinTilesV = Reciprocal(s.quorinLengthV);
    s.quorinInvTilesV = Reciprocal(s.quorinTilesV);
}

constexpr uint32_t kSigned = kValidated | kNegative;

// The slider and the field for maskParam7 are one-row tables of their own so that
// HandleShaderCommand can put either one alone. The slider ends at 1000 percent, while the field
// accepts up to 1000000.
constexpr auto kMaskSlider7 =
    std::to_array<GadgetRow<S>>({PercentGadget(kMaskSlider, &S::maskParam7, 0.0, 1000.0)});
constexpr auto kMaskField7 =
    std::to_array<GadgetRow<S>>({PercentGadget(kMaskField, &S::maskParam7, 0.0, 1000000.0).With(kValidated)});

// Rows marked kHandledApart get their edits from dedicated code, as EditMaskSwitch does for the
// mask switch. Converted takes the shown form first and the stored form second; the two kNotShown
// rows of the QUORIN interface therefore pass nullptr for the first.
constexpr auto kHeadOwn = std::to_array<GadgetRow<S>>({
    CheckGadget(41026, &S::dialogOption).With(kQuiet | kNotShown),
    LongGadget(41008, &S::layerBlend).Switch(41027),
    LongGadget(41009, &S::editedLayer).With(kHandledApart),
    LongGadget(41005, &S::previewQuality).With(kHandledApart),
    LongGadget(41006, &S::previewShape).With(kHandledApart),
    // The mask that blends the layers.
    PercentGadget(41033, &S::maskParam8, 0.0, 100.0).With(kHandledApart),
    LongGadget(41041, &S::maskMode),
    RealGadget(41036, &S::maskParam3, -kUnbounded, kUnbounded, 1.0),
    CheckGadget(kMaskSwitch, &S::maskSwitch).With(kHandledApart),
    PercentGadget(41039, &S::maskParam1, 0.0, 1000000.0),
    PercentGadget(41040, &S::maskParam2, -100.0, 100.0),
    PercentGadget(41070, &S::maskLayerParam1Layer1, -1000000.0, 1000000.0),
    PercentGadget(41071, &S::maskLayerParam1Layer2, -1000000.0, 1000000.0),
    PercentGadget(41072, &S::maskLayerParam2Layer1, -1000.0, 1000.0),
    PercentGadget(41073, &S::maskLayerParam2Layer2, -1000.0, 1000.0),
    PercentGadget(41074, &S::maskLayerParam3Layer1, -1000000.0, 1000000.0),
    PercentGadget(41075, &S::maskLayerParam3Layer2, -1000000.0, 1000000.0),
    PercentGadget(41076, &S::maskLayerParam4Layer1, 0.0, 100.0),
    PercentGadget(41077, &S::maskLayerParam4Layer2, 0.0, 100.0),
    PercentGadget(41078, &S::maskParam4, -100.0, 100.0).With(kSigned).Converted(&ShownTwice, &StoredHalf),
    PercentGadget(41079, &S::maskBandWidth, 0.0, 100.0).With(kValidated),
    PercentGadget(41080, &S::maskParam5, -1000000.0, 1000000.0).With(kSigned),
    PercentGadget(41081, &S::maskParam6, -100.0, 100.0).With(kSigned),
    kMaskField7[0],
    kMaskSlider7[0],
    LongGadget(41030, &S::uiSection2).With(kSilent),
    // The QUORIN channel's interface keeps two values in the record.
    RealGadget(41045, &S::quorinChannelParamA, 0.0, 0.0, 0.0).With(kNotShown).Converted(nullptr, &Times<S, 0.1>),
    RealGadget(41046, &S::quorinChannelParamB, 0.0, 0.0, 0.0).With(kNotShown).Converted(nullptr, &UnitRange<S>),
    // The QUORIN channel's placement on the object.
    LongGadget(41051, &S::quorinProjection).Derive(&OffsetCopies),
    LongGadget(41052, &S::quorinTiling).Derive(&TilingWrap),
    LongGadget(41053, &S::quorinMirror).Derive(&MirrorWrap),
    PercentGadget(41054, &S::quorinOffsetU, -1000000.0, 1000000.0).With(kSigned).Derive(&OffsetCopies),
    PercentGadget(41055, &S::quorinOffsetV, -1000000.0, 1000000.0).With(kSigned).Derive(&OffsetCopies),
    PercentGadget(41056, &S::quorinTilesU, -1000000.0, 1000000.0).With(kSigned).Derive(&TilesU),
    PercentGadget(41057, &S::quorinTilesV, -1000000.0, 1000000.0).With(kSigned).Derive(&TilesV),
    RealGadget(41058, &S::quorinLengthU, 0.0, 1000000.0, 1.0).With(kValidated).Derive(&LengthU),
    RealGadget(41059, &S::quorinLengthV, 0.0, 1000000.0, 1.0).With(kValidated).Derive(&LengthV),
    // The page list and the sub-page selectors.
    LongGadget(41007, &S::uiSection1).With(kSilent | kSelectsPage | kNotShown),
    LongGadget(41136, &S::uiSection3).With(kSilent),
    LongGadget(41154, &S::uiSection5).With(kSilent),
    LongGadget(41191, &S::uiSection4).With(kSilent),
});
// These two reset ranges differ from the rows' own: 41081 has -100 to 100 in its row, and 41059
// starts at 0 there.
constexpr auto kHeadRows = WithResetRanges(JoinRows(HostMaterialRows<S>(41012), kHeadOwn),
                                           std::array<ResetRange, 2>{{{41081, -1000.0, 1000.0},
                                                                      {41059, -1000000.0, 1000000.0}}});

// Mirror and both lengths follow the tiling switch. The tile counts 41056 and 41057 have no rule
// among these four.
constexpr auto kHeadRules = JoinRows(HostMaterialRules<S>(41012), std::array<EnablingRule<S>, 4>{{
                                                                      {41029, [](const S& s) { return On(s.layerBlend); }},
                                                                      {41053, [](const S& s) { return On(s.quorinTiling); }},
                                                                      {41058, [](const S& s) { return On(s.quorinTiling); }},
                                                                      {41059, [](const S& s) { return On(s.quorinTiling); }},
                                                                  }});

// The second id of a pair is the one an enabling rule or kLayer.pages names, for instance 41029
// for the blend, 41086 for a layer and 41242 for alpha.
constexpr ComponentPage kPages[] = {
    {41027, 41029}, {41085, 41086}, {41093, 41094}, {41108, 41109}, {41121, 41122}, {41134, 41135}, {41152, 41153},
    {41181, 41182}, {41189, 41190}, {41214, 41215}, {41241, 41242}, {41011, 41010}, {41025, 41024},
};

const GadgetTables<S> kTables{kHeadRows, kHeadRules, kPages, &S::uiSection1, 41003, 41007};

// Each tile count and its length show the other's reciprocal, put with wide limits.
struct TilePartner {
    int32_t gadget;
    float S::*field;
    int32_t partner;
    float S::*partnerField;
    bool partnerInPercent;
};
// The rows must stay in id order without gaps: EditTiles uses the id minus 41056 as the index, and
// HandleShaderCommand tests the range from the first row to the last. Id 41058 gives index 2, the
// length along u.
constexpr TilePartner kTilePartners[] = {
    {41056, &S::quorinTilesU, 41058, &S::quorinLengthU, false},
    {41057, &S::quorinTilesV, 41059, &S::quorinLengthV, false},
    {41058, &S::quorinLengthU, 41056, &S::quorinTilesU, true},
    {41059, &S::quorinLengthV, 41057, &S::quorinTilesV, true},
};

// Position (metres), scale (percent) and rotation (degrees, kept in radians), three gadgets each.
enum class PlacementForm { kMeters, kPercent, kDegrees };
struct PlacementGadgets {
    // The x gadget; y and z have the next two ids, so groups must lie at least three ids apart.
    int32_t first;
    Vector S::*field;
    PlacementForm form;
};
constexpr PlacementGadgets kPlacement[] = {
    {41060, &S::quorinPosition, PlacementForm::kMeters},
    {41063, &S::quorinScale, PlacementForm::kPercent},
    {41066, &S::quorinRotation, PlacementForm::kDegrees},
};
constexpr double kPlacementLimit = 1000000.0;

// Returns a reference so that EditPlacement can write through it. An index other than 0 or 1
// yields z, so callers check for 0 to 2 first.
float& Component(Vector& v, int32_t index) { return index == 0 ? v.x : (index == 1 ? v.y : v.z); }

// ---- A layer ----

constexpr fendo::LayerGadgetIds kLayer{
    .groups = {0, 0, 41087, {41096, 41111, 41124}, {41099, 41112, 41125}, 41136, 41183, 41154, 41191, 41217},
    .pages = {41086, {41094, 41109, 41122}, 0, 41135, 41153, 41182, 41190, 41215},
    .reflectionFalloff = 41146,
    .switches = {41084, 41092, 41107, 41120, 41133, 41151, 41188, 41180, 41213},
};
constexpr auto kLayerRows = fendo::LayerRows(kLayer);
constexpr auto kLayerRules = fendo::LayerRules(kLayer);
const fendo::LayerTables<S> kLayerTables{kLayer, kLayerRows, kLayerRules, fendo::BumpScaleRows<S>(41212), 41084,
                                         41243};

// The alpha section and the bump's fourth coordinate, which a FENDO layer lacks.
constexpr auto kAlphaRows = std::to_array<GadgetRow<ZorpaLayer>>({
    RealGadget(41201, &ZorpaLayer::bumpExtra, -1000000.0, 1000000.0, 1.0).With(kSigned),
    LongGadget(41240, &ZorpaLayer::alphaOn).Switch(41241),
    PercentGadget(41243, &ZorpaLayer::alphaAmount, 0.0, 100.0),
});
// Kept apart from the layer rules because it reads alphaOn, a field of ZorpaLayer;
// ApplyShaderRules applies it to the shown layer.
constexpr std::array<EnablingRule<ZorpaLayer>, 1> kAlphaRules{{{41242, [](const ZorpaLayer& l) { return On(l.alphaOn); }}}};

}  // namespace

ZorpaDialog::ZorpaDialog(ZorpaSettings& settings, v7::ElementObject* scene)
    : LayerDialog(kZorpaDialogKind, settings, scene, kTables, kLayerTables) {}

// The body runs before quorin_ is destroyed, and the base destructor after it, so leaving this
// stop to the base would be too late.
ZorpaDialog::~ZorpaDialog() { Preview().StopRender(); }

// The base layout comes first because Attach binds to gadgets of this dialog. Settings without a
// QUORIN channel make the layout fail too.
bool ZorpaDialog::BuildLayout() {
    if (!LayerDialog::BuildLayout()) return false;
    return Working().quorinChannel &&
           quorin_.Attach(Working().quorinChannel, *this, kQuorinLayout, kQuorinArea, kQuorinFurther1,
                          kQuorinShaderGadget);
}

int32_t ZorpaDialog::OnMessage(const hvx7::BaseContainer& message, hvx7::BaseContainer& result) {
    // The interface's answer is dropped: the base handles the message in either case and its
    // return value is the one given back.
    quorin_.ForwardMessage(message, 0);
    return LayerDialog::OnMessage(message, result);
}

// Also false when BeginFill refuses. The resource is tested first, so a failed load leaves the
// fill unstarted. CopyTextureTagPlacement calls this again to refresh an open dialog.
bool ZorpaDialog::FillValues() {
    const LocalResource resource;
    if (!resource.LoadedOrShown() || !BeginFill()) return false;
    ZorpaSettings& s = Working();
    hvx7::BaseChannel::PutContentRequest(hvx7::BaseChannel::ContentObject(s.quorinChannel), kDialogRequest);
    PutGadgets();
    // The label depends on the switch, so no table row can fill it; EditMaskSwitch repeats this
    // after a change.
    PutString(kMaskLabel, resource.Resource().LoadString(s.maskSwitch ? kMaskSwitchOn : kMaskSwitchOff), false);
    for (const PlacementGadgets& group : kPlacement) {
        for (int32_t i = 0; i < 3; ++i) PutPlacement(group.first + i);
    }
    PutLayer();
    // The alpha rows are not in the FENDO layer tables, so PutLayer leaves them to this call.
    PutRows<ZorpaLayer>(ShownLayer(), kAlphaRows);
    SelectPage();
    return true;
}

// Returns true when the command was dealt with here, even if the entry was refused or unchanged.
// The answer is set just for the tag copy; other commands leave it as the caller had it.
bool ZorpaDialog::HandleShaderCommand(int32_t gadgetId, bool& answer) {
    switch (gadgetId) {
        case kMaskSwitch:
            EditMaskSwitch();
            return true;
        case kMaskSlider:
        case kMaskField:
            EditGadget(gadgetId);
            // Puts the counterpart from the record, so a slider moved to 250 percent shows 250 in
            // the field as well.
            PutRows<S>(Working(), gadgetId == kMaskSlider ? kMaskField7 : kMaskSlider7);
            return true;
        case kTagCopyButton:
            CopyTextureTagPlacement();
            answer = true;
            return true;
        default:
            break;
    }
    if (EditQuorinChannel(gadgetId) || EditPlacement(gadgetId)) return true;
    // The tile gadgets have head rows too, but going through EditTiles also refreshes the partner
    // gadget.
    if (gadgetId >= kTilePartners[0].gadget && gadgetId <= kTilePartners[3].gadget) {
        EditTiles(gadgetId);
        return true;
    }
    return EditRow<ZorpaLayer>(ShownLayer(), kAlphaRows, gadgetId);
}

void ZorpaDialog::EditMaskSwitch() {
    ZorpaSettings& s = Working();
    // Starts from the stored value, so a fetch that writes nothing counts as no change.
    int32_t on = s.maskSwitch;
    FetchBool(kMaskSwitch, &on);
    if (on != s.maskSwitch) {
        Preview().StopRender();
        s.maskSwitch = on;
    }
    const LocalResource resource;
    if (!resource.LoadedOrShown()) return;
    PutString(kMaskLabel, resource.Resource().LoadString(s.maskSwitch ? kMaskSwitchOn : kMaskSwitchOff), false);
    const auto guard = Preview().GuardRecord();  // the render runs on when the switch kept its value
    s.changed = 1;
}

// Expects an id from 41056 to 41059. EditGadget stores the value and its row's Derive computes the
// partner, which is then shown: 4 tiles put a length of 0.25, and a length of 0.25 puts 4 tiles as
// 400 percent.
void ZorpaDialog::EditTiles(int32_t gadgetId) {
    const TilePartner& tiles = kTilePartners[gadgetId - kTilePartners[0].gadget];
    ZorpaSettings& s = Working();
    const float before = s.*tiles.field;
    EditGadget(gadgetId);
    // An entry that leaves the stored value as it was leaves the partner gadget alone.
    if (s.*tiles.field == before) return;
    const float partner = s.*tiles.partnerField;
    if (tiles.partnerInPercent) {
        PutPercent(tiles.partner, partner, -kUnbounded, kUnbounded, 1.0f, false);
    } else {
        // Unbounded because the reciprocal may fall outside the partner's own range: -4 tiles give
        // a length of -0.25, below the 0 at which the length row starts.
        PutRealRange(tiles.partner, partner, -kUnbounded, kUnbounded, 1.0f, halvex::value::kFormatReal, 0.0f, 0.0f, 0,
                     false);
    }
}

// Finds the group by the distance from its first id: 41064 is 4 from 41060, so that group is
// skipped, and 1 from 41063, which makes it the y scale. An id outside the groups puts nothing.
void ZorpaDialog::PutPlacement(int32_t gadgetId) {
    for (const PlacementGadgets& group : kPlacement) {
        const int32_t index = gadgetId - group.first;
        if (index < 0 || index > 2) continue;
        const float value = Component(Working().*group.field, index);
        const auto limit = static_cast<float>(kPlacementLimit);
        switch (group.form) {
            case PlacementForm::kMeters: PutMeters(gadgetId, value, -limit, limit, 1.0f, false); break;
            case PlacementForm::kPercent: PutPercent(gadgetId, value, -limit, limit, 1.0f, false); break;
            case PlacementForm::kDegrees: PutDegrees(gadgetId, value, -limit, limit, 1.0f, false); break;
        }
    }
}

bool ZorpaDialog::EditPlacement(int32_t gadgetId) {
    for (const PlacementGadgets& group : kPlacement) {
        const int32_t index = gadgetId - group.first;
        if (index < 0 || index > 2) continue;
        const auto limit = static_cast<float>(kPlacementLimit);
        // A refused entry is replaced by the stored value, and the command still counts as
        // handled.
        if (!CheckNumberGadget(gadgetId, -limit, limit, 1.0f, true)) {
            PutPlacement(gadgetId);
            return true;
        }
        float& field = Component(Working().*group.field, index);
        float value = field;
        if (!FetchReal(gadgetId, &value) || value == field) return true;
        MarkChanged();
        field = value;
        // The placement derived from position, scale and rotation has to be rebuilt after the
        // field is written, or it would keep the old component.
        BuildQuorinPlacement(Working());
        return true;
    }
    return false;
}

bool ZorpaDialog::EditQuorinChannel(int32_t gadgetId) {
    if (gadgetId == kQuorinShaderGadget) {
        // Stopped before the request, since the preview must not be rendering with the channel
        // while it is being changed.
        Preview().StopRender();
        AskQuorinChannel(Working());
        Working().changed = 1;
        return true;
    }
    // These values live in the channel, so there is no field to store and marking the change is
    // enough. 41045 and 41046 are absent because head rows keep their values.
    for (const int32_t command : kQuorinCommands) {
        if (gadgetId != command) continue;
        MarkChanged();
        return true;
    }
    return false;
}

int32_t ZorpaDialog::CopyTextureTagPlacement() {
    ZorpaSettings& s = Working();
    // The tag is looked up just when the document has an active object; without one the result is
    // the same as having no tag.
    const v7::ElementObject* tag = hvx7::BaseDocument::ActiveObject(s.editedObject)
                                       ? hvx7::BaseDocument::ActiveTextureTag(s.editedObject)
                                       : nullptr;
    // Leaves before the preview is stopped, so a failed copy changes neither the settings nor the
    // render.
    if (!tag) {
        hvx7::ShowMessage(hvx7::String("You must select a TextureTag before copying."), 48);
        return 0;
    }
    Preview().StopRender();
    TakeTextureTagPlacement(s, tag);
    // Refills the whole dialog, because the new placement reaches many gadgets and their derived
    // partners at once.
    FillValues();
    s.changed = 1;
    return 1;
}

// UpdateDerivedValues beyond a FENDO layer's render values: the alpha section is active when switched
// on, and both layers' use flags follow the render preparation.
void ZorpaDialog::DeriveShaderLayerValues() {
    ZorpaLayer& l = ShownLayer();
    l.alphaActive = On(l.alphaOn);
    fendo::DeriveLayerUse(Working());
}

void ZorpaDialog::ApplyShaderRules() { ApplyRules<ZorpaLayer>(ShownLayer(), kAlphaRules); }

// The qualification is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
void ZorpaDialog::ExchangeLayers() { zorpa::ExchangeLayers(Working()); }

void ZorpaDialog::CopyOtherLayer() { zorpa::CopyOtherLayer(Working()); }

namespace {

void ReleaseQuorinChannel(ZorpaSettings& working) { hvx7::BaseChannel::ReleaseHandle(&working.quorinChannel); }
// Sets the document that CopyTextureTagPlacement later searches for an active object and its
// texture tag.
void KeepEditedDocument(ZorpaSettings& working, v7::ElementObject* document) { working.editedObject = document; }
void MarkMaskEdited(ZorpaSettings& edited) {
    hvx7::BaseChannel::PutContentRequest(hvx7::BaseChannel::ContentObject(edited.quorinChannel), kEditedRequest);
}

}  // namespace

// The three hooks are matched by position: keep the document, release the working copy's channel,
// tell the edited settings' channel of the edit.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<ZorpaDialog>(block, element, kZorpaDialogKind, &ConstructZorpaSettings,
                                           kMaterialValueOrder,
                                           {&KeepEditedDocument, &ReleaseQuorinChannel, &MarkMaskEdited});
}

}  // namespace vaporel::zorpa
