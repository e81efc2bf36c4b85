/*
 * Drives the Tovra settings dialog with scripted input and checks how gadget values and the
 * settings record are converted into each other. Each test prepares a record and passes Edit a
 * callback, which acts on the open window and compares what is shown with what is stored. Input
 * goes into a working record, derived values follow from it, and the caller's instance takes the
 * result when the dialog is accepted. Every callback ends by pressing gadget 1, which accepts, or
 * gadget 2, which cancels. Changes also restart a preview render, which runs on the fixture's
 * clock.
 */
#include <atomic>
#include <functional>

#include "TOVRA_Dialog.h"
#include "TOVRA_NoiseScale.h"
#include "TOVRA_Stored.h"
#include "dialog_fixture.h"
#include "halvex/scene.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"

namespace {

using namespace halvex::v7;
using vaporel::tovra::TovraDialog;
using vaporel::tovra::TovraSettings;

// Binds the shared dialog driver to the Tovra dialog, its record type and its EditSettings entry
// point; Edit, Shown and the gadget helpers used below come from there or from the fixture header.
class TovraDialogTest : public testing_support::ShaderDialogDriveTest<testing_support::TovraTest, TovraDialog,
                                                                      TovraSettings, &vaporel::tovra::EditSettings> {};

// The record is changed before the dialog opens, so the first fill has to do the converting.
// Percent gadgets hold fractions: 1.5 is displayed as 150 %.
TEST_F(TovraDialogTest, TheFillShowsEveryFieldWithItsConversion) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& stored = SettingsOf(block);
    stored.modulationScale1 = -1.0f;
    stored.modulationScale2 = -1.0f;
    stored.noiseParam1 = 2.5f;
    stored.bumpStrength = 750.0f;
    Edit(block, [](DialogObject& window, TovraSettings&) {
        EXPECT_EQ(window.layoutId, 44000);
        EXPECT_EQ(Shown(window, 44193), 0.0f) << "a negative first scale shows 0";
        EXPECT_EQ(Shown(window, 44194), -1.0f);
        // This gadget shows a reciprocal scaled by 10: 10 / 2.5 = 4, the same pair that typing 400
        // stores in a later test.
        EXPECT_EQ(Shown(window, 44159), 4.0f);
        // In the bump mode the dialog opens with, the gadget shows the stored strength over 500:
        // 750 / 500 = 1.5.
        EXPECT_EQ(Shown(window, 44160), 1.5f);
        EXPECT_EQ(ToUtf8(GadgetOf(window, 44160).text), "150 %");
        EXPECT_EQ(GadgetOf(window, 44016).maximum, 2.0f) << "percent limits go to the host as fractions";
        EXPECT_EQ(GadgetOf(window, 44014).colour.z, 0.6f);
        EXPECT_EQ(GadgetOf(window, 44014).brightness, 1.0f);
        EXPECT_EQ(GadgetOf(window, 44089).numberFormat, value::kFormatReal);
        EXPECT_EQ(GadgetOf(window, 44089).step, 0.01f);
        EXPECT_EQ(GadgetOf(window, 44003).longValue, 44013) << "the diffuse page, as the record says";
        EXPECT_EQ(GadgetOf(window, 44007).longValue, 44012);
        EXPECT_FALSE(GadgetOf(window, 44113).enabled) << "environment switched off";
        EXPECT_TRUE(GadgetOf(window, 44013).enabled);
        EXPECT_FALSE(GadgetOf(window, 44045).enabled) << "specular modes wait for the modulation";
        EXPECT_FALSE(GadgetOf(window, 44158).enabled) << "noise type 1 has no detail";
        EXPECT_EQ(window.gadgets.count(44133), 0u) << "the channel interface shows its own values";
        PressGadget(window, 2);
    });
}

// The factor between shown and stored strength depends on the bump mode, so a mode switch has to
// rewrite the record for the percentage to stay. A shown 1.5 is stored as 1.5 x 500 = 750 in mode
// 0 and as 1.5 / 3 = 0.5 in mode 1; switching back must restore 750 exactly.
TEST_F(TovraDialogTest, BumpModeKeepsTheShownStrength) {
    ShaderInstanceData& block = NewInstance();
    Edit(block, [](DialogObject& window, TovraSettings& s) {
        TypeIntoGadget(window, 44160, "150");
        EXPECT_EQ(s.bumpStrength, 750.0f);
        SetGadgetLong(window, 44164, 1);
        EXPECT_EQ(s.bumpStrength, 0.5f);
        EXPECT_EQ(s.changed, 1);
        SetGadgetLong(window, 44164, 0);
        EXPECT_EQ(s.bumpStrength, 750.0f);
        // Negative strengths are valid here: -0.3 x 500 = -150.
        TypeIntoGadget(window, 44160, "-30");
        EXPECT_EQ(s.bumpStrength, -150.0f);
        PressGadget(window, 2);
    });
}

// These parameters are stored as reciprocals of what is typed: 400 % becomes 10 / 4 = 2.5, and a
// scale of 50 % becomes 1 / 0.5 = 2. Zero has no reciprocal and is stored as 0.
TEST_F(TovraDialogTest, TypedNoiseParametersAndModulationScales) {
    ShaderInstanceData& block = NewInstance();
    Edit(block, [](DialogObject& window, TovraSettings& s) {
        TypeIntoGadget(window, 44159, "400");
        EXPECT_EQ(s.noiseParam1, 2.5f);
        TypeIntoGadget(window, 44159, "0");
        EXPECT_EQ(s.noiseParam1, 0.0f);
        TypeIntoGadget(window, 44193, "50");
        EXPECT_EQ(s.modulationScale1, 2.0f);
        TypeIntoGadget(window, 44194, "0");
        EXPECT_EQ(s.modulationScale2, 0.0f);
        TypeIntoGadget(window, 44158, "7.5");
        EXPECT_EQ(s.noiseDetail, 7.5f);
        TypeIntoGadget(window, 44172, "200");
        EXPECT_EQ(s.noiseScaleFactor, 2.0f);
        const float mapped = s.noiseScale;
        // The mapping is repeated on a copy, so the live record stays as the dialog left it. Equal
        // results show both that typing the factor ran the mapping and that running it twice does
        // not scale twice.
        TovraSettings again = s;
        vaporel::tovra::NoiseScaleMapping(again, again.noiseType, again.noiseDetail);
        EXPECT_EQ(mapped, again.noiseScale) << "the factor maps the scale again";

        TypeIntoGadget(window, 44144, "-50");
        EXPECT_EQ(s.facingStrength, 0.5f) << "a typed minus is rejected";
        EXPECT_EQ(ToUtf8(GadgetOf(window, 44144).text), "50 %") << "the stored value again, as filled";
        // Unlike the strength above, this gadget takes a negative percentage.
        TypeIntoGadget(window, 44121, "-50");
        EXPECT_EQ(s.environmentParam3, -0.5f);

        // The refresh key fills the gadgets from the record: the stored 0 is shown as 0 without a
        // division, and the stored scale 2 as 1 / 2 = 0.5.
        Key(window, 82, 2);
        EXPECT_EQ(Shown(window, 44159), 0.0f);
        EXPECT_EQ(Shown(window, 44193), 0.5f);
        PressGadget(window, 2);
    });
}

// Covers the values the dialog recomputes after an input. The order matters in the jitter part,
// because later checks rely on the step size left by the 5 steps.
TEST_F(TovraDialogTest, JitterStepsAndDerivedValues) {
    ShaderInstanceData& block = NewInstance();
    Edit(block, [](DialogObject& window, TovraSettings& s) {
        TypeIntoGadget(window, 44128, "5");
        EXPECT_EQ(s.jitterSteps, 5);
        EXPECT_EQ(s.jitterStepSize, 0.5f);
        const float firstJitter = s.jitterTable[0];
        TypeIntoGadget(window, 44128, "0");
        EXPECT_EQ(s.jitterSteps, 0);
        EXPECT_EQ(s.jitterStepSize, 0.5f) << "no steps leave the step size";
        EXPECT_EQ(s.jitterTable[0], firstJitter) << "the table waits for the amount";
        // Changing the amount refills the table, with amount 2.0 and the step size 0.5 that
        // survived the 0 steps.
        TypeIntoGadget(window, 44129, "200");
        float table[vaporel::kJitterTableSize];
        vaporel::FillJitterTable(table, 2.0f, 0.5f);
        EXPECT_EQ(s.jitterTable[0], table[0]);

        TypeIntoGadget(window, 44016, "50");
        // Roughness 0.5 squared is 0.25, which goes into the Oren-Nayar factors: 0.25 + 0.33 =
        // 0.58 below A and 0.25 + 0.09 = 0.34 below B.
        EXPECT_FLOAT_EQ(s.diffuseRoughnessSquared, 0.25f);
        EXPECT_FLOAT_EQ(s.diffuseOrenNayarA, static_cast<float>(1.0 - 0.5 * 0.25 / 0.58));
        EXPECT_FLOAT_EQ(s.diffuseOrenNayarB, static_cast<float>(0.45 * 0.25 / 0.34));
        // A balance of 0.4 is kept as its half, 0.2, and as 1 - 0.2 = 0.8.
        TypeIntoGadget(window, 44052, "40");
        EXPECT_FLOAT_EQ(s.specular1BalanceHalf, 0.2f);
        EXPECT_FLOAT_EQ(s.specular1BalanceRest, 0.8f);
        TypeIntoGadget(window, 44051, "25");
        EXPECT_EQ(s.specular1Exponent, 8.0f);
        SetGadgetColour(window, 44102, {0.5f, 1.0f, 0.0f}, 0.5f);
        EXPECT_FLOAT_EQ(s.reflectionColorScaled.y, 1.0f * 0.5f * 0.2f);
        SetGadgetColour(window, 44102, {0.5f, 1.0f, 0.0f}, 0.5f);
        PressGadget(window, 44133);
        // The value is placed in the gadget directly and the press announces it; 0.5 in the gadget
        // has to arrive in the record as 0.75.
        GadgetOf(window, 44134).realValue = 0.5f;
        GadgetOf(window, 44134).hasValue = true;
        PressGadget(window, 44134);
        EXPECT_EQ(s.environmentParam2, 0.75f);
        PressGadget(window, 2);
    });
}

// Switches have side effects on the page shown, on the derived active flags and on which other
// gadgets are enabled. The steps build on one another, so the page expected at one step is the one
// an earlier step left.
TEST_F(TovraDialogTest, ComponentSwitchesPagesAndDependentGadgets) {
    ShaderInstanceData& block = NewInstance();
    Edit(block, [](DialogObject& window, TovraSettings& s) {
        SetGadgetLong(window, 44042, 0);
        EXPECT_EQ(s.specular1Enabled, 0);
        EXPECT_EQ(s.specular1Active, 0);
        EXPECT_EQ(s.dialogPage, 44012) << "turning off keeps the page";
        EXPECT_FALSE(GadgetOf(window, 44044).enabled);

        SetGadgetLong(window, 44148, 1);
        EXPECT_EQ(s.dialogPage, 44149) << "turning on shows the component";
        EXPECT_EQ(GadgetOf(window, 44003).longValue, 44150);
        EXPECT_EQ(GadgetOf(window, 44007).longValue, 44149);
        EXPECT_TRUE(GadgetOf(window, 44150).enabled);
        EXPECT_EQ(s.bumpActive, 1);

        const int32_t changedBefore = s.changed;
        SetGadgetLong(window, 44007, 44025);
        EXPECT_EQ(s.dialogPage, 44025);
        // The page number cannot be computed from the choice: 44025 belongs to 44024, while 44149
        // above belongs to 44150.
        EXPECT_EQ(GadgetOf(window, 44003).longValue, 44024);
        EXPECT_EQ(s.changed, changedBefore) << "choosing a page is no edit";

        SetGadgetLong(window, 44026, 0);
        EXPECT_FALSE(GadgetOf(window, 44027).enabled);
        EXPECT_EQ(s.materialParam1101, 0);

        // The four noise types cover each combination of the two flags: detail controls gadgets
        // 44158 and 44157, option controls 44156.
        for (const auto& [type, detail, option] : {std::tuple{19, false, true}, std::tuple{18, true, false},
                                                   std::tuple{24, false, false}, std::tuple{5, true, true}}) {
            SetGadgetLong(window, 44154, type);
            EXPECT_EQ(GadgetOf(window, 44158).enabled, detail) << type;
            EXPECT_EQ(GadgetOf(window, 44157).enabled, detail) << type;
            EXPECT_EQ(GadgetOf(window, 44156).enabled, option) << type;
        }
        SetGadgetLong(window, 44177, 4);
        EXPECT_TRUE(GadgetOf(window, 44185).enabled);
        // Mode 7 has to follow mode 4 directly: only with the gadget already enabled does this
        // show that the mode leaves it alone.
        SetGadgetLong(window, 44177, 7);
        EXPECT_TRUE(GadgetOf(window, 44185).enabled) << "other modes leave it";
        SetGadgetLong(window, 44177, 1);
        EXPECT_FALSE(GadgetOf(window, 44185).enabled);

        SetGadgetLong(window, 44173, 1);
        EXPECT_TRUE(GadgetOf(window, 44045).enabled);
        SetGadgetLong(window, 44125, 1);
        EXPECT_TRUE(GadgetOf(window, 44126).enabled);
        SetGadgetLong(window, 44104, 1);
        EXPECT_TRUE(GadgetOf(window, 44105).enabled);
        PressGadget(window, 2);
    });
}

TEST_F(TovraDialogTest, RefreshKeyDependsOnThePlatform) {
    ShaderInstanceData& block = NewInstance();
    Edit(block, [this](DialogObject& window, TovraSettings& s) {
        struct Case {
            int32_t platform, key, qualifier, answer;
        };
        // Key 82 refreshes with qualifier 2 on platform 1 and with qualifier 16 on platform 2; the
        // swapped pairs and the other keys must be left unanswered.
        for (const Case& c : {Case{1, 82, 2, 1}, Case{1, 82, 16, 0}, Case{2, 82, 16, 1}, Case{2, 82, 2, 0},
                              Case{1, 83, 2, 0}, Case{1, 32785, 0, 0}, Case{1, 0x8001, 0, 0}}) {
            edition().platformKind = c.platform;
            // Time has to pass so that the mark set by a refresh in the previous case is gone
            // again; the assertion below guards this.
            AdvanceClock(1000);
            ASSERT_EQ(s.changed, 0);
            GadgetOf(window, 44017).realValue = 0.25f;  // shown, not yet stored
            EXPECT_EQ(Key(window, c.key, c.qualifier), c.answer) << c.platform << " " << c.key;
            EXPECT_EQ(s.changed, c.answer) << "a refresh marks the record";
            EXPECT_EQ(Shown(window, 44017), c.answer ? 0.6f : 0.25f) << "a refresh fills again";
        }
        PressGadget(window, 2);
    });
}

// The first edit is accepted and must reach the instance and the material; the second is cancelled
// and must reach neither.
TEST_F(TovraDialogTest, AFullEditEndsInOkAnotherInCancel) {
    ShaderInstanceData& block = NewInstance();
    ShaderInstanceData& before = NewInstance();
    int rendersBefore = 0;
    const int32_t ok = Edit(block, [this, &rendersBefore](DialogObject& window, TovraSettings&) {
        AdvanceClock(1000);
        SetGadgetLong(window, 44111, 1);  // stops the first render
        // Counted after the first render has been stopped, so that the comparison below sees just
        // the restart caused by the edits.
        rendersBefore = renders_;
        SetGadgetColour(window, 44118, {0.25f, 0.5f, 1.0f}, 0.8f);
        TypeIntoGadget(window, 44120, "50");
        // The unit after the number is tolerated; 12.5 is stored.
        TypeIntoGadget(window, 44035, "12.5 m");
        SetGadgetLong(window, 44006, 0);
        // Several edits came before this, yet once the time is up they lead to a single restart.
        AdvanceClock(600);
        PressGadget(window, 1);  // stops the render the timer started
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(renders_, rendersBefore + 1) << "the timer restarted the preview once";
    const TovraSettings& s = SettingsOf(block);
    EXPECT_EQ(s.environmentEnabled, 1);
    EXPECT_EQ(s.dialogPage, 44112);
    EXPECT_EQ(s.environmentColor.y, 0.5f);
    EXPECT_EQ(s.environmentIntensity, 0.8f);
    EXPECT_EQ(s.environmentStrength, 0.5f);
    // Blue 1.0 x intensity 0.8 x strength 0.5 = 0.4.
    EXPECT_FLOAT_EQ(s.environmentColorScaled.z, 0.4f);
    EXPECT_EQ(s.environmentActive, 1);
    EXPECT_EQ(s.previewShape, 0);
    EXPECT_EQ(s.materialParam1110, 12.5f);
    EXPECT_EQ(s.previewActive, 0);
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    EXPECT_EQ(std::get<float>(*material_->appliedSettings[0]->Find(1110)), 12.5f);

    // Keeps the accepted state, against which the instance is compared after the cancelled edit.
    ASSERT_EQ(vaporel::tovra::CopySettings(&block, &before), 1);
    const int32_t cancel = Edit(block, [](DialogObject& window, TovraSettings& working) {
        SetGadgetLong(window, 44111, 0);
        TypeIntoGadget(window, 44050, "300");
        SetGadgetLong(window, 44008, 44010);
        // The change is visible in the working record while the dialog is open; the instance still
        // has 44009 afterwards.
        EXPECT_EQ(working.diffuseMode, 44010);
        PressGadget(window, 2);
    });
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(vaporel::tovra::CompareSettings(&block, &before), 1);
    EXPECT_EQ(SettingsOf(block).diffuseMode, 44009);
    EXPECT_EQ(material_->appliedSettings.size(), 1u);
}

}  // namespace
