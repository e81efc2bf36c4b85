/*
 * Edits one gradient from its slider, its value and mode gadgets and the keyboard. They share
 * gradient_, which the slider reaches through pointers set in the constructor. Changes made here
 * call MarkChanged, then write, then Redraw; for the slider's own edits the guard stops the
 * preview first and Command marks the record afterwards. activeKnot, which holds a knot or a
 * midpoint handle, decides what the value gadget and the arrow keys act on.
 */
#include "shader_GradientGadgets.h"

#include <algorithm>
#include <iterator>

#include "_api_v7/hvx_dialog.h"

namespace vaporel {
namespace {

// Keys of the gradient and the qualifiers they are held with.
constexpr int32_t kCopyKeys[] = {67, 86};
constexpr int32_t kAnswerOnlyKey = 82;
constexpr int32_t kReverseKey = 73, kRepeatKey = 68;
constexpr int32_t kToMidpointKey = 32768, kToKnotKey = 32769, kRightKey = 32770, kLeftKey = 32771;
// Either command bit is enough, so qualifier 3 counts as shift and command together.
constexpr int32_t kShiftQualifier = 1, kCommandQualifiers = 2 | 16;
// One column of the slider.
constexpr float kKnotStep = 1.0f / 461.0f;

GradientKey Answer(bool handled) { return handled ? GradientKey::kConsumed : GradientKey::kIgnored; }

}  // namespace

GradientGadgets::GradientGadgets(ShaderDialog& dialog, Gradient& gradient, const GradientGadgetIds& ids,
                                 bool greyscale, bool nextPassed)
    : dialog_(dialog), gradient_(gradient), ids_(ids), greyscale_(greyscale), nextPassed_(nextPassed) {
    // The slider works on the record itself through these pointers, and the guard captures this,
    // so neither the gradient nor this object may move while the slider is in use.
    slider_.Attach(gradient.knots, gradient.drawOrder, &gradient.mode, &gradient.knotCount, &gradient.activeKnot);
    // The slider changes the gradient before it tells the dialog: the preview must not copy it then.
    slider_.SetEditGuard([this] { dialog_.Preview().StopRender(); });
}

void GradientGadgets::Bind() { dialog_.BindUserArea(slider_, ids_.slider); }

void GradientGadgets::Fill() {
    dialog_.PutLongRange(ids_.mode, gradient_.mode, -2147483647, 2147483647, 1, false);
    PutValue(1.0f);
    slider_.Redraw(false);
    slider_.SetGreyscale(greyscale_ ? 1 : 0);
}

void GradientGadgets::PutValue(float step) {
    float value = 0.0f;
    slider_.GetActiveValue(gradient_.activeKnot, &value);
    dialog_.PutPercent(ids_.value, value, 0.0f, 100.0f, step, false);
}

bool GradientGadgets::Command(int32_t gadgetId) {
    if (gadgetId == ids_.slider) {
        // The slider has changed the gradient already.
        PutValue(0.1f);
        dialog_.MarkChanged();
    } else if (gadgetId == ids_.value) {
        TypedValue();
    } else if (gadgetId == ids_.mode) {
        // Starts from the present mode, so a fetch that leaves it untouched counts as no change
        // and does not mark the record.
        int32_t mode = gradient_.mode;
        dialog_.FetchLong(gadgetId, &mode);
        if (mode == gradient_.mode) return true;
        dialog_.MarkChanged();
        gradient_.mode = mode;
        slider_.Redraw(false);
    } else {
        return false;
    }
    return true;
}

void GradientGadgets::TypedValue() {
    float current = 0.0f;
    // A refused number or a missing selection puts the current value back into the gadget and
    // leaves the record unmarked.
    if (!dialog_.CheckNumberGadget(ids_.value, 0.0f, 100.0f, 1.0f, false) ||
        !slider_.GetActiveValue(gradient_.activeKnot, &current)) {
        PutValue(1.0f);
        return;
    }
    float value = current;
    dialog_.FetchReal(ids_.value, &value);
    if (value == current) return;
    dialog_.MarkChanged();
    slider_.SetActivePosition(value);
    slider_.Redraw(false);
}

// The gradient keys stop the preview, change the gradient, show it and mark the record, and count
// as handled also when nothing changed.
GradientKey GradientGadgets::Key(int32_t key, int32_t qualifier) {
    const bool shift = (qualifier & kShiftQualifier) != 0;
    const bool command = (qualifier & kCommandQualifiers) != 0;
    // This key and the two below change nothing here; the answer just tells whether their
    // qualifiers were held.
    if (key == kAnswerOnlyKey) return Answer(command);
    if (std::ranges::find(kCopyKeys, key) != std::end(kCopyKeys)) return Answer(shift && command);

    const auto edit = [this](auto change, GradientKey answer = GradientKey::kConsumed) {
        dialog_.MarkChanged();
        change();
        slider_.Redraw(false);
        return answer;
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
            // Tested before command, so with both held the selected handle moves instead of the
            // selection.
            if (shift) return edit([this, direction] { MoveSelection(direction); });
            const bool passed = nextPassed_ && direction > 0;
            if (command) {
                return edit([this, direction] { SelectNeighbour(direction); },
                            passed ? GradientKey::kPassed : GradientKey::kConsumed);
            }
            break;
        }
        default:
            break;
    }
    return GradientKey::kIgnored;
}

// From a knot to its midpoint handle; the last knot has none, so the previous knot's is taken.
void GradientGadgets::SelectMidpoint() {
    Gradient& g = gradient_;
    const int32_t a = g.activeKnot;
    if (a < 0 || a >= g.knotCount) return;
    if (a < g.knotCount - 1) {
        // Knot 2 becomes 52, the handle between knots 2 and 3.
        g.activeKnot = a + kMidpointSelection;
    } else if (a > 0) {
        // The handle belongs to the knot before, so that knot is raised. A lone knot has no
        // segment and stays selected.
        slider_.RaiseKnot(a - 1);
        g.activeKnot = a - 1 + kMidpointSelection;
    }
}

void GradientGadgets::SelectKnotOfMidpoint() {
    if (gradient_.activeKnot >= kMidpointSelection) gradient_.activeKnot -= kMidpointSelection;
}

// The next (direction 1) or previous (-1) knot, or the next or previous midpoint handle.
void GradientGadgets::SelectNeighbour(int32_t direction) {
    Gradient& g = gradient_;
    const int32_t a = g.activeKnot;
    const bool knot = a >= 0 && a < g.knotCount;
    const bool midpoint = a >= kMidpointSelection && a - kMidpointSelection < g.knotCount - 1;
    // A knot index for both kinds, while a + direction below keeps the kind. With 4 knots, handle
    // 51 moved right gives next = 2 and selects 52; from there next = 3 reaches the limit of 3 and
    // nothing changes.
    const int32_t next = (knot ? a : a - kMidpointSelection) + direction;
    const int32_t limit = knot ? g.knotCount : g.knotCount - 1;
    if (!(knot || midpoint) || next < 0 || next >= limit) return;
    slider_.RaiseKnot(next);
    g.activeKnot = a + direction;
}

// A knot one column to the right (1) or left (-1), re-sorted when it passes its neighbour and held
// at the ends; a midpoint by one column of its segment.
void GradientGadgets::MoveSelection(int32_t direction) {
    Gradient& g = gradient_;
    const int32_t a = g.activeKnot, n = g.knotCount;
    if (a >= kMidpointSelection && a - kMidpointSelection < n - 1) {
        GradientKnot& knot = g.knots[a - kMidpointSelection];
        // A column is 1 / 461 of the whole slider, so a shorter segment needs a larger fraction:
        // for a length of 0.5 the step is 1 / 230.5, about 0.0043. A zero length makes the step
        // infinite, and the clamp then puts the midpoint at 0 or 1.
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
    // Landing exactly on the neighbour still keeps the order, so the index can stay.
    if (direction > 0 ? moved <= bound : moved >= bound) {
        knot.position = moved;
    } else if (bound != end) {
        // The knot passes its neighbour and needs a new index: from 0.5 a step right gives about
        // 0.5022, beyond a neighbour at 0.501. It is copied first because the reference points
        // into the array that DeleteKnot changes, and the selection follows the index from
        // InsertKnot.
        const GradientKnot taken = knot;
        slider_.DeleteKnot(a);
        g.activeKnot = slider_.InsertKnot(taken.color.x, taken.color.y, taken.color.z, moved, taken.midpoint);
    } else {
        // Also reached when the neighbour sits on the end itself; the two then share that position
        // and keep their order.
        knot.position = end;
    }
}

}  // namespace vaporel
