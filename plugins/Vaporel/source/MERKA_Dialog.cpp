#include "MERKA_Dialog.h"

#include <algorithm>
#include <array>

#include "MERKA_Stored.h"
#include "shader_ComponentGadgets.h"
#include "shader_EditSettings.h"

namespace vaporel::merka {

const ShaderDialogKind kMerkaDialogKind{
    "MERKA", MERKA_SHADER_ID, 49000, 49004, 49144, "Quillfen MERKA.tif", "Preview_Plane.hvx", 500, &CopySettings};

namespace {

using S = MerkaSettings;
using Row = GadgetRow<S>;

constexpr ComponentGadgetIds kIds{49038, 49025, 49031, {49057, 49072, 49085}, {49060, 49073, 49086}, 49110, 49157,
                                  49128, 49165, 49191};
constexpr ComponentPageGadgets kPageGadgets{49030, {49055, 49070, 49083}, 49096, 49109, 49127, 49156, 49164, 49189};

constexpr int32_t kSliderGadget = 49011;
constexpr int32_t kGradientValueGadget = 49012;
constexpr int32_t kGradientModeGadget = 49013;
constexpr int32_t kBumpModeGadget = 49178;

// Keys of the gradient and the qualifiers they are held with.
constexpr int32_t kCopyKeys[] = {67, 86};
constexpr int32_t kAnswerOnlyKey = 82;
constexpr int32_t kReverseKey = 73, kRepeatKey = 68;
constexpr int32_t kToMidpointKey = 32768, kToKnotKey = 32769, kRightKey = 32770, kLeftKey = 32771;
constexpr int32_t kShiftQualifier = 1, kCommandQualifiers = 2 | 16;
// One column of the slider.
constexpr float kKnotStep = 1.0f / 461.0f;

// Values derived on a change, beyond the shared components'.
void NoiseScale(S& s) { s.noiseScale = static_cast<float>(s.noiseScaleFactor * 0.01); }
void ReflectionJitterSteps(S& s) {
    if (s.reflectionJitterSteps != 0) s.reflectionJitterStepSize = JitterStepSize(s.reflectionJitterSteps);
}
void ReflectionJitterAmount(S& s) {
    FillJitterTable(s.reflectionJitterTable, s.reflectionJitterAmount, s.reflectionJitterStepSize);
}

constexpr double kPatternLimit = 10000000.0;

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

// The reflection's edge parameter and its own jitter.
constexpr std::array<Row, 5> kReflection{
    PercentGadget(49120, &S::reflectionParam2, 0.0, 100000.0).With(kValidated),
    PercentGadget(49121, &S::reflectionJitterParam, 0.0, 1000.0).With(kValidated),
    LongGadget(49122, &S::reflectionJitterSteps, 1.0, kMostJitterSteps).With(kValidated).Derive(&ReflectionJitterSteps),
    PercentGadget(49123, &S::reflectionJitterAmount, 0.0, 1000.0).With(kValidated).Derive(&ReflectionJitterAmount),
    LongGadget(49124, &S::reflectionSpare),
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
constexpr auto kGadgets =
    JoinRows(kNoiseScaleFactor, HostMaterialRows<S>(kIds.hostMaterial), kPattern, DiffuseRows<S>(kIds),
             SpecularRows<S>(kIds), ReflectionRows<S>(kIds), kReflection, FacingRows<S>(kIds), EnvironmentRows<S>(kIds),
             BumpRows<S>(kIds, BumpStrengthRow<S>(kIds), 10000.0), ModulationRows<S>(kIds), kGeneralAndSwitches);

constexpr ComponentPage kPages[] = {
    {49010, 49008}, {49037, 49036}, {49051, 49050}, {49029, 49030}, {49054, 49055}, {49069, 49070},
    {49082, 49083}, {49108, 49109}, {49126, 49127}, {49155, 49156}, {49163, 49164}, {49188, 49189},
};

constexpr std::array<EnablingRule<S>, 2> kReflectionRules{{
    {49123, [](const S& s) { return On(s.reflectionSpare && s.modulationEnabled); }},
    {49124, [](const S& s) { return On(s.modulationEnabled); }},
}};
constexpr auto kRules = JoinRows(ComponentRules<S>(kIds, kPageGadgets), kReflectionRules);

const GadgetTables<S> kTables{kGadgets, kRules, kPages, &S::dialogPage, 49003, 49007};

}  // namespace

MerkaDialog::MerkaDialog(MerkaSettings& settings, v7::ElementObject* scene)
    : TableDialog(kMerkaDialogKind, settings, scene, kTables) {
    Gradient& gradient = settings.gradient;
    slider_.Attach(gradient.knots, gradient.drawOrder, &gradient.mode, &gradient.knotCount, &gradient.activeKnot);
    // The slider changes the gradient before it tells the dialog: the preview must not copy it then.
    slider_.SetEditGuard([this] { Preview().StopRender(); });
}

MerkaDialog::~MerkaDialog() { Preview().StopRender(); }

void MerkaDialog::BindShaderAreas() { BindUserArea(slider_, kSliderGadget); }

bool MerkaDialog::FillValues() {
    if (!BeginFill()) return false;
    PutGadgets();
    PutLongRange(kGradientModeGadget, Working().gradient.mode, static_cast<int32_t>(kLongMinimum),
                 static_cast<int32_t>(kLongMaximum), 1, false);
    PutGradientValue(1.0f);
    slider_.Redraw(false);
    slider_.SetGreyscale(0);
    SelectPage();
    return true;
}

void MerkaDialog::PutGradientValue(float step) {
    float value = 0.0f;
    slider_.GetActiveValue(Working().gradient.activeKnot, &value);
    PutPercent(kGradientValueGadget, value, 0.0f, 100.0f, step, false);
}

bool MerkaDialog::HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    if (gadgetId == kKeyCommand) return HandleKey(message);
    switch (gadgetId) {
        case kSliderGadget:
            // The slider has changed the gradient already.
            PutGradientValue(0.1f);
            MarkChanged();
            break;
        case kGradientValueGadget:
            TypedGradientValue();
            break;
        case kGradientModeGadget:
            if (EditLong(gadgetId, &Working().gradient.mode)) slider_.Redraw(false);
            break;
        case kBumpModeGadget:
            BumpModeCommand(*this, gadgetId, Working());
            break;
        default:
            EditGadget(gadgetId);
    }
    ApplyEnablingRules();
    return false;
}

void MerkaDialog::TypedGradientValue() {
    float current = 0.0f;
    if (!CheckNumberGadget(kGradientValueGadget, 0.0f, 100.0f, 1.0f, false) ||
        !slider_.GetActiveValue(Working().gradient.activeKnot, &current)) {
        PutGradientValue(1.0f);
        return;
    }
    float value = current;
    FetchReal(kGradientValueGadget, &value);
    if (value == current) return;
    MarkChanged();
    slider_.SetActivePosition(value);
    slider_.Redraw(false);
}

void MerkaDialog::RefreshStates() {
    S& s = Working();
    DeriveDiffuseActivity(s);
    DeriveComponentActivity(s, s.reflectionParam2);
    s.bumpActive = On(s.bumpEnabled && s.noiseType != 0 && s.noiseDetail != 0.0f && s.bumpStrength != 0.0f);
    ApplyEnablingRules();
}

// The gradient keys stop the preview, change the gradient, show it and mark the record, and count
// as handled also when nothing changed.
bool MerkaDialog::HandleKey(const hvx7::BaseContainer& message) {
    const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
    const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
    const bool shift = (qualifier & kShiftQualifier) != 0;
    const bool command = (qualifier & kCommandQualifiers) != 0;
    if (StopsPreview(key)) return false;
    if (key == kAnswerOnlyKey) return command;
    if (std::ranges::find(kCopyKeys, key) != std::end(kCopyKeys)) return shift && command;

    const auto edit = [this](auto change) {
        MarkChanged();
        change();
        slider_.Redraw(false);
        return true;
    };
    switch (key) {
        case kReverseKey:
            if (command) return edit([this] { slider_.ReverseKnots(); });
            break;
        case kRepeatKey:
            if (command) return edit([this] { slider_.RepeatKnots(); });
            break;
        case kToMidpointKey:
            if (command) return edit([this] { SelectMidpoint(); });
            break;
        case kToKnotKey:
            if (command) return edit([this] { SelectKnotOfMidpoint(); });
            break;
        case kRightKey:
        case kLeftKey: {
            const int32_t direction = key == kRightKey ? 1 : -1;
            if (shift) return edit([this, direction] { MoveSelection(direction); });
            if (command) return edit([this, direction] { SelectNeighbour(direction); });
            break;
        }
        default:
            break;
    }
    return false;
}

// From a knot to its midpoint handle; the last knot has none, so the previous knot's is taken.
void MerkaDialog::SelectMidpoint() {
    Gradient& g = Working().gradient;
    const int32_t a = g.activeKnot;
    if (a < 0 || a >= g.knotCount) return;
    if (a < g.knotCount - 1) {
        g.activeKnot = a + kMidpointSelection;
    } else if (a > 0) {
        slider_.RaiseKnot(a - 1);
        g.activeKnot = a - 1 + kMidpointSelection;
    }
}

void MerkaDialog::SelectKnotOfMidpoint() {
    Gradient& g = Working().gradient;
    if (g.activeKnot >= kMidpointSelection) g.activeKnot -= kMidpointSelection;
}

// The next (direction 1) or previous (-1) knot, or the next or previous midpoint handle.
void MerkaDialog::SelectNeighbour(int32_t direction) {
    Gradient& g = Working().gradient;
    const int32_t a = g.activeKnot;
    const bool knot = a >= 0 && a < g.knotCount;
    const bool midpoint = a >= kMidpointSelection && a - kMidpointSelection < g.knotCount - 1;
    const int32_t next = (knot ? a : a - kMidpointSelection) + direction;
    const int32_t limit = knot ? g.knotCount : g.knotCount - 1;
    if (!(knot || midpoint) || next < 0 || next >= limit) return;
    slider_.RaiseKnot(next);
    g.activeKnot = a + direction;
}

// A knot one column to the right (1) or left (-1), re-sorted when it passes its neighbour and held
// at the ends; a midpoint by one column of its segment.
void MerkaDialog::MoveSelection(int32_t direction) {
    Gradient& g = Working().gradient;
    const int32_t a = g.activeKnot, n = g.knotCount;
    if (a >= kMidpointSelection && a - kMidpointSelection < n - 1) {
        GradientKnot& knot = g.knots[a - kMidpointSelection];
        const double segment = double{g.knots[a - kMidpointSelection + 1].position} - knot.position;
        knot.midpoint = static_cast<float>(std::clamp(knot.midpoint + direction / (segment * 461.0), 0.0, 1.0));
        return;
    }
    if (a < 0 || a >= n) return;
    GradientKnot& knot = g.knots[a];
    const float end = direction > 0 ? 1.0f : 0.0f;
    if (direction > 0 ? knot.position >= end : knot.position <= end) return;
    const int32_t neighbour = a + direction;
    const float bound = neighbour >= 0 && neighbour < n ? g.knots[neighbour].position : end;
    const float moved = knot.position + direction * kKnotStep;
    if (direction > 0 ? moved <= bound : moved >= bound) {
        knot.position = moved;
    } else if (bound != end) {
        const GradientKnot taken = knot;
        slider_.DeleteKnot(a);
        g.activeKnot = slider_.InsertKnot(taken.color.x, taken.color.y, taken.color.z, moved, taken.midpoint);
    } else {
        knot.position = end;
    }
}

int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element) {
    return EditShaderSettings<MerkaDialog>(block, element, kMerkaDialogKind, &ConstructMerkaSettings);
}

}  // namespace vaporel::merka
