/*
 * Draws a gradient into a bitmap and turns mouse input into changes of the attached knot arrays. A
 * press is hit-tested by row, may select or insert something, and then polls the mouse, passing
 * each place to the drag methods until the button is up. Knots are kept in order of position,
 * while the draw order lists their indices from bottom to top, so inserting or removing a knot
 * must renumber that list too. The active value is either a knot index or kMidpointSelection plus
 * the index of the knot left of the midpoint. Attach has to come before drawing, editing or input,
 * which follow its pointers unchecked.
 */
#include "vgradient_Slider.h"

#include <algorithm>
#include <cstdlib>

#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_general.h"
#include "halvex/messages.h"

namespace vaporel {
namespace {

namespace field = halvex::field;

// The ramp runs over columns 4 to 465 (position 0 to 1) and rows 12 to 24.
constexpr int32_t kLeft = 4, kRight = 465, kSpan = 461;
constexpr int32_t kRampTop = 12, kRampBottom = 24;
// Rows of the handles above the ramp and of the knot symbols below it.
constexpr int32_t kHandleTop = 2, kSymbolTop = 26;
constexpr int32_t kMidpointBandEnd = 14;  // presses above this row go to the handles
constexpr int32_t kKnotBandFirst = 26, kKnotBandLast = 40;
// A dragged knot stays in the gradient within these rows, a dragged handle within the others.
constexpr int32_t kKnotKeptFirst = 1, kKnotKeptLast = 55;
constexpr int32_t kHandleKeptFirst = -9, kHandleKeptLast = 22;
constexpr int32_t kLeftButton = 1, kWheel = 100;
constexpr int32_t kDuplicateQualifier = 4;
// A wheel value of 120 moves the selection by 0.01.
constexpr double kWheelStep = 1.0 / 120.0 * 0.01;  // of the wheel's value
constexpr double kThird = 0.33333333333333;

// How far from a handle's column a press in each row 0 to 13 of the midpoint band may land.
constexpr int32_t kHandleTolerance[kMidpointBandEnd] = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0};

// K black, W white, G and L greys, C the knot's colour, '.' left as it is.
constexpr const char* kKnotSymbol[] = {
    "....K....", "...KWK...", "..KWWGK..", ".KWWWWGK.", "KGGGGGGGK", "KWWWWWWWK", "KWCCCCCGK",
    "KWCCCCCGK", "KWCCCCCGK", "KWCCCCCGK", "KWCCCCCGK", "KWGGGGGGK", "KKKKKKKKK",
};
// These rows lie above the C letters, so a selected knot still shows its colour.
constexpr int32_t kSelectedSymbolRows = 5;  // drawn black when the knot is selected
constexpr const char* kMidpointHandle[] = {
    "....K....", "...KWK...", "..KWWLK..", ".KWWWLLK.", "KWWWLGGGK", ".KLLGGGK.", "..KLGGK..", "...KGK...", "....K....",
};

// The greys of the letters.
struct Palette {
    int32_t k, w, l, g;
};
constexpr Palette kNormal{0, 255, 200, 136};
constexpr Palette kSelected{0, 102, 80, 54};
constexpr Palette kGreyed{96, 224, 196, 164};

// The frame: a grey, then two lines in it.
struct FrameLines {
    int32_t grey;
    int32_t lines[2][4];
};
constexpr FrameLines kFrame[] = {
    {0, {{3, 11, 3, 25}, {3, 11, 466, 11}}},
    {100, {{2, 10, 2, 26}, {2, 10, 467, 10}}},
    {255, {{467, 11, 467, 25}, {3, 26, 467, 26}}},
    {210, {{466, 12, 466, 25}, {4, 25, 465, 25}}},
};

// Truncated toward zero; values far outside the picture are held at a column far outside it.
int32_t Truncated(double value) {
    // The negated test also catches a value that is not a number, and both limits keep the cast
    // within int32_t, where an out-of-range conversion would be undefined.
    if (!(value > -1.0e6)) return -1000000;
    return static_cast<int32_t>(std::min(value, 1.0e6));
}

// The unrounded column of a position.
double ColumnOf(double position) { return position * kSpan + kLeft; }

// A colour channel as the pen takes it.
int32_t ColourByte(float channel) { return Truncated(std::clamp(channel * 255.99, 0.0, 255.0)); }

// Draws the picture's letters around column `centre` from row `top` on.
template <std::size_t Rows>
void DrawLetters(v7::BitmapObject* bitmap, const char* const (&rows)[Rows], int32_t centre, int32_t top,
                 const Palette& palette, const Vector& colour, std::size_t blackRows) {
    for (std::size_t row = 0; row < Rows; ++row) {
        for (int32_t i = 0; rows[row][i] != '\0'; ++i) {
            char letter = rows[row][i];
            if (letter == '.') continue;
            if (row < blackRows) letter = 'K';
            // The pictures are nine letters wide, so they reach four columns to each side of the
            // centre. At the ramp's ends, columns 4 and 465, they cover 0 to 8 and 461 to 469,
            // which just fits the strip.
            const int32_t x = centre - 4 + i, y = top + static_cast<int32_t>(row);
            if (letter == 'C') {
                hvx7::BaseBitmap::SetPixel(bitmap, x, y, ColourByte(colour.x), ColourByte(colour.y),
                                           ColourByte(colour.z));
                continue;
            }
            const int32_t grey = letter == 'K'   ? palette.k
                                 : letter == 'W' ? palette.w
                                 : letter == 'L' ? palette.l
                                                 : palette.g;
            hvx7::BaseBitmap::SetPixel(bitmap, x, y, grey, grey, grey);
        }
    }
}

}  // namespace

GradientSlider::GradientSlider() : bitmap_(hvx7::BaseBitmap::Create()) {}

GradientSlider::~GradientSlider() {
    if (bitmap_) hvx7::BaseBitmap::ReleaseHandle(&bitmap_);
}

// Only the pointers are kept, so the gradient must outlive its use here. Both arrays need room for
// kMaxGradientKnots entries, because InsertKnot fills them up to that number.
void GradientSlider::Attach(GradientKnot* knots, int32_t* drawOrder, int32_t* mode, int32_t* knotCount,
                            int32_t* activeKnot) {
    knots_ = knots;
    drawOrder_ = drawOrder;
    mode_ = mode;
    knotCount_ = knotCount;
    activeKnot_ = activeKnot;
}

bool GradientSlider::Setup() {
    if (hvx7::BaseBitmap::Init(bitmap_, kWidth, kHeight, 24) <= 0) return false;
    Redraw(false);
    return true;
}

bool GradientSlider::QueryMinSize(int32_t* width, int32_t* height) {
    *width = kWidth;
    *height = kHeight;
    return true;
}

int32_t GradientSlider::Column(int32_t knot) const { return Truncated(ColumnOf(knots_[knot].position)); }

// ---- Editing ----

void GradientSlider::RaiseKnot(int32_t knot) {
    const int32_t count = *knotCount_;
    int32_t* const end = drawOrder_ + count;
    int32_t* const entry = std::find(drawOrder_, end, knot);
    // Moves the entry to the end and closes the gap without disturbing the others: raising knot 1
    // in {0, 2, 1, 3} gives {0, 2, 3, 1}. A knot that is not listed changes nothing.
    if (entry != end) std::rotate(entry, entry + 1, end);
}

int32_t GradientSlider::InsertKnot(float red, float green, float blue, float position, float midpoint) {
    const int32_t count = *knotCount_;
    if (count >= kMaxGradientKnots) return -1;
    int32_t index = 0;
    while (index < count && knots_[index].position < position) ++index;
    // The ranges overlap and move up by one, so the copy has to run from the back; a forward copy
    // would overwrite knots not yet moved.
    std::copy_backward(knots_ + index, knots_ + count, knots_ + count + 1);
    knots_[index] = {{red, green, blue}, position, midpoint};
    // Entries at or after the new index now name knots one place higher. With order {1, 0} and a
    // new knot at index 1, the list becomes {2, 0} and then {2, 0, 1}. The active value is not
    // adjusted here; callers that want the new knot selected store the returned index.
    for (int32_t q = 0; q < count; ++q) {
        if (drawOrder_[q] >= index) ++drawOrder_[q];
    }
    drawOrder_[count] = index;
    *knotCount_ = count + 1;
    return index;
}

// The knot's entry goes to the top of the draw order first, so that it is the entry that leaves.
GradientKnot GradientSlider::TakeOut(int32_t index) {
    RaiseKnot(index);
    const GradientKnot knot = knots_[index];
    const int32_t count = *knotCount_ - 1;
    std::copy(knots_ + index + 1, knots_ + count + 1, knots_ + index);
    *knotCount_ = count;
    // The removed knot's entry was raised to the end and has dropped out with the smaller count,
    // so only higher indices match. Taking knot 0 out of {2, 0, 1} gives {2, 1, 0}, then {2, 1},
    // then {1, 0}.
    for (int32_t q = 0; q < count; ++q) {
        if (drawOrder_[q] >= index) --drawOrder_[q];
    }
    *activeKnot_ = count > 0 ? drawOrder_[count - 1] : kNoActiveKnot;
    return knot;
}

// TakeOut selects another knot for the moment; the index from InsertKnot replaces that, so the
// moved knot stays selected and on top. The insertion cannot meet the knot limit, since a place
// has just been freed.
void GradientSlider::Resort(int32_t index) {
    const GradientKnot knot = TakeOut(index);
    *activeKnot_ = InsertKnot(knot.color.x, knot.color.y, knot.color.z, knot.position, knot.midpoint);
}

int32_t GradientSlider::DeleteKnot(int32_t index) {
    TakeOut(index);
    return 1;
}

// A knot's position is stored as given, without a limit to 0..1, so the caller has to provide the
// range, as Wheel does.
void GradientSlider::SetActivePosition(float value) {
    const int32_t active = *activeKnot_;
    if (IsKnot(active)) {
        const int32_t last = *knotCount_ - 1;
        const int32_t left = active == 0 ? kLeft : Column(active - 1);
        const int32_t right = active == last ? kRight : Column(active + 1);
        knots_[active].position = value;
        const int32_t column = Truncated(ColumnOf(value));
        // Columns are compared, not positions, so a knot sharing its neighbour's column keeps its
        // index. After Resort the local index may name a different knot and must not be used
        // again.
        if (column < left || column > right) Resort(active);
    } else if (IsMidpoint(active)) {
        knots_[active - kMidpointSelection].midpoint = std::clamp(value, 0.0f, 1.0f);
    } else {
        return;
    }
    Redraw(false);
}

// The value is left untouched when 0 is returned.
int32_t GradientSlider::GetActiveValue(int32_t index, float* value) const {
    if (IsKnot(index)) {
        *value = knots_[index].position;
    } else if (IsMidpoint(index)) {
        *value = std::clamp(knots_[index - kMidpointSelection].midpoint, 0.0f, 1.0f);
    } else {
        return 0;
    }
    return 1;
}

void GradientSlider::ReverseKnots() {
    const int32_t n = *knotCount_;
    std::reverse(knots_, knots_ + n);
    for (int32_t j = 0; j < n; ++j) {
        knots_[j].position = 1.0f - knots_[j].position;
        knots_[j].midpoint = 1.0f - knots_[j].midpoint;
        // Knot k becomes knot n - 1 - k, so each entry is renumbered while the stacking stays the
        // same: {0, 2, 1} of three knots becomes {2, 0, 1}.
        drawOrder_[j] = n - 1 - drawOrder_[j];
    }
    // A midpoint is stored with the left knot of its segment, and after mirroring that is the
    // former right one, so the values move down by one knot. With midpoints 0.2 and 0.7 on knots 0
    // and 1 of three, the result is 0.3 and 0.8. The loop runs upward so that each value is read
    // before it is overwritten.
    for (int32_t j = 0; j + 1 < n; ++j) knots_[j].midpoint = knots_[j + 1].midpoint;
    *activeKnot_ = n > 0 ? drawOrder_[n - 1] : kNoActiveKnot;
    Redraw(false);
}

void GradientSlider::RepeatKnots() {
    const int32_t n = *knotCount_;
    if (n > kMaxGradientKnots / 2) return;
    // All positions are halved before any is copied, so the copies need only the shift by 0.5:
    // knots at 0 and 1 become 0, 0.5, 0.5 and 1. The two in the middle share a position and form a
    // hard edge between the repeats.
    for (int32_t j = 0; j < n; ++j) knots_[j].position *= 0.5f;
    for (int32_t j = 0; j < n; ++j) {
        knots_[n + j] = knots_[j];
        knots_[n + j].position += 0.5f;
        drawOrder_[n + j] = n + j;
    }
    *knotCount_ = 2 * n;
    Redraw(false);
}

// ---- Drawing ----

void GradientSlider::Paint(int32_t, int32_t, int32_t, int32_t) {
    DrawBitmapDefault(bitmap_, 0, 0);
    // Whatever stood around the ramp is cleared, so that no symbol of an earlier place remains.
    int32_t red = 0, green = 0, blue = 0;
    hvx7::GuiBackgroundColor(&red, &green, &blue);
    hvx7::BaseBitmap::ClearTo(bitmap_, red, green, blue);
    DrawRamp();
    DrawFrame();
    const int32_t count = *knotCount_;
    // Later entries cover earlier ones. The selected look is given to the last entry alone, which
    // relies on RaiseKnot having put a pressed knot there; an active value of count or more marks
    // its midpoint handle instead of its symbol.
    for (int32_t q = 0; q < count; ++q) {
        const int32_t knot = drawOrder_[q];
        const bool top = q == count - 1;
        DrawKnotSymbol(knot, top && *activeKnot_ < count);
        if (knot < count - 1) DrawMidpointHandle(knot, top && *activeKnot_ >= count);
    }
    const int32_t width = hvx7::BaseBitmap::Width(bitmap_), height = hvx7::BaseBitmap::Height(bitmap_);
    DrawBitmap(bitmap_, 0, 0, width, height, 0, 0, width, height, 0);
}

void GradientSlider::DrawRamp() {
    for (int32_t x = kLeft; x <= kRight; ++x) {
        Vector colour{};
        // Column 4 evaluates position 0 and column 465 position 1, so both ends of the gradient
        // are visible.
        EvaluateGradient(colour, static_cast<float>(x - kLeft) / kSpan, knots_, *knotCount_, *mode_);
        hvx7::BaseBitmap::SetPen(bitmap_, ColourByte(colour.x), ColourByte(colour.y), ColourByte(colour.z));
        hvx7::BaseBitmap::DrawLine(bitmap_, x, kRampTop, x, kRampBottom);
    }
}

void GradientSlider::DrawFrame() {
    for (const FrameLines& part : kFrame) {
        hvx7::BaseBitmap::SetPen(bitmap_, part.grey, part.grey, part.grey);
        for (const auto& line : part.lines) hvx7::BaseBitmap::DrawLine(bitmap_, line[0], line[1], line[2], line[3]);
    }
}

void GradientSlider::DrawKnotSymbol(int32_t knot, bool selected) {
    DrawLetters(bitmap_, kKnotSymbol, Column(knot), kSymbolTop, kNormal, knots_[knot].color,
                selected ? kSelectedSymbolRows : 0);
}

void GradientSlider::DrawMidpointHandle(int32_t knot, bool selected) {
    const int32_t x = Column(knot);
    // The midpoint is a fraction of the way to the next knot: columns 100 and 200 with a midpoint
    // of 0.25 put the handle at 125. The caller must leave out the last knot, which has no next
    // one.
    const int32_t handle = Truncated(x + (ColumnOf(knots_[knot + 1].position) - x) * knots_[knot].midpoint);
    // Modes from GradientStep on grey the handles, the selected one included; PressMidpoint
    // refuses them by the same test, so the look and the behaviour have to change together.
    const Palette& palette = *mode_ >= GradientStep ? kGreyed : selected ? kSelected : kNormal;
    DrawLetters(bitmap_, kMidpointHandle, handle, kHandleTop, palette, Vector{}, 0);
}

// ---- Mouse ----

bool GradientSlider::OnInput(const hvx7::BaseContainer& message) {
    if (message.ReadLong(field::kInputDevice, 0) != halvex::input::kMouse) return true;
    hvx7::BaseContainer action(halvex::message::kCommand);
    action.WriteLong(field::kCommandId, GadgetId());
    action.WriteLong(field::kCommandValue, 0);
    const int32_t channel = message.ReadLong(field::kInputChannel, 0);
    if (channel == kLeftButton) {
        Press(message, action);
    } else if (channel == kWheel) {
        Wheel(message, action);
    }
    return true;
}

void GradientSlider::Press(const hvx7::BaseContainer& message, hvx7::BaseContainer& action) {
    // Runs for every left press, before it is known whether the press hits anything.
    if (editGuard_) editGuard_();
    int32_t x = message.ReadLong(field::kInputX, 0), y = message.ReadLong(field::kInputY, 0);
    WindowOffset(&x, &y);
    if (PressAt(x, y, message.ReadBool(field::kInputDoubleClick, false))) {
        hvx7::BaseContainer state;
        // Polls until the button reads as released. Each round applies the newest place, redraws
        // and reports a drag, so the dialog follows while this call has not yet returned.
        while (ReadInputState(halvex::input::kMouse, kLeftButton, state) &&
               state.ReadLong(field::kInputValue, 0) != 0) {
            x = state.ReadLong(field::kInputX, 0);
            y = state.ReadLong(field::kInputY, 0);
            WindowOffset(&x, &y);
            DragTo(x, y);
            Redraw(false);
            action.WriteLong(field::kCommandDragging, 1);
            MouseDrag(action);
        }
    }
    Redraw(false);
    // The closing command is sent even when no drag started, because a press can still have
    // changed the selection, inserted a knot or picked a colour.
    action.WriteLong(field::kCommandDragging, 0);
    MouseDrag(action);
}

void GradientSlider::Wheel(const hvx7::BaseContainer& message, hvx7::BaseContainer& action) {
    float value = 0.0f;
    // Without a selection neither the guard nor a command runs.
    if (!GetActiveValue(*activeKnot_, &value)) return;
    if (editGuard_) editGuard_();
    const double moved = value + message.ReadLong(field::kInputValue, 0) * kWheelStep;
    SetActivePosition(static_cast<float>(std::clamp(moved, 0.0, 1.0)));
    Redraw(false);
    MouseDrag(action);
}

bool GradientSlider::PressAt(int32_t x, int32_t y, bool doubleClick) {
    // A knot still out of the strip at the end of an earlier drag is thereby given up for good;
    // otherwise the next drag would put it back.
    pulledOut_ = 0;
    if (y < kMidpointBandEnd) return PressMidpoint(x, y);
    if (y < kKnotBandFirst || y > kKnotBandLast) return false;
    return PressKnot(x, y, doubleClick);
}

bool GradientSlider::PressMidpoint(int32_t x, int32_t y) {
    if (*mode_ >= GradientStep) return false;
    const int32_t count = *knotCount_;
    const int32_t tolerance = y >= 0 ? kHandleTolerance[y] : 0;
    // Searches from the top of the draw order down, so that where handles overlap the press takes
    // the visible one.
    for (int32_t q = count - 1; q >= 0; --q) {
        const int32_t knot = drawOrder_[q];
        if (knot == count - 1) continue;
        const double from = ColumnOf(knots_[knot].position), to = ColumnOf(knots_[knot + 1].position);
        const int32_t handle = Truncated(from + (to - from) * knots_[knot].midpoint);
        // The comparison is strict: row 6, with tolerance 7, accepts up to 6 columns to each side,
        // row 0 only the handle's own column, and row 13 or a row above the strip nothing.
        if (std::abs(x - handle) >= tolerance) continue;
        grabOffsetX_ = handle - x;
        if (*activeKnot_ != kMidpointSelection + knot) {
            RaiseKnot(knot);
            *activeKnot_ = kMidpointSelection + knot;
            Redraw(false);
        }
        // DragMidpoint puts this value back when the mouse leaves the handle's rows.
        savedMidpoint_ = knots_[knot].midpoint;
        return true;
    }
    return false;
}

bool GradientSlider::PressKnot(int32_t x, int32_t y, bool doubleClick) {
    const int32_t count = *knotCount_;
    // Follows the pointed top of the symbol: row 26 accepts only the knot's own column, row 28 two
    // columns to each side, and row 31 and those below it five.
    const int32_t tolerance = std::min(y - kKnotBandFirst + 1, 6);
    int32_t hit = -1;
    for (int32_t q = count - 1; q >= 0 && hit < 0; --q) {
        if (std::abs(x - Column(drawOrder_[q])) < tolerance) hit = drawOrder_[q];
    }
    bool copy = false;
    if (hit >= 0) {
        if (*activeKnot_ != hit) {
            RaiseKnot(hit);
            *activeKnot_ = hit;
            Redraw(false);
        }
        grabMidpoint_ = knots_[hit].midpoint;
        hvx7::BaseContainer state;
        ReadInputState(halvex::input::kMouse, kLeftButton, state);
        // The qualifier is compared for equality, so the key combined with another one does not
        // duplicate. The copy goes in before knots at the same position and becomes the selection,
        // so the following drag moves the copy and leaves the original in place.
        if (state.ReadLong(field::kInputQualifier, 0) == kDuplicateQualifier && count < kMaxGradientKnots) {
            const GradientKnot& pressed = knots_[hit];
            *activeKnot_ = InsertKnot(pressed.color.x, pressed.color.y, pressed.color.z, pressed.position, 0.5f);
            Redraw(false);
            copy = true;
        }
    } else if (x < kLeft || x > kRight) {
        return false;
    }
    if (hit >= 0 || doubleClick) {
        // Keeps the knot from jumping to the mouse: a press at 103 on a knot at column 100 stores
        // -3, and a drag to 150 then puts the knot at 147. A copy uses 0 because hit may no longer
        // name the same knot after the insertion.
        grabOffsetX_ = hit >= 0 && !copy ? Column(hit) - x : 0;
        if (!doubleClick) return true;
        // A double click that hits no knot opens the chooser for the knot already selected. The
        // false below keeps a drag from starting afterwards.
        ChooseColour();
        Redraw(false);
        return false;
    }
    if (count >= kMaxGradientKnots) return false;
    const float t = std::clamp(static_cast<float>(x - kLeft) / kSpan, 0.0f, 1.0f);
    Vector colour{};
    // Evaluated before the insertion, so the new knot takes the colour the gradient already has at
    // this place.
    EvaluateGradient(colour, t, knots_, count, *mode_);
    *activeKnot_ = InsertKnot(colour.x, colour.y, colour.z, t, 0.5f);
    Redraw(false);
    grabOffsetX_ = 0;
    return true;
}

// The host's chooser edits a copy of the selected knot's colour, which the knot then takes (as
// grey when greyscale is set), also when the user cancels.
void GradientSlider::ChooseColour() {
    const int32_t active = *activeKnot_;
    if (!IsKnot(active)) return;
    Vector colour = knots_[active].color;
    hvx7::GeneralCall84(colour);
    if (greyscale_) {
        // A plain average without weights: (0.9, 0.3, 0.3) becomes 0.5 in all three channels.
        const auto grey = static_cast<float>((double{colour.x} + colour.y + colour.z) * kThird);
        colour = {grey, grey, grey};
    }
    knots_[active].color = colour;
}

void GradientSlider::DragTo(int32_t x, int32_t y) {
    const int32_t active = *activeKnot_;
    if (IsKnot(active)) {
        DragKnot(active, x, y);
    } else if (IsMidpoint(active)) {
        DragMidpoint(active - kMidpointSelection, x, y);
    }
    Redraw(false);
}

void GradientSlider::DragKnot(int32_t knot, int32_t x, int32_t y) {
    const bool inside = y >= kKnotKeptFirst && y <= kKnotKeptLast;
    if (!inside) {
        // Out of the strip the knot leaves the gradient, unless only two are left.
        if (pulledOut_ || *knotCount_ <= 2) return;
        // TakeOut selects the topmost remaining knot, so while this one is out, DragTo keeps
        // passing the index of another knot; pulledOut_ stops that knot from being moved.
        pulled_ = TakeOut(knot);
        pulledOut_ = 1;
        return;
    }
    if (pulledOut_) {
        const Vector& c = pulled_.color;
        *activeKnot_ = InsertKnot(c.x, c.y, c.z, pulled_.position, grabMidpoint_);
        // The knot returns at its old position with the midpoint saved at the press. The return is
        // needed because the parameter still names another knot; the next poll moves the restored
        // one to the mouse.
        pulledOut_ = 0;
        return;
    }
    const int32_t last = *knotCount_ - 1;
    const int32_t left = knot == 0 ? 0 : Column(knot - 1);
    const int32_t right = knot == last ? kRight : Column(knot + 1);
    // Held to the ramp, so a drag past either end stops at position 0 or 1: column 4 gives 0 / 461
    // and column 465 gives 461 / 461.
    const int32_t column = std::clamp(x + grabOffsetX_, kLeft, kRight);
    knots_[knot].position = std::clamp(static_cast<float>(column - kLeft) / kSpan, 0.0f, 1.0f);
    if (column < left || column > right) Resort(knot);
}

void GradientSlider::DragMidpoint(int32_t knot, int32_t x, int32_t y) {
    if (y < kHandleKeptFirst || y > kHandleKeptLast) {
        knots_[knot].midpoint = savedMidpoint_;
        return;
    }
    const int32_t left = Column(knot), right = Column(knot + 1);
    const int32_t column = std::clamp(x + grabOffsetX_, kLeft, kRight);
    // Two knots in the same column leave no width to divide by, so the midpoint goes to one end,
    // depending on the side the mouse is on.
    if (right == left) {
        knots_[knot].midpoint = column < left ? 0.0f : 1.0f;
        return;
    }
    // The inverse of the drawing: with knots at columns 100 and 200, a handle dragged to 150 gives
    // 0.5, and one dragged past a knot stops at 0 or 1.
    knots_[knot].midpoint =
        std::clamp(static_cast<float>(column - left) / static_cast<float>(right - left), 0.0f, 1.0f);
}

}  // namespace vaporel
