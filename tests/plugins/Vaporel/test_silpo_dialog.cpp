/*
 * Drives the SILPO dialog gadget by gadget and checks how its record is shown, edited, derived
 * from and stored. A test prepares a record, opens the dialog on a working copy and acts inside
 * the driver; values typed in display units are converted to stored ones, dependent values are
 * recomputed at once, and gadgets are enabled to match. The final test runs whole edits, where OK
 * copies the record back and hands values to the material, while Cancel leaves the instance alone.
 */
#include <functional>
#include <limits>
#include <tuple>

#include "SILPO_Dialog.h"
#include "SILPO_Stored.h"
#include "dialog_fixture.h"
#include "shader_NoiseTypes.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"
#include "silpo_fixture.h"

namespace {

using namespace halvex::v7;
using vaporel::silpo::SilpoDialog;
using vaporel::silpo::SilpoSettings;

// The template arguments supply the SILPO fixture, the dialog and record types and the edit
// function, so the helpers that open and drive the dialog come from the shared base; only the
// gradient setup is added here.
class SilpoDialogTest : public testing_support::ShaderDialogDriveTest<testing_support::SilpoTest, SilpoDialog,
                                                                      SilpoSettings, &vaporel::silpo::EditSettings> {
protected:
    // `count` knots spread evenly from 0 to 1 (the last at 1), drawn in index order, `active` selected.
    static void EvenKnots(vaporel::Gradient& g, int32_t count, int32_t active) {
        for (int32_t k = 0; k < count; ++k) {
            // A single knot would divide by zero, so it sits at 0. With nine knots, knot 7 lands
            // on 7 / 8 = 0.875.
            const float position = count > 1 ? static_cast<float>(k) / static_cast<float>(count - 1) : 0.0f;
            // Blue falls from 1 at the first knot to 0 at the last, so a reversed gradient can be
            // told by the blue of knot 0. The midpoint starts at 0.5.
            g.knots[k] = {{position, 0.5f, 1.0f - position}, position, 0.5f};
            g.drawOrder[k] = k;
        }
        g.knotCount = count;
        g.activeKnot = active;
    }
};

TEST_F(SilpoDialogTest, TheFillShowsEveryFieldWithItsConversion) {
    struct Case {
        float noiseScale, bumpStrength;
        int32_t bumpMode;
        float wobbleScale, wobbleStretch;
        float shownScale, shownStrength, shownWobbleScale, shownWobbleStretch;
    };
    // Several fields are shown as reciprocals: noise scale 20 appears as 10 / 20 = 0.5 and wobble
    // scale 4 as 1 / 4 = 0.25, while 0 stays 0 instead of dividing. A negative wobble scale shows
    // 0, but a negative stretch keeps its sign: -2 gives -0.5. Bump strength 500 shows 500 / 500 =
    // 1 in mode 0 and 500 * 3 = 1500 in mode 1.
    for (const Case& c : {Case{20.0f, 500.0f, 0, -2.0f, -2.0f, 0.5f, 1.0f, 0.0f, -0.5f},
                          Case{0.0f, 500.0f, 1, 4.0f, 0.0f, 0.0f, 1500.0f, 0.25f, 0.0f}}) {
        EditNew(
            [&c](SilpoSettings& s) {
                s.noiseScale = c.noiseScale;
                s.bumpStrength = c.bumpStrength;
                s.bumpMode = c.bumpMode;
                s.anisotropyWobbleScale = c.wobbleScale;
                s.anisotropyWobbleStretch = c.wobbleStretch;
                // Handles from 50 up stand for midpoints, so 57 selects the midpoint of knot 57 -
                // 50 = 7 and not a knot.
                EvenKnots(s.angleColorGradient, 9, 57);
                s.angleColorGradient.knots[7].midpoint = 0.75f;
                // Set to the other gradient on purpose, so that the check for 0 below proves the
                // opening resets it.
                s.editedGradient = 1;
            },
            [&c](DialogObject& window, SilpoSettings& s) {
                EXPECT_EQ(window.layoutId, 46000);
                EXPECT_EQ(Shown(window, 46174), c.shownScale);
                EXPECT_EQ(Shown(window, 46175), c.shownStrength);
                EXPECT_EQ(Shown(window, 46208), c.shownWobbleScale);
                EXPECT_EQ(Shown(window, 46209), c.shownWobbleStretch);
                EXPECT_EQ(Shown(window, 46012), 0.75f) << "handle 57: the midpoint of knot 7";
                EXPECT_EQ(s.editedGradient, 0) << "every opening starts on the colour gradient";
                EXPECT_EQ(GadgetOf(window, 46003).longValue, 46008) << "the gradients' page";
                EXPECT_EQ(GadgetOf(window, 46027).minimum, -10.0f) << "the diffuse amount may be negative";
                EXPECT_EQ(GadgetOf(window, 46101).step, 0.01f);
                EXPECT_EQ(GadgetOf(window, 46105).step, 0.001f);
                EXPECT_EQ(GadgetOf(window, 46024).colour.x, 1.0f);
                EXPECT_EQ(window.gadgets.count(46148), 0u) << "the channel shows its own values";
            });
    }
}

TEST_F(SilpoDialogTest, SettingsEnableTheirGadgets) {
    EditNew(
        [](SilpoSettings& s) {
            s.anisotropyMode = 7;
            s.specular1Enabled = 1;
            // The component is switched on, so the brightness alone decides whether it is active.
            s.specular1Brightness = std::numeric_limits<float>::quiet_NaN();
        },
        [](DialogObject& window, SilpoSettings& s) {
            EXPECT_EQ(s.specular1Active, 0) << "a brightness that is not a number counts as 0";
            EXPECT_FALSE(GadgetOf(window, 46014).enabled) << "transparency off: its gradient";
            EXPECT_FALSE(GadgetOf(window, 46096).enabled) << "and its page";
            EXPECT_TRUE(GadgetOf(window, 46200).enabled) << "mode 7 leaves the layout's state";
            // The switch works while the dialog is open: the gadgets just found disabled must
            // follow without the dialog being reopened.
            SetGadgetLong(window, 46094, 1);
            EXPECT_TRUE(GadgetOf(window, 46014).enabled);
            EXPECT_TRUE(GadgetOf(window, 46096).enabled);

            // The four noise types cover the four combinations of the two states. Type 24 takes
            // neither the option nor the detail values, 18 only the detail, 1 only the option, and
            // 5 takes both.
            for (const auto& [type, option, detail] : {std::tuple{24, false, false}, std::tuple{18, false, true},
                                                       std::tuple{1, true, false}, std::tuple{5, true, true}}) {
                SetGadgetLong(window, 46169, type);
                EXPECT_EQ(GadgetOf(window, 46171).enabled, option) << type;
                EXPECT_EQ(GadgetOf(window, 46172).enabled, detail) << type;
                EXPECT_EQ(GadgetOf(window, 46173).enabled, detail) << type;
            }
            // Unlike mode 7, which touches nothing, modes 3 and 4 set the state themselves: 3
            // disables the gadget and 4 enables it again.
            SetGadgetLong(window, 46192, 3);
            EXPECT_FALSE(GadgetOf(window, 46200).enabled);
            SetGadgetLong(window, 46192, 4);
            EXPECT_TRUE(GadgetOf(window, 46200).enabled);

            EXPECT_FALSE(GadgetOf(window, 46125).enabled) << "line blur waits for the anisotropy";
            // Two switches in a chain: the anisotropy makes the line blur switch usable, and the
            // line blur in turn enables its own amount.
            SetGadgetLong(window, 46188, 1);
            SetGadgetLong(window, 46125, 1);
            EXPECT_TRUE(GadgetOf(window, 46124).enabled);
            EXPECT_FALSE(GadgetOf(window, 46141).enabled) << "the environment's line blur is off";
            SetGadgetLong(window, 46030, 1);
            EXPECT_TRUE(GadgetOf(window, 46031).enabled) << "the second layer's Oren-Nayar roughness";
            SetGadgetLong(window, 46036, 0);
            EXPECT_FALSE(GadgetOf(window, 46037).enabled);
        });
}

TEST_F(SilpoDialogTest, TypedEntriesAreCheckedAndConverted) {
    EditNew([](SilpoSettings& s) { s.bumpStrength = 1.0f; },
            [](DialogObject& window, SilpoSettings& s) {
                TypeIntoGadget(window, 46028, "-5");
                EXPECT_EQ(s.diffuseContrast, -0.05f) << "signed";
                // The low value is derived along with the contrast and is half of it: -0.05 / 2 =
                // -0.025.
                EXPECT_FLOAT_EQ(s.diffuseContrastLow, -0.025f);
                // Remembered beforehand, so the check does not depend on what the default amount
                // is.
                const float amount = s.diffuse2Amount;
                TypeIntoGadget(window, 46032, "-5");
                EXPECT_EQ(s.diffuse2Amount, amount) << "digits only";
                EXPECT_EQ(Shown(window, 46032), amount) << "the stored value again";
                TypeIntoGadget(window, 46159, "-5");
                EXPECT_EQ(s.ambientStrength, 0.5f);
                EXPECT_EQ(GadgetOf(window, 46159).minimum, 0.0f) << "put back with its own limits";
                EXPECT_EQ(GadgetOf(window, 46159).maximum, 10.0f);

                TypeIntoGadget(window, 46175, "100 %");
                // Mode 0 stores the fraction times 500, so 100 % becomes 500.
                EXPECT_EQ(s.bumpStrength, 500.0f);
                SetGadgetLong(window, 46179, 1);
                // Changing the mode converts the stored strength and not the shown number: 1.0 is
                // now stored as 1 / 3. Without this, 500 would suddenly show as 1500.
                EXPECT_EQ(s.bumpStrength, 0.33333334f);
                EXPECT_EQ(Shown(window, 46175), 1.0f) << "the same number still shows";
                TypeIntoGadget(window, 46175, "-30");
                // In mode 1 the typed -30 is -0.3, stored as -0.3 / 3 = -0.1.
                EXPECT_FLOAT_EQ(s.bumpStrength, -0.1f);

                TypeIntoGadget(window, 46174, "0");
                // Zero is kept as zero in both directions, since the reciprocal 10 / 0 has no
                // usable value.
                EXPECT_EQ(s.noiseScale, 0.0f);
                TypeIntoGadget(window, 46174, "50");
                // The reverse of the fill: 50 is the fraction 0.5, and 10 / 0.5 = 20.
                EXPECT_EQ(s.noiseScale, 20.0f);

                const float firstJitter = s.reflectionJitterTable[0];
                TypeIntoGadget(window, 46123, "3");
                EXPECT_EQ(s.reflectionSamples, 3);
                EXPECT_EQ(s.reflectionSampleStep, 1.0f);
                EXPECT_EQ(s.reflectionJitterTable[0], firstJitter) << "the table waits for the jitter";
                TypeIntoGadget(window, 46124, "50");
                // The expected entry comes from the same fill function, given jitter 0.5 and the
                // step 1.0 that three samples produced; a table built with the old step would
                // differ.
                float table[vaporel::kJitterTableSize];
                vaporel::FillJitterTable(table, 0.5f, 1.0f);
                EXPECT_EQ(s.reflectionJitterTable[0], table[0]);

                TypeIntoGadget(window, 46208, "50");
                EXPECT_EQ(s.anisotropyWobbleScale, 2.0f);
                TypeIntoGadget(window, 46026, "100");
                // The usual Oren-Nayar terms for a roughness of 1: A is 1 - 0.5 * 1 / 1.33 =
                // 0.62406 and B is 0.45 * 1 / 1.09 = 0.41284.
                EXPECT_FLOAT_EQ(s.diffuseOrenNayarA, 0.62406015f);
                EXPECT_FLOAT_EQ(s.diffuseOrenNayarB, 0.41284403f);
                TypeIntoGadget(window, 46061, "75");
                EXPECT_FLOAT_EQ(s.specular1Exponent, 2.6666667f);
                TypeIntoGadget(window, 46061, "0");
                EXPECT_FLOAT_EQ(s.specular1Exponent, 2.6666667f) << "a size of 0 keeps the exponent";
                // The step is read before typing because ScaledBumpStep takes the old one as an
                // input; afterwards the record holds only the result.
                const float step = s.bumpSampleStep;
                TypeIntoGadget(window, 46187, "300");
                EXPECT_EQ(s.bumpSampleStepScale, 3.0f);
                EXPECT_EQ(s.bumpSampleStep, vaporel::ScaledBumpStep(s.noiseType, s.noiseDetail, 3.0f, step));
            });
}

TEST_F(SilpoDialogTest, ChangesStoreDeriveAndMark) {
    EditNew([](SilpoSettings&) {},
            [](DialogObject& window, SilpoSettings& s) {
                // Lets the timer clear whatever mark the opening left, so later marks come from
                // the gadgets alone.
                AdvanceClock(1000);
                ASSERT_EQ(s.changed, 0);
                SetGadgetLong(window, 46036, 0);
                EXPECT_EQ(s.materialFlag1101, 0);
                EXPECT_EQ(s.changed, 0) << "host values do not touch the preview";
                SetGadgetLong(window, 46050, 0);
                EXPECT_EQ(s.extraFlag1, 0);
                EXPECT_EQ(s.changed, 0);
                // The gadget is given the value already stored, so nothing in the record differs
                // when it is pressed.
                GadgetOf(window, 46183).realValue = s.bumpNoiseHigh;
                PressGadget(window, 46183);
                EXPECT_EQ(s.changed, 1) << "46183 marks the record also unchanged";

                SetGadgetColour(window, 46024, {0.5f, 1.0f, 0.0f}, 0.5f);
                // Colour times brightness: 0.5 * 0.5 = 0.25.
                EXPECT_EQ(s.diffuseColorScaled.x, 0.25f);
                SetGadgetLong(window, 46108, 1);
                EXPECT_EQ(s.selectedPage, 46109) << "switching a component on shows its page";
                EXPECT_EQ(GadgetOf(window, 46003).longValue, 46110);
                SetGadgetColour(window, 46114, {0.5f, 1.0f, 0.0f}, 0.5f);
                TypeIntoGadget(window, 46115, "40");
                // The reflection colour also takes the strength into account: 1.0 * 0.5 * 0.4 =
                // 0.2.
                EXPECT_FLOAT_EQ(s.reflectionColorScaled.y, 0.2f);
                SetGadgetLong(window, 46116, 1);
                EXPECT_TRUE(GadgetOf(window, 46117).enabled);
                EXPECT_EQ(s.reflectionDistanceActive, 1);
                // The blur must be entered before the switch goes off: the distance counts as
                // active while either of the two is set, so the blur now holds it at 1 alone.
                TypeIntoGadget(window, 46122, "10");
                SetGadgetLong(window, 46116, 0);
                EXPECT_EQ(s.reflectionDistanceActive, 1) << "a blurred reflection is traced";

                // Chooses another page first, so that switching the reflection off would be
                // noticed if it moved the selection back.
                SetGadgetLong(window, 46007, 46049);
                EXPECT_EQ(GadgetOf(window, 46003).longValue, 46048);
                SetGadgetLong(window, 46108, 0);
                EXPECT_EQ(s.selectedPage, 46049) << "switching off keeps the page";
                EXPECT_EQ(s.reflectionActive, 0);
            });
}

TEST_F(SilpoDialogTest, KeysEditTheGradientLastUsed) {
    // Right on the last knot at 0.999 ends at 1; past a neighbour the knot is re-sorted and followed.
    EditNew(
        [](SilpoSettings& s) {
            EvenKnots(s.angleColorGradient, 3, 2);
            s.angleColorGradient.knots[2].position = 0.999f;
        },
        [](DialogObject& window, SilpoSettings& s) {
            vaporel::Gradient& g = s.angleColorGradient;
            // With 1 as the last argument the arrow moves the selected knot by 1 / 461, about
            // 0.00217. From 0.999 that would pass the end, so the position is clamped to 1.
            EXPECT_EQ(Key(window, 32770, 1), 1);
            EXPECT_EQ(g.knots[2].position, 1.0f);
            g.knots[0].position = 0.4f;
            g.knots[1].position = 0.401f;
            g.activeKnot = 0;
            // 0.4 + 0.00217 passes the neighbour at 0.401, so the two knots swap places and the
            // selection moves from index 0 to 1 to stay on the same knot.
            EXPECT_EQ(Key(window, 32770, 1), 1);
            EXPECT_EQ(g.activeKnot, 1);
            EXPECT_EQ(g.knots[1].position, 0.4f + 1.0f / 461.0f);
            EXPECT_EQ(g.knots[0].position, 0.401f);
            // With 2 the arrows change the selection instead. The answer is 0 although the
            // selection did change, so the return value does not tell whether the key had an
            // effect.
            EXPECT_EQ(Key(window, 32770, 2), 0) << "selecting the next handle is passed on";
            EXPECT_EQ(g.activeKnot, 2);
            EXPECT_EQ(Key(window, 32771, 2), 1);
            EXPECT_EQ(g.activeKnot, 1);
            // A key the dialog does not use is answered with 0.
            EXPECT_EQ(Key(window, 32785, 0), 0);
        });
    // Thirty knots cannot be repeated: D only marks the record.
    EditNew([](SilpoSettings& s) { EvenKnots(s.angleTransparencyGradient, 30, 3); },
            [](DialogObject& window, SilpoSettings& s) {
                AdvanceClock(1000);
                TypeIntoGadget(window, 46016, "10");
                EXPECT_EQ(s.editedGradient, 1) << "the transparency gradient's gadgets select it";
                // The typed value marked the record; the timer clears that here, so the mark
                // checked after D is known to come from D.
                AdvanceClock(1000);
                ASSERT_EQ(s.changed, 0);
                const SilpoSettings before = s;
                EXPECT_EQ(Key(window, 68, 2), 1);
                EXPECT_EQ(s.changed, 1);
                EXPECT_EQ(s.angleTransparencyGradient.knotCount, 30);
                EXPECT_EQ(s.angleTransparencyGradient.knots[29].position,
                          before.angleTransparencyGradient.knots[29].position);
                EXPECT_EQ(Key(window, 73, 2), 1);
                // Knot 0 had blue 1 and the last knot blue 0, so 0 at the front shows that the
                // colours were turned round.
                EXPECT_EQ(s.angleTransparencyGradient.knots[0].color.z, 0.0f) << "I reverses the edited gradient";
                EXPECT_EQ(s.angleColorGradient.knots[0].color.z, before.angleColorGradient.knots[0].color.z);
            });
    // A typed value with a midpoint handle selected moves only that midpoint.
    EditNew([](SilpoSettings& s) { EvenKnots(s.angleColorGradient, 9, 57); },
            [](DialogObject& window, SilpoSettings& s) {
                const SilpoSettings before = s;
                // The same gadget would set a position if a knot were selected; the loop below
                // makes sure that no knot has moved.
                TypeIntoGadget(window, 46012, "30");
                EXPECT_EQ(s.angleColorGradient.knots[7].midpoint, 0.3f);
                for (int32_t k = 0; k < 9; ++k) {
                    EXPECT_EQ(s.angleColorGradient.knots[k].position, before.angleColorGradient.knots[k].position);
                }
            });
}

TEST_F(SilpoDialogTest, AFullEditEndsInOkAnotherInCancel) {
    ShaderInstanceData& block = NewInstance();
    ShaderInstanceData& before = NewInstance();
    int rendersBefore = 0;
    const int32_t ok = Edit(block, [this, &rendersBefore](DialogObject& window, SilpoSettings&) {
        AdvanceClock(1000);
        SetGadgetLong(window, 46126, 1);  // stops the first render
        // Read only after the first render has been stopped, so the count can rise only through a
        // restart by the timer.
        rendersBefore = renders_;
        SetGadgetColour(window, 46133, {0.25f, 0.5f, 1.0f}, 0.8f);
        TypeIntoGadget(window, 46135, "50");
        // A trailing unit is accepted, and the material later receives the plain number 12.5.
        TypeIntoGadget(window, 46045, "12.5 m");
        SetGadgetLong(window, 46013, vaporel::GradientLinear);
        SetGadgetLong(window, 46006, 0);
        // Longer than the 500 ms restart delay but too short for a second restart, so the edits
        // above share a single render.
        AdvanceClock(600);
        PressGadget(window, 1);  // stops the render the timer started
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(renders_, rendersBefore + 1) << "the timer restarted the preview once";
    const SilpoSettings& s = SettingsOf(block);
    EXPECT_EQ(s.environmentEnabled, 1);
    // Switching the environment on selected its page, and the selection is stored with the record.
    EXPECT_EQ(s.selectedPage, 46127);
    EXPECT_EQ(s.environmentBrightness, 0.8f);
    EXPECT_EQ(s.environmentStrength, 0.5f);
    // Blue is colour times brightness times strength: 1.0 * 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(s.environmentColorScaled.z, 0.4f);
    EXPECT_EQ(s.environmentActive, 1);
    EXPECT_EQ(s.angleColorGradient.mode, vaporel::GradientLinear);
    EXPECT_EQ(s.previewShape, 0);
    EXPECT_EQ(s.previewActive, 0);
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    const ContainerObject& values = *material_->appliedSettings[0];
    EXPECT_EQ(std::get<float>(*values.Find(1110)), 12.5f);
    EXPECT_EQ(std::get<int32_t>(*values.Find(1111)), 100);
    EXPECT_EQ(std::get<BoolValue>(*values.Find(1100)).value, 1);
    EXPECT_EQ(PreferencesBytes().empty(), false) << "the position was kept";

    // Copies the record as OK left it, which is the state the cancelled edit has to preserve.
    ASSERT_EQ(vaporel::silpo::CopySettings(&block, &before), 1);
    const int32_t cancel = Edit(block, [](DialogObject& window, SilpoSettings& working) {
        SetGadgetLong(window, 46126, 0);
        TypeIntoGadget(window, 46060, "300");
        Key(window, 73, 2);
        // Shows that the edit did reach the working record, 300 % being 3.0; otherwise the
        // unchanged instance after Cancel would prove nothing.
        EXPECT_EQ(working.specular1Strength, 3.0f);
        PressGadget(window, 2);
    });
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(vaporel::silpo::CompareSettings(&block, &before), 1);
    EXPECT_EQ(material_->appliedSettings.size(), 1u);

    SettingsOf(block).previewShape = 7;
    // The edit has to give up before the dialog opens, so the driver does nothing but report a
    // failure if it is ever run.
    EXPECT_EQ(Edit(block, [](DialogObject&, SilpoSettings&) { ADD_FAILURE() << "no preview scene, no dialog"; }), 0);
    ShaderInstanceData empty{};
    EXPECT_EQ(vaporel::silpo::EditSettings(&empty, document_), 0);
}

}  // namespace
