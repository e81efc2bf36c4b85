#pragma once
// Shader dialogs whose gadgets are data: one row per gadget (id, kind, field, limits, conversion,
// what derives from it), rules that enable gadgets by the record, and the pages of the component
// list. The same rows fill the gadgets, read edits back through the frame's edit cycle and put a
// rejected number back as the fill showed it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "shader_Dialog.h"

namespace vaporel {

enum class GadgetKind : int32_t {
    kLong,       // PutLongRange, FetchLong
    kCheck,      // PutCheck, FetchBool
    kCheckLong,  // PutCheck, FetchLong
    kPercent,    // PutPercent, FetchReal
    kMeters,     // PutMeters, FetchReal
    kReal,       // PutRealRange in plain numbers, FetchReal
    kColour,     // PutColor with the brightness (maximum 1), FetchColor
};

enum GadgetFlag : uint32_t {
    kValidated = 1u << 0,     // a typed number passes CheckNumberGadget first
    kNegative = 1u << 1,      // and may carry a minus sign
    kSilent = 1u << 2,        // stored as fetched: no comparison, no stop of the preview, no mark
    kQuiet = 1u << 3,         // stored when different, without stopping the preview or marking the record
    kNotShown = 1u << 4,      // the host's channel interface shows it: the fill leaves it alone
    kHandledApart = 1u << 5,  // the shader's own command reads it: the table only fills it
    kSelectsPage = 1u << 6,   // the page the record names is shown after the value is stored
};

inline constexpr double kLongMinimum = -2147483647.0;
inline constexpr double kLongMaximum = 2147483647.0;

template <typename Settings>
struct GadgetRow {
    int32_t id = 0;
    GadgetKind kind = GadgetKind::kLong;
    int32_t Settings::*whole = nullptr;                                 // longs and checks
    float Settings::*real = nullptr;                                    // reals; the brightness of a colour
    Vector Settings::*colour = nullptr;                                 // colours
    double minimum = kLongMinimum, maximum = kLongMaximum, step = 1.0;  // as the fill puts them
    uint32_t flags = 0;
    // A stored real as the gadget shows it, and a fetched one as it is stored; none: unchanged.
    float (*shown)(const Settings& settings, float stored) = nullptr;
    float (*stored)(const Settings& settings, float fetched) = nullptr;
    // The values derived from this one, after it was stored.
    void (*derive)(Settings& settings) = nullptr;
    // A component switch: the page the record shows when the switch turns on; 0 for other gadgets.
    int32_t page = 0;
    // The limits a refused entry is put back with, when they differ from the fill's.
    bool resetsApart = false;
    double resetMinimum = 0.0, resetMaximum = 0.0;

    constexpr GadgetRow With(uint32_t more) const {
        GadgetRow row = *this;
        row.flags |= more;
        return row;
    }
    constexpr GadgetRow Step(double newStep) const {
        GadgetRow row = *this;
        row.step = newStep;
        return row;
    }
    constexpr GadgetRow Derive(void (*hook)(Settings&)) const {
        GadgetRow row = *this;
        row.derive = hook;
        return row;
    }
    constexpr GadgetRow Converted(float (*toShown)(const Settings&, float),
                                  float (*toStored)(const Settings&, float)) const {
        GadgetRow row = *this;
        row.shown = toShown;
        row.stored = toStored;
        return row;
    }
    constexpr GadgetRow Switch(int32_t pageId) const {
        GadgetRow row = *this;
        row.page = pageId;
        return row;
    }
};

template <typename S>
constexpr GadgetRow<S> LongGadget(int32_t id, int32_t S::*field, double minimum = kLongMinimum,
                                  double maximum = kLongMaximum) {
    return {.id = id, .kind = GadgetKind::kLong, .whole = field, .minimum = minimum, .maximum = maximum};
}
template <typename S>
constexpr GadgetRow<S> CheckGadget(int32_t id, int32_t S::*field) {
    return {.id = id, .kind = GadgetKind::kCheck, .whole = field};
}
template <typename S>
constexpr GadgetRow<S> CheckLongGadget(int32_t id, int32_t S::*field) {
    return {.id = id, .kind = GadgetKind::kCheckLong, .whole = field};
}
template <typename S>
constexpr GadgetRow<S> PercentGadget(int32_t id, float S::*field, double minimum, double maximum) {
    return {.id = id, .kind = GadgetKind::kPercent, .real = field, .minimum = minimum, .maximum = maximum};
}
template <typename S>
constexpr GadgetRow<S> MetersGadget(int32_t id, float S::*field, double minimum, double maximum) {
    return {.id = id, .kind = GadgetKind::kMeters, .real = field, .minimum = minimum, .maximum = maximum};
}
template <typename S>
constexpr GadgetRow<S> RealGadget(int32_t id, float S::*field, double minimum, double maximum, double step) {
    return {.id = id, .kind = GadgetKind::kReal, .real = field, .minimum = minimum, .maximum = maximum, .step = step};
}
template <typename S>
constexpr GadgetRow<S> ColourGadget(int32_t id, Vector S::*field, float S::*brightness) {
    return {.id = id, .kind = GadgetKind::kColour, .real = brightness, .colour = field};
}

// Limits a refused entry of the gadget is put back with.
struct ResetRange {
    int32_t id;
    double minimum, maximum;
};

template <typename S, std::size_t N, std::size_t M>
constexpr std::array<GadgetRow<S>, N> WithResetRanges(std::array<GadgetRow<S>, N> rows,
                                                      const std::array<ResetRange, M>& ranges) {
    for (const ResetRange& range : ranges) {
        for (GadgetRow<S>& row : rows) {
            if (row.id != range.id) continue;
            row.resetsApart = true;
            row.resetMinimum = range.minimum;
            row.resetMaximum = range.maximum;
        }
    }
    return rows;
}

// The rows (or rules) of several groups, one after the other.
template <typename Row, std::size_t... Counts>
constexpr std::array<Row, (Counts + ...)> JoinRows(const std::array<Row, Counts>&... groups) {
    std::array<Row, (Counts + ...)> all{};
    auto out = all.begin();
    ((out = std::ranges::copy(groups, out).out), ...);
    return all;
}

// A gadget enabled or disabled by the record: 1 enabled, 0 disabled, -1 left as it is.
template <typename Settings>
struct EnablingRule {
    int32_t gadget;
    int32_t (*state)(const Settings& settings);
};

// A page of the component list: the id the record's page field takes and the gadget that shows it.
struct ComponentPage {
    int32_t pageId;
    int32_t pageGadget;
};

template <typename Settings>
struct GadgetTables {
    std::span<const GadgetRow<Settings>> gadgets;
    std::span<const EnablingRule<Settings>> rules;
    std::span<const ComponentPage> pages;
    int32_t Settings::*pageField;  // the page shown
    int32_t pageShownGadget;       // takes the page gadget of the page shown
    int32_t pageSelectorGadget;    // the component list: takes the page id
};

template <ShaderSettingsHeader Settings>
class TableDialog : public ShaderDialog {
public:
    TableDialog(const ShaderDialogKind& kind, Settings& settings, v7::ElementObject* scene,
                const GadgetTables<Settings>& tables)
        : ShaderDialog(kind, WorkingRecordOf(settings), scene), settings_(settings), tables_(tables) {}

    // Shows the page the record names, after the refresh of the dependent gadgets.
    void SelectPage() {
        {
            const auto guard = Preview().GuardRecord();
            RefreshStates();
        }
        const int32_t page = settings_.*tables_.pageField;
        const auto found = std::ranges::find(tables_.pages, page, &ComponentPage::pageId);
        if (found != tables_.pages.end())
            PutLongRange(tables_.pageShownGadget, found->pageGadget, kLongMinimum, kLongMaximum, 1, false);
        PutLongRange(tables_.pageSelectorGadget, page, kLongMinimum, kLongMaximum, 1, false);
    }

protected:
    Settings& Working() { return settings_; }

    // Every row's value into its gadget, in the order of the table.
    void PutGadgets() { PutRows(settings_, tables_.gadgets); }
    void ApplyEnablingRules() { ApplyRules(settings_, tables_.rules); }
    // The edit of a gadget of the table; false for a gadget it does not hold.
    bool EditGadget(int32_t gadgetId) { return EditRow(settings_, tables_.gadgets, gadgetId); }

    // The same over rows of a part of the record (a layer of it, say); a switch among them still
    // shows its page through the record.
    template <typename Target>
    void PutRows(const Target& target, std::span<const GadgetRow<Target>> rows) {
        for (const GadgetRow<Target>& row : rows) {
            if (!(row.flags & kNotShown)) Put(target, row);
        }
    }

    template <typename Target>
    void ApplyRules(const Target& target, std::span<const EnablingRule<Target>> rules) {
        for (const EnablingRule<Target>& rule : rules) {
            const int32_t state = rule.state(target);
            if (state >= 0) EnableGadget(rule.gadget, state != 0);
        }
    }

    template <typename Target>
    bool EditRow(Target& target, std::span<const GadgetRow<Target>> rows, int32_t gadgetId) {
        const auto row = std::ranges::find(rows, gadgetId, &GadgetRow<Target>::id);
        if (row == rows.end() || (row->flags & kHandledApart)) return false;
        const bool negative = (row->flags & kNegative) != 0;
        if ((row->flags & kValidated) &&
            !CheckNumberGadget(gadgetId, static_cast<float>(row->minimum), static_cast<float>(row->maximum),
                               static_cast<float>(row->step), negative)) {
            GadgetRow<Target> reset = *row;
            if (row->resetsApart) {
                reset.minimum = row->resetMinimum;
                reset.maximum = row->resetMaximum;
            }
            Put(target, reset);
            return true;
        }
        switch (row->kind) {
            case GadgetKind::kLong:
            case GadgetKind::kCheck:
            case GadgetKind::kCheckLong: {
                int32_t value = 0;
                const bool fetched = row->kind == GadgetKind::kCheck ? FetchBool(gadgetId, &value) != 0
                                                                     : FetchLong(gadgetId, &value) != 0;
                int32_t& field = target.*row->whole;
                if (fetched)
                    Store(
                        target, *row, value == field, [&] { field = value; }, value != 0);
                break;
            }
            case GadgetKind::kColour: {
                Vector colour{};
                float brightness = 0.0f;
                if (!FetchColor(gadgetId, &colour, &brightness)) break;
                Vector& field = target.*row->colour;
                float& fieldBrightness = target.*row->real;
                const bool equal =
                    colour.x == field.x && colour.y == field.y && colour.z == field.z && brightness == fieldBrightness;
                Store(
                    target, *row, equal,
                    [&] {
                        field = colour;
                        fieldBrightness = brightness;
                    },
                    true);
                break;
            }
            default: {
                float value = 0.0f;
                if (!FetchReal(gadgetId, &value)) break;
                if (row->stored) value = row->stored(target, value);
                float& field = target.*row->real;
                Store(
                    target, *row, value == field, [&] { field = value; }, true);
                break;
            }
        }
        return true;
    }

private:
    template <typename Target>
    void Put(const Target& s, const GadgetRow<Target>& row) {
        const float real = row.real ? (row.shown ? row.shown(s, s.*row.real) : s.*row.real) : 0.0f;
        const auto minimum = static_cast<float>(row.minimum), maximum = static_cast<float>(row.maximum),
                   step = static_cast<float>(row.step);
        switch (row.kind) {
            case GadgetKind::kLong:
                PutLongRange(row.id, s.*row.whole, static_cast<int32_t>(row.minimum), static_cast<int32_t>(row.maximum),
                             static_cast<int32_t>(row.step), false);
                break;
            case GadgetKind::kCheck:
            case GadgetKind::kCheckLong:
                PutCheck(row.id, s.*row.whole, false);
                break;
            case GadgetKind::kPercent:
                PutPercent(row.id, real, minimum, maximum, step, false);
                break;
            case GadgetKind::kMeters:
                PutMeters(row.id, real, minimum, maximum, step, false);
                break;
            case GadgetKind::kReal:
                PutRealRange(row.id, real, minimum, maximum, step, halvex::value::kFormatReal, 0.0f, 0.0f, 0, false);
                break;
            case GadgetKind::kColour:
                PutColor(row.id, s.*row.colour, s.*row.real, 1.0f, 0);
                break;
        }
    }

    // The edit cycle: a silent value is stored as it comes; a quiet one when it differs; any other,
    // when it differs, stops the preview and marks the record. A switch turning on shows its page.
    // The render copies the record under the guard that every store takes.
    template <typename Target, typename Assign>
    void Store(Target& target, const GadgetRow<Target>& row, bool equal, Assign assign, bool nonZero) {
        if (!(row.flags & kSilent)) {
            if (equal) return;
            if (!(row.flags & kQuiet)) MarkChanged();
        }
        {
            // A silent or quiet value is written while the render may be copying the record.
            const auto guard = Preview().GuardRecord();
            assign();
            if (row.derive) row.derive(target);
            if (row.page != 0 && nonZero) settings_.*tables_.pageField = row.page;
        }
        if ((row.flags & kSelectsPage) || (row.page != 0 && nonZero)) SelectPage();
    }

    Settings& settings_;
    GadgetTables<Settings> tables_;
};

}  // namespace vaporel
