#pragma once
// A gradient of a settings record as a dialog edits it: its slider, the gadget that shows and takes
// the selected knot's position or midpoint, the gadget of its interpolation mode, and the keys that
// move, select, reverse and repeat knots. Every edit stops the preview before it touches the
// gradient and marks the record changed.

#include <cstdint>

#include "shader_Dialog.h"
#include "shader_Gradient.h"
#include "vgradient_Slider.h"

namespace vaporel {

struct GradientGadgetIds {
    int32_t slider;
    int32_t value;  // percent: the selected knot's position or midpoint
    int32_t mode;   // the interpolation mode
};

// What a key did to the gradient.
enum class GradientKey : int32_t {
    kIgnored,   // not a gradient key, or without its qualifier
    kConsumed,  // handled
    kPassed,    // handled, and still offered to the dialog's default handling
};

class GradientGadgets {
public:
    // `greyscale`: the slider draws and picks grey values. `nextPassed`: selecting the next handle
    // leaves the key to the dialog's default handling as well.
    GradientGadgets(ShaderDialog& dialog, Gradient& gradient, const GradientGadgetIds& ids, bool greyscale,
                    bool nextPassed);

    GradientSlider& Slider() { return slider_; }
    const GradientGadgetIds& Ids() const { return ids_; }
    void Bind();
    // The mode and the selected value into their gadgets; the slider redrawn.
    void Fill();
    // The command of one of its three gadgets; false for any other gadget.
    bool Command(int32_t gadgetId);
    GradientKey Key(int32_t key, int32_t qualifier);

private:
    // The selected knot's position or midpoint into its gadget; 0 without a selection.
    void PutValue(float step);
    void TypedValue();
    void SelectMidpoint();
    void SelectKnotOfMidpoint();
    void SelectNeighbour(int32_t direction);
    void MoveSelection(int32_t direction);

    ShaderDialog& dialog_;
    Gradient& gradient_;
    GradientGadgetIds ids_;
    bool greyscale_;
    bool nextPassed_;
    GradientSlider slider_;
};

}  // namespace vaporel
