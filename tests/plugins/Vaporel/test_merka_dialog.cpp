/*
 * Drives the dialog through a simulated window: gadgets are typed into, the gradient slider is
 * pressed and keys are sent, and the working settings are checked after each step. EditNew takes
 * one function that prepares the settings before the dialog fills and one that runs while it is
 * open; Edit works on a given instance, so its result can be checked after closing. Slider, keys
 * and value field all act on the same gradient. Its activeKnot says what they act on: k is knot k,
 * and 50 + k is the midpoint handle that belongs to knot k.
 */
#include <functional>

#include "MERKA_Dialog.h"
#include "MERKA_Stored.h"
#include "dialog_fixture.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"

namespace {

using namespace halvex::v7;
using vaporel::merka::MerkaDialog;
using vaporel::merka::MerkaSettings;

constexpr int32_t kSlider = 49011, kGradientValue = 49012, kGradientMode = 49013;

class MerkaDialogTest : public testing_support::ShaderDialogDriveTest<testing_support::MerkaTest, MerkaDialog,
                                                                      MerkaSettings, &vaporel::merka::EditSettings> {
protected:
    // The coordinates count from the slider's own corner. The ramp begins at column 4 and
    // positions are measured over 461 columns, so x = 119 means (119 - 4) / 461, about 0.249.
    static void PressSlider(DialogObject& window, int32_t x, int32_t y) {
        SendInput(*UserAreaOf(window, kSlider), {{field::kInputDevice, input::kMouse},
                                                 {field::kInputChannel, 1},
                                                 {field::kInputX, x},
                                                 {field::kInputY, y}});
    }
    // Three knots red 0, green `middle`, blue 1, the given one selected and drawn on top.
    static void ThreeKnots(MerkaSettings& s, float middle, int32_t active) {
        vaporel::Gradient& g = s.gradient;
        // A knot is written as colour, position, midpoint.
        g.knots[0] = {{1.0f, 0.0f, 0.0f}, 0.0f, 0.5f};
        g.knots[1] = {{0.0f, 1.0f, 0.0f}, middle, 0.25f};
        g.knots[2] = {{0.0f, 0.0f, 1.0f}, 1.0f, 0.5f};
        g.knotCount = 3;
        // The remainder by 50 turns a midpoint selection into its knot, so 51 gives 1. The other
        // knots keep their order and the selected one goes last, which is on top: active 1 gives
        // the order 0, 2, 1.
        int32_t q = 0;
        for (int32_t k = 0; k < 3; ++k) {
            if (k != active % 50) g.drawOrder[q++] = k;
        }
        g.drawOrder[2] = active % 50;
        g.activeKnot = active;
    }
};

TEST_F(MerkaDialogTest, TheFillShowsEveryFieldWithItsConversion) {
    EditNew(
        [](MerkaSettings& s) {
            // Shown below as 4.0; the next test goes the other way and gets 2.5 back from a typed
            // 400 %.
            s.noiseParam1 = 2.5f;
            s.noiseType = 20;
            s.patternParam4 = 0.0f;
            s.patternParam6 = 0.0f;
            s.patternParam8 = 0.0f;
            s.patternParam2 = 0.0f;
            s.patternParam3 = 0.02f;
            // Knot 1 is also the selected one, so the value field has to show this position.
            s.gradient.knots[1].position = 0.75f;
            s.gradient.activeKnot = 1;
        },
        [](DialogObject& window, MerkaSettings&) {
            EXPECT_EQ(window.layoutId, 49000);
            EXPECT_EQ(Shown(window, 49173), 4.0f);
            EXPECT_EQ(Shown(window, 49014), 1.0f) << "8 / 8";
            EXPECT_FLOAT_EQ(Shown(window, 49017), 0.1f) << "x 5";
            for (int32_t zero : {49018, 49020, 49022, 49016}) EXPECT_EQ(Shown(window, zero), 0.0f) << zero;
            EXPECT_EQ(Shown(window, 49174), 1.0f) << "the bump strength without a factor";
            EXPECT_EQ(GadgetOf(window, 49179).maximum, 100.0f) << "render scale up to 10000 %";
            EXPECT_EQ(GadgetOf(window, kGradientMode).longValue, vaporel::GradientSpline);
            EXPECT_EQ(Shown(window, kGradientValue), 0.75f);
            EXPECT_EQ(GadgetOf(window, kGradientValue).step, 0.01f) << "step 1 %";
            EXPECT_EQ(GadgetOf(window, 49095).longValue, 0) << "shown only";
            EXPECT_EQ(GadgetOf(window, 49003).longValue, 49008) << "the gradient's page";
            EXPECT_EQ(GadgetOf(window, 49007).longValue, 49010);
            EXPECT_FALSE(GadgetOf(window, 49171).enabled) << "noise type 20";
            EXPECT_FALSE(GadgetOf(window, 49172).enabled);
            EXPECT_TRUE(GadgetOf(window, 49170).enabled);
            EXPECT_FALSE(GadgetOf(window, 49096).enabled) << "by transparencyEnabled";
            EXPECT_FALSE(GadgetOf(window, 49057).enabled) << "specular modes wait for the modulation";
            EXPECT_FALSE(GadgetOf(window, 49124).enabled);
            EXPECT_FALSE(GadgetOf(window, 49127).enabled) << "environment switched off";
            EXPECT_TRUE(GadgetOf(window, 49164).enabled);
            EXPECT_EQ(window.gadgets.count(49147), 0u) << "the channel interface shows its own values";

            const UserAreaObject* slider = UserAreaOf(window, kSlider);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->canvas.width, 470);
            EXPECT_EQ(slider->canvas.height, 50);
            // Column 4 is the first column of the ramp. A colour of 0.5 becomes 127.995 and is cut
            // to 127.
            const uint8_t* ramp = slider->canvas.Pixel(4, 18);
            EXPECT_EQ(ramp[0], static_cast<int>(0.5 * 255.99)) << "the first knot's colour at the ramp's start";
        });
}

TEST_F(MerkaDialogTest, TypedValuesAndTheirDerivedValues) {
    EditNew([](MerkaSettings&) {},
            [](DialogObject& window, MerkaSettings& s) {
                // A typed value, the field it goes to and what that field then holds.
                struct Typed {
                    int32_t gadget;
                    const char* text;
                    // A pointer to a member lets one loop check a different float field for each
                    // row.
                    float MerkaSettings::*field;
                    float stored;
                };
                // A percentage is divided by 100 before the field's own conversion. 49014 stores 8
                // / shown, so 200 gives 8 / 2 = 4; 49017 divides by 5, so 50 gives 0.1; 49186
                // divides by 100, so 300 gives 0.03. 49158 turns the sign round, and 49033 stores
                // the square, 0.5 x 0.5 = 0.25.
                for (const Typed& t : {Typed{49173, "400", &MerkaSettings::noiseParam1, 2.5f},
                                       Typed{49173, "0", &MerkaSettings::noiseParam1, 0.0f},
                                       Typed{49014, "200", &MerkaSettings::patternParam0, 4.0f},
                                       Typed{49017, "50", &MerkaSettings::patternParam3, 0.1f},
                                       Typed{49016, "50", &MerkaSettings::patternParam2, 50.0f},
                                       Typed{49023, "-150", &MerkaSettings::patternParam9, -1.5f},
                                       Typed{49186, "300", &MerkaSettings::noiseScale, 0.03f},
                                       Typed{49122, "5", &MerkaSettings::reflectionJitterStepSize, 0.5f},
                                       Typed{49158, "-50", &MerkaSettings::facingStrength, 0.5f},
                                       Typed{49062, "25", &MerkaSettings::specular1Exponent, 8.0f},
                                       Typed{49033, "50", &MerkaSettings::diffuseRoughnessSquared, 0.25f}}) {
                    TypeIntoGadget(window, t.gadget, t.text);
                    EXPECT_FLOAT_EQ(s.*t.field, t.stored) << t.gadget << " " << t.text;
                }
                // noiseParam1 is 0 by now, from the second row of the table.
                EXPECT_EQ(s.bumpActive, 1) << "the noise parameter does not count";
                SetGadgetLong(window, 49168, 5);
                EXPECT_EQ(s.noiseType, 5);
                EXPECT_FLOAT_EQ(s.noiseScale, 0.03f) << "the noise type leaves the scale";
                // The reflection table is refilled from this value, 2.0, and the step size of 0.5
                // that the loop stored, so both have to reach the fill.
                TypeIntoGadget(window, 49123, "200");
                float table[vaporel::kJitterTableSize];
                vaporel::FillJitterTable(table, 2.0f, 0.5f);
                EXPECT_EQ(s.reflectionJitterTable[7], table[7]);
                EXPECT_NE(s.jitterTable[7], table[7]) << "the environment's table stays";

                TypeIntoGadget(window, 49174, "150");
                // Switching 49178 on replaces the strength by a fixed 0.001, but the gadget still
                // shows 1.5, and switching off gives that value back.
                SetGadgetLong(window, 49178, 1);
                EXPECT_FLOAT_EQ(s.bumpStrength, 0.001f);
                SetGadgetLong(window, 49178, 0);
                EXPECT_FLOAT_EQ(s.bumpStrength, 1.5f);
                EXPECT_EQ(Shown(window, 49174), 1.5f) << "the gadget keeps its text until the next fill";

                const int32_t transparency = s.transparencyEnabled;
                SetGadgetLong(window, 49095, 1);
                EXPECT_EQ(s.transparencyEnabled, transparency) << "not stored";

                SetGadgetLong(window, 49187, 1);
                SetGadgetLong(window, 49124, 1);
                EXPECT_TRUE(GadgetOf(window, 49123).enabled);
                EXPECT_TRUE(GadgetOf(window, 49057).enabled);
                SetGadgetLong(window, 49139, 1);
                EXPECT_TRUE(GadgetOf(window, 49140).enabled);
                // Switching a part on also turns to its page: the settings remember 49155 while
                // the page gadget holds 49156. In the full edit below, 49107 leads to 49108 in the
                // same way.
                SetGadgetLong(window, 49154, 1);
                EXPECT_EQ(s.dialogPage, 49155);
                EXPECT_EQ(GadgetOf(window, 49003).longValue, 49156);
            });
}

TEST_F(MerkaDialogTest, GradientModeSliderReportAndTypedValue) {
    EditNew([](MerkaSettings& s) { ThreeKnots(s, 0.5f, 1); },
            [](DialogObject& window, MerkaSettings& s) {
                // Filling the dialog must not count as a change by the user.
                ASSERT_EQ(s.changed, 0);
                SetGadgetLong(window, kGradientMode, vaporel::GradientStep);
                EXPECT_EQ(s.gradient.mode, vaporel::GradientStep);
                EXPECT_EQ(s.changed, 1);
                // Column 200 is position 196 / 461, about 0.43. That is before the knot at 0.5, so
                // in step mode it has the full red of the first knot.
                const uint8_t* ramp = UserAreaOf(window, kSlider)->canvas.Pixel(200, 18);
                EXPECT_EQ(ramp[0], 255) << "the slider shows the steps at once";

                // A press on empty knot-band space inserts a knot; the dialog shows its position.
                PressSlider(window, 4 + 461 / 4, 30);
                EXPECT_EQ(s.gradient.knotCount, 4);
                EXPECT_EQ(s.gradient.activeKnot, 1);
                EXPECT_EQ(s.changed, 1);
                EXPECT_FLOAT_EQ(Shown(window, kGradientValue), 115.0f / 461.0f);
                EXPECT_FLOAT_EQ(GadgetOf(window, kGradientValue).step, 0.001f) << "step 0.1 %";

                // A typed value moves the selected knot, re-sorted past its neighbour.
                TypeIntoGadget(window, kGradientValue, "80");
                // Going from about 0.249 to 0.8 passes the green knot at 0.5. The two change
                // places and the selection follows the moved knot to index 2.
                EXPECT_EQ(s.gradient.knots[2].position, 0.8f);
                EXPECT_EQ(s.gradient.activeKnot, 2);
                EXPECT_EQ(s.gradient.knots[1].position, 0.5f);
                // With a midpoint handle selected only that midpoint changes.
                s.gradient.activeKnot = 51;
                TypeIntoGadget(window, kGradientValue, "40");
                EXPECT_EQ(s.gradient.knots[1].midpoint, 0.4f);
                EXPECT_EQ(s.gradient.knots[1].position, 0.5f);
                EXPECT_EQ(s.gradient.knots[2].position, 0.8f);
                TypeIntoGadget(window, kGradientValue, "-10");
                EXPECT_EQ(s.gradient.knots[1].midpoint, 0.4f);
                EXPECT_EQ(ToUtf8(GadgetOf(window, kGradientValue).text), "40 %") << "rejected: shown as filled";
            });
}

TEST_F(MerkaDialogTest, KeysMoveSelectReverseAndRepeat) {
    // Right on the last knot at 0.999 ends at 1.
    EditNew(
        [](MerkaSettings& s) {
            ThreeKnots(s, 0.5f, 2);
            // One key step is 1 / 461, about 0.0022, so 0.999 would reach 1.0012 and has to be
            // held at 1.
            s.gradient.knots[2].position = 0.999f;
        },
        [](DialogObject& window, MerkaSettings& s) {
            AdvanceClock(1000);
            EXPECT_EQ(Key(window, 32770, 1), 1);
            EXPECT_EQ(s.gradient.knots[2].position, 1.0f);
            EXPECT_EQ(s.changed, 1);
            EXPECT_EQ(Key(window, 32770, 1), 1) << "handled also when nothing moves";
            EXPECT_EQ(s.gradient.knots[2].position, 1.0f);
        });
    // A knot less than a step below its neighbour moves past it and stays selected.
    EditNew([](MerkaSettings& s) { ThreeKnots(s, 0.5f, 0); },
            [](DialogObject& window, MerkaSettings& s) {
                vaporel::Gradient& g = s.gradient;
                // One step takes 0.499 to about 0.5012, just past the knot at 0.5. The colours
                // checked below show that whole knots changed places, not only their positions.
                g.knots[0].position = 0.499f;
                EXPECT_EQ(Key(window, 32770, 1), 1);
                EXPECT_FLOAT_EQ(g.knots[1].position, 0.499f + 1.0f / 461.0f);
                EXPECT_EQ(g.activeKnot, 1);
                EXPECT_EQ(g.knots[1].color.x, 1.0f);
                EXPECT_EQ(g.knots[0].color.y, 1.0f);
                EXPECT_EQ(g.drawOrder[2], 1);
                EXPECT_EQ(Key(window, 32771, 1), 1);
                EXPECT_FLOAT_EQ(g.knots[0].position, 0.499f) << "and back";
                EXPECT_EQ(g.activeKnot, 0);
            });
    // Selections: knot to midpoint handle and back, next and previous.
    EditNew([](MerkaSettings& s) { ThreeKnots(s, 0.5f, 2); },
            [](DialogObject& window, MerkaSettings& s) {
                vaporel::Gradient& g = s.gradient;
                // The qualifier decides the action: 1 moves, 2 or 16 selects, and 4 or none is
                // left unhandled. An answer of 1 means the key was used, even if the selection
                // can't go further.
                struct Case {
                    int32_t key, qualifier, answer, active, top;
                };
                // The first row starts on the last knot, which has no segment after it, so its
                // handle is that of knot 1: 51. Three knots have two handles, so selecting stops
                // at 50 and 51, just as knots stop at 0. The row with 67 passes 3, which shows
                // that qualifier 2 is recognised next to another bit.
                for (const Case& c : {Case{32768, 2, 1, 51, 1}, Case{32769, 16, 1, 1, 1}, Case{32771, 2, 1, 0, 0},
                                      Case{32771, 2, 1, 0, 0}, Case{32770, 16, 1, 1, 1}, Case{32768, 2, 1, 51, 1},
                                      Case{32771, 2, 1, 50, 0}, Case{32771, 2, 1, 50, 0}, Case{32770, 2, 1, 51, 1},
                                      Case{32770, 2, 1, 51, 1}, Case{32770, 4, 0, 51, 1}, Case{32771, 4, 0, 51, 1},
                                      Case{32768, 0, 0, 51, 1}, Case{82, 2, 1, 51, 1}, Case{82, 1, 0, 51, 1},
                                      Case{67, 3, 1, 51, 1}, Case{86, 2, 0, 51, 1}, Case{32785, 0, 0, 51, 1}}) {
                    EXPECT_EQ(Key(window, c.key, c.qualifier), c.answer) << c.key << " " << c.qualifier;
                    EXPECT_EQ(g.activeKnot, c.active) << c.key << " " << c.qualifier;
                    EXPECT_EQ(g.drawOrder[2], c.top) << c.key << " " << c.qualifier;
                }
                // A midpoint moves by one column of its segment.
                Key(window, 32770, 1);
                // The segment from 0.5 to 1 is 230.5 columns wide, so one step adds about 0.0043
                // and the midpoint becomes 0.2543.
                EXPECT_FLOAT_EQ(g.knots[1].midpoint, 0.25f + 1.0f / (0.5f * 461.0f));
                // At the lower end a step to the left is held at 0.
                g.knots[1].midpoint = 0.0f;
                Key(window, 32771, 1);
                EXPECT_EQ(g.knots[1].midpoint, 0.0f);
            });
    // Ctrl I reverses, Ctrl D repeats.
    EditNew([](MerkaSettings& s) { ThreeKnots(s, 0.4f, 0); },
            [](DialogObject& window, MerkaSettings& s) {
                vaporel::Gradient& g = s.gradient;
                EXPECT_EQ(Key(window, 73, 2), 1);
                // Reversing maps a position p to 1 - p, so 0.4 becomes 0.6 and the blue knot comes
                // first.
                EXPECT_FLOAT_EQ(g.knots[1].position, 0.6f);
                EXPECT_EQ(g.knots[0].color.z, 1.0f);
                EXPECT_EQ(Key(window, 68, 16), 1);
                EXPECT_EQ(g.knotCount, 6);
                // Both copies are squeezed to half width. The middle knot of the second one lies
                // at 0.5 + 0.6 / 2 = 0.8.
                EXPECT_FLOAT_EQ(g.knots[4].position, 0.8f);
                EXPECT_EQ(Key(window, 68, 0), 0) << "without its qualifier";
                EXPECT_EQ(g.knotCount, 6);
            });
}

TEST_F(MerkaDialogTest, AFullEditEndsInOkAnotherInCancel) {
    ShaderInstanceData& block = NewInstance();
    // Takes a copy of the settings after the first edit, for comparison once the second has been
    // cancelled.
    ShaderInstanceData& before = NewInstance();
    int rendersBefore = 0;
    const int32_t ok = Edit(block, [this, &rendersBefore](DialogObject& window, MerkaSettings&) {
        AdvanceClock(1000);
        // A knot inserted in the middle, dragged to 0.25 and given a colour; its midpoint typed. The
        // press stops the first render.
        edition().mouseStates.push_back({4 + 461 / 4, 35, 1, 0});
        // Column 234 is position 230 / 461, almost exactly the middle; the queued mouse state then
        // drags the knot to 115 / 461.
        PressSlider(window, 234, 35);
        // Counted only after the press, so that what follows can be checked for exactly one more
        // render.
        rendersBefore = renders_;
        edition().chosenColours.push_back({0.25f, 0.5f, 0.75f});
        // The double click has to hit the knot where the drag left it, at column 119.
        SendInput(*UserAreaOf(window, kSlider), {{field::kInputDevice, input::kMouse},
                                                 {field::kInputChannel, 1},
                                                 {field::kInputX, 4 + 461 / 4},
                                                 {field::kInputY, 35},
                                                 {field::kInputDoubleClick, 1}});
        // Selects the midpoint handle of the new knot, so the typed 30 goes to its midpoint and
        // not to its position.
        Key(window, 32768, 2);
        TypeIntoGadget(window, kGradientValue, "30");
        SetGadgetLong(window, kGradientMode, vaporel::GradientLinear);
        TypeIntoGadget(window, 49014, "400");
        SetGadgetLong(window, 49107, 1);
        TypeIntoGadget(window, 49047, "12.5 m");
        // Long enough for the preview timer to fire once before the dialog closes.
        AdvanceClock(600);
        // Gadget 1 is OK and gadget 2 is Cancel.
        PressGadget(window, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(renders_, rendersBefore + 1) << "the timer restarted the preview once";
    const MerkaSettings& s = SettingsOf(block);
    const vaporel::Gradient& g = s.gradient;
    ASSERT_EQ(g.knotCount, 3);
    EXPECT_EQ(g.mode, vaporel::GradientLinear);
    EXPECT_FLOAT_EQ(g.knots[1].position, 115.0f / 461.0f);
    EXPECT_EQ(g.knots[1].color.x, 0.25f);
    EXPECT_EQ(g.knots[1].color.y, 0.5f);
    EXPECT_EQ(g.knots[1].midpoint, 0.3f);
    EXPECT_EQ(g.activeKnot, 51);
    // The selected handle 51 belongs to knot 1, which is therefore drawn last.
    EXPECT_EQ((std::vector<int32_t>{g.drawOrder, g.drawOrder + 3}), (std::vector<int32_t>{2, 0, 1}));
    // 400 % typed into 49014 gives 8 / 4.
    EXPECT_EQ(s.patternParam0, 2.0f);
    EXPECT_EQ(s.reflectionEnabled, 1);
    EXPECT_EQ(s.dialogPage, 49108);
    EXPECT_EQ(s.materialParam1110, 12.5f);
    EXPECT_EQ(s.previewActive, 0);
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    // OK also hands the typed 12.5 to the material, as its parameter 1110.
    EXPECT_EQ(std::get<float>(*material_->appliedSettings[0]->Find(1110)), 12.5f);

    ASSERT_EQ(vaporel::merka::CopySettings(&block, &before), 1);
    const int32_t cancel = Edit(block, [](DialogObject& window, MerkaSettings& working) {
        Key(window, 73, 2);
        PressSlider(window, 400, 30);
        // The working copy really changed, so the equality checked after Cancel is not that of an
        // edit in which nothing happened.
        EXPECT_EQ(working.gradient.knotCount, 4);
        PressGadget(window, 2);
    });
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(vaporel::merka::CompareSettings(&block, &before), 1);
    // Still the single entry from the OK: a cancelled edit applies nothing to the material.
    EXPECT_EQ(material_->appliedSettings.size(), 1u);
}

}  // namespace
