#pragma once
// The gradient editor of the shader dialogs: a 470 x 50 strip showing a Gradient as a ramp, one
// symbol per knot below it and one handle per midpoint above it. With the left button the user
// selects, drags, inserts, duplicates (qualifier 4) and removes knots (dragged out of the strip),
// drags midpoints and, with a double click, picks a knot's colour; the wheel nudges the selection.
// The slider edits the attached gradient in place and then tells its dialog with a command of its
// gadget ("medr" 1 during a drag, 0 when the press ends).

#include <cstdint>
#include <functional>

#include "_api_v7/hvx_userarea.h"
#include "shader_Gradient.h"

namespace vaporel {

namespace v7 = halvex::v7;

class GradientSlider : public hvx7::GuiUserArea {
public:
    static constexpr int32_t kWidth = 470;
    static constexpr int32_t kHeight = 50;

    GradientSlider();
    ~GradientSlider() override;

    // The members of the gradient to edit; the slider never owns them.
    void Attach(GradientKnot* knots, int32_t* drawOrder, int32_t* mode, int32_t* knotCount, int32_t* activeKnot);
    // Runs before a mouse action changes the gradient (the dialog stops its preview there).
    void SetEditGuard(std::function<void()> guard) { editGuard_ = std::move(guard); }

    // The slider's picture; false when it cannot be made.
    bool Setup() override;
    bool QueryMinSize(int32_t* width, int32_t* height) override;
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // The left button and the wheel; other devices are ignored.
    bool OnInput(const hvx7::BaseContainer& message) override;

    // A knot at its sorted place, before knots at the same position, drawn on top; the selection
    // stays. The knot's index, or -1 when 50 knots exist.
    int32_t InsertKnot(float red, float green, float blue, float position, float midpoint);
    // Removes the knot; the knot drawn on top before it becomes the selection (none when no knot is
    // left). Answers 1.
    int32_t DeleteKnot(int32_t index);
    // The selected knot's position (re-sorted when it passes a neighbour's column) or the selected
    // midpoint (limited to 0..1); nothing without a selection.
    void SetActivePosition(float value);
    // The position of knot `index`, or for kMidpointSelection + k the midpoint of knot k limited to
    // 0..1. 0 when the index names neither.
    int32_t GetActiveValue(int32_t index, float* value) const;
    // Mirrors the gradient: positions and midpoints turn round, each segment keeps its midpoint.
    void ReverseKnots();
    // Squeezes the knots into the first half and repeats them in the second; up to 25 knots.
    void RepeatKnots();
    // When set, a colour picked with the chooser is stored as grey.
    void SetGreyscale(int32_t flag) { greyscale_ = flag; }
    int32_t GetKnotCount() const { return *knotCount_; }
    // Draws the knot on top of the others, as a press on it does.
    void RaiseKnot(int32_t knot);

private:
    // A knot held aside while it is re-sorted or pulled out of the strip.
    GradientKnot TakeOut(int32_t index);
    void Resort(int32_t index);
    void Press(const hvx7::BaseContainer& message, hvx7::BaseContainer& action);
    void Wheel(const hvx7::BaseContainer& message, hvx7::BaseContainer& action);
    // True when a drag starts.
    bool PressAt(int32_t x, int32_t y, bool doubleClick);
    bool PressMidpoint(int32_t x, int32_t y);
    bool PressKnot(int32_t x, int32_t y, bool doubleClick);
    void DragTo(int32_t x, int32_t y);
    void DragKnot(int32_t knot, int32_t x, int32_t y);
    void DragMidpoint(int32_t knot, int32_t x, int32_t y);
    void ChooseColour();
    bool IsKnot(int32_t index) const { return index >= 0 && index < *knotCount_; }
    bool IsMidpoint(int32_t index) const {
        return index >= kMidpointSelection && index - kMidpointSelection < *knotCount_ - 1;
    }
    int32_t Column(int32_t knot) const;
    void DrawRamp();
    void DrawFrame();
    void DrawKnotSymbol(int32_t knot, bool selected);
    void DrawMidpointHandle(int32_t knot, bool selected);

    GradientKnot* knots_ = nullptr;
    int32_t* drawOrder_ = nullptr;
    int32_t* mode_ = nullptr;
    int32_t* knotCount_ = nullptr;
    int32_t* activeKnot_ = nullptr;
    float savedMidpoint_ = 0.0f;  // the grabbed handle's midpoint at the press
    float grabMidpoint_ = 0.0f;   // the grabbed knot's midpoint at the press
    int32_t pulledOut_ = 0;       // the grabbed knot is out of the gradient
    GradientKnot pulled_{};       // its colour and position while it is out
    int32_t grabOffsetX_ = 0;     // handle column minus mouse x at the press
    int32_t greyscale_ = 0;
    v7::BitmapObject* bitmap_;
    std::function<void()> editGuard_;
};

}  // namespace vaporel
