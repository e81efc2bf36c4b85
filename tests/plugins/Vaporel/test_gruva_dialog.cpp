/*
 * Drives the GRUVA settings dialog through simulated gadgets, keys and clock steps, and checks the
 * record behind it. Most tests change a fresh record, open the dialog on it and act on the window
 * inside a callback, where the window and its record are both at hand. Shown numbers differ from
 * stored ones, so the tests check the conversion in both directions. The last test edits one
 * instance twice and looks at what OK and Cancel leave in it. Clock steps matter throughout,
 * because a pending change is cleared by the passing of time.
 */
#include <functional>
#include <vector>

#include "GRUVA_Dialog.h"
#include "GRUVA_Stored.h"
#include "dialog_fixture.h"
#include "gruva_fixture.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"

namespace {

using namespace halvex::v7;
using vaporel::gruva::GruvaDialog;
using vaporel::gruva::GruvaSettings;

// Binds the shared drive fixture to GRUVA's dialog, record and edit entry, which leaves the tests
// with gadget ids and expected values.
class GruvaDialogTest : public testing_support::ShaderDialogDriveTest<testing_support::GruvaTest, GruvaDialog,
                                                                      GruvaSettings, &vaporel::gruva::EditSettings> {};

TEST_F(GruvaDialogTest, TheFillShowsEveryFieldWithItsConversion) {
    EditNew(
        [](GruvaSettings& s) {
            s.anisotropyWobbleScale = -1.0f;
            s.anisotropyWobbleStretch = -1.0f;
            s.environmentLineBlur = 1;
            s.noiseType = 18;
        },
        [](DialogObject& window, GruvaSettings&) {
            EXPECT_EQ(window.layoutId, 40000);
            // The noise scale shows as 10 divided by the stored value: 10 / 5 = 2.0, read as 200
            // %. In bump mode 0 the strength shows as a 500th: 200 / 500 = 0.4.
            EXPECT_EQ(Shown(window, 40141), 2.0f) << "noise scale 5 shows 200 %";
            EXPECT_EQ(Shown(window, 40142), 0.4f) << "bump strength 200 shows 40 %";
            // Both wobble fields hold -1, but the scale shows 0 for it while the stretch shows -1
            // unchanged.
            EXPECT_EQ(Shown(window, 40175), 0.0f);
            EXPECT_EQ(Shown(window, 40176), -1.0f);
            EXPECT_EQ(GadgetOf(window, 40012).colour.y, 0.01f);
            EXPECT_EQ(GadgetOf(window, 40004).longValue, 40011) << "the diffuse page";
            EXPECT_FALSE(GadgetOf(window, 40108).enabled) << "the line blur waits for the anisotropy";
            EXPECT_FALSE(GadgetOf(window, 40138).enabled) << "noise type 18 takes no option";
            EXPECT_TRUE(GadgetOf(window, 40139).enabled);
            EXPECT_TRUE(GadgetOf(window, 40140).enabled);
            EXPECT_FALSE(GadgetOf(window, 40095).enabled) << "environment off";
            EXPECT_TRUE(GadgetOf(window, 40077).enabled) << "reflection on";
            EXPECT_EQ(window.gadgets.count(40115), 0u) << "the channel shows its own values";
        });
    // Mode 1 shows three times the stored strength, so the same 200 now reads 600.
    EditNew([](GruvaSettings& s) { s.bumpMode = 1; },
            [](DialogObject& window, GruvaSettings&) { EXPECT_EQ(Shown(window, 40142), 600.0f); });
}

TEST_F(GruvaDialogTest, TypedEntriesAndChanges) {
    EditNew([](GruvaSettings&) {},
            [](DialogObject& window, GruvaSettings& s) {
                // Typed numbers are percentages and take the conversion backwards: 50 is 0.5, and
                // 10 / 0.5 = 20.
                TypeIntoGadget(window, 40141, "50");
                EXPECT_EQ(s.noiseScale, 20.0f);
                TypeIntoGadget(window, 40142, "40");
                EXPECT_EQ(s.bumpStrength, 200.0f);
                // Changing the mode keeps the shown 0.4 and converts the record instead: 0.4 / 3 =
                // 0.1333. A conversion changed for one mode must still agree with this step.
                SetGadgetLong(window, 40146, 1);
                EXPECT_EQ(s.bumpStrength, 0.13333334f);
                EXPECT_EQ(Shown(window, 40142), 0.4f) << "the same number still shows";
                // The wobble scale is stored as the reciprocal: 25 is 0.25, and 1 / 0.25 = 4.
                TypeIntoGadget(window, 40175, "25");
                EXPECT_EQ(s.anisotropyWobbleScale, 4.0f);

                TypeIntoGadget(window, 40126, "-10");
                EXPECT_EQ(s.ambientStrength, GruvaSettings{}.ambientStrength) << "digits only";
                EXPECT_EQ(GadgetOf(window, 40126).minimum, 0.0f) << "put back with its own limits";

                // The clock step lets the earlier edits be taken up and the mark cleared. Without
                // it the checks below could not tell a new mark from an old one.
                AdvanceClock(1000);
                ASSERT_EQ(s.changed, 0);
                SetGadgetLong(window, 40033, 0);
                EXPECT_EQ(s.dialogCheck, 0);
                EXPECT_EQ(s.changed, 0) << "the check does not touch the preview";
                // The gadget gets the value the record already has, so the mark that follows
                // cannot come from a difference.
                GadgetOf(window, 40150).realValue = s.bumpClipHigh;
                PressGadget(window, 40150);
                EXPECT_EQ(s.changed, 1) << "40150 marks the record also unchanged";

                SetGadgetLong(window, 40130, 1);
                // The page number is the switch's id plus one, and gadget 40004 holds the page
                // number plus one again: 40130, 40131, 40132.
                EXPECT_EQ(s.selectedPage, 40131) << "switching a component on shows its page";
                EXPECT_EQ(GadgetOf(window, 40004).longValue, 40132);
                EXPECT_TRUE(GadgetOf(window, 40132).enabled);
                TypeIntoGadget(window, 40090, "5");
                EXPECT_EQ(s.reflectionSampleStep, 0.5f);
                TypeIntoGadget(window, 40089, "20");
                EXPECT_EQ(s.reflectionTraced, 1) << "a blurred reflection is traced";
                SetGadgetLong(window, 40155, 1);
                SetGadgetLong(window, 40092, 1);
                EXPECT_TRUE(GadgetOf(window, 40091).enabled);
                TypeIntoGadget(window, 40043, "75");
                // The exponent is 2 divided by the typed fraction: 2 / 0.75 = 2.6667.
                EXPECT_FLOAT_EQ(s.specular1Exponent, 2.6666667f);
                SetGadgetColour(window, 40041, {0.5f, 1.0f, 0.0f}, 0.5f);
                EXPECT_EQ(s.specular1ColorScaled.y, 0.5f);
                SetGadgetLong(window, 40013, 1);
                EXPECT_TRUE(GadgetOf(window, 40014).enabled);
            });
}

TEST_F(GruvaDialogTest, RefreshKeyByPlatformAndQualifier) {
    EditNew([](GruvaSettings&) {},
            [this](DialogObject& window, GruvaSettings& s) {
                struct Case {
                    int32_t platform, key, qualifier, answer;
                };
                // The qualifier is tested as a bit, not for equality: platform 1 wants bit 2, so 3
                // passes, and platform 2 wants bit 16, so 0x14 passes. Platform 3 refuses the
                // qualifier 2 that platform 1 accepts.
                for (const Case& c : {Case{1, 82, 2, 1}, Case{1, 82, 3, 1}, Case{1, 82, 16, 0}, Case{2, 82, 16, 1},
                                      Case{2, 82, 0x14, 1}, Case{2, 82, 2, 0}, Case{3, 82, 2, 0}, Case{1, 82, 0, 0},
                                      Case{1, 83, 2, 0}, Case{1, 32785, 2, 0}}) {
                    edition().platformKind = c.platform;
                    // Clears the mark that an accepted key left in the case before, as the record
                    // is shared by the whole loop.
                    AdvanceClock(1000);
                    ASSERT_EQ(s.changed, 0);
                    GadgetOf(window, 40015).realValue = 0.25f;  // shown, not yet stored
                    EXPECT_EQ(Key(window, c.key, c.qualifier), c.answer) << c.platform << " " << c.qualifier;
                    EXPECT_EQ(s.changed, c.answer) << "a refresh marks the record";
                    EXPECT_EQ(Shown(window, 40015), c.answer ? s.diffuseAmount : 0.25f) << "a refresh fills again";
                }
            });
}

TEST_F(GruvaDialogTest, AFullEditEndsInOkAnotherInCancel) {
    ShaderInstanceData& block = NewInstance();
    ShaderInstanceData& before = NewInstance();
    int rendersBefore = 0;
    const int32_t ok = Edit(block, [this, &rendersBefore](DialogObject& window, GruvaSettings&) {
        AdvanceClock(1000);
        SetGadgetLong(window, 40093, 1);  // stops the first render
        // Counted after the switch has stopped the first render, so that the later difference
        // covers just the edits below.
        rendersBefore = renders_;
        SetGadgetColour(window, 40100, {0.25f, 0.5f, 1.0f}, 0.8f);
        TypeIntoGadget(window, 40102, "50");
        TypeIntoGadget(window, 40024, "30");
        SetGadgetLong(window, 40007, 1);
        // The four edits above come without a clock step between them, so they are gathered into a
        // single restart.
        AdvanceClock(600);
        PressGadget(window, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(renders_, rendersBefore + 1) << "the timer restarted the preview once";
    const GruvaSettings& s = SettingsOf(block);
    EXPECT_EQ(s.environmentEnabled, 1);
    EXPECT_EQ(s.selectedPage, 40094);
    // The blue part 1.0 times the brightness 0.8 times the typed 50 % gives 0.4.
    EXPECT_FLOAT_EQ(s.environmentColorScaled.z, 0.4f);
    EXPECT_EQ(s.environmentActive, 1);
    EXPECT_EQ(s.materialValue1113, 0.3f);
    EXPECT_EQ(s.previewShape, 1);
    EXPECT_EQ(s.previewActive, 0);
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    std::vector<int32_t> order;
    for (const auto& [id, value] : material_->appliedSettings[0]->values) order.push_back(id);
    // The order is checked as well as the ids: 1112 comes before 1108, so the values are not
    // sorted by id.
    EXPECT_EQ(order, (std::vector<int32_t>{1100, 1101, 1102, 1112, 1108, 1109, 1110, 1111, 1113, 1114}));
    EXPECT_EQ(std::get<float>(*material_->appliedSettings[0]->Find(1113)), 0.3f);

    // Keeps the state after OK, against which the cancelled edit is compared.
    ASSERT_EQ(vaporel::gruva::CopySettings(&block, &before), 1);
    const int32_t cancel = Edit(block, [](DialogObject& window, GruvaSettings& working) {
        SetGadgetLong(window, 40093, 0);
        TypeIntoGadget(window, 40042, "300");
        EXPECT_EQ(working.specular1Strength, 3.0f);
        PressGadget(window, 2);
    });
    EXPECT_EQ(cancel, 0);
    // An answer of 1 means equal: the 3.0 seen during the edit did not reach the instance. The
    // count below shows that Cancel applied nothing to the material either.
    EXPECT_EQ(vaporel::gruva::CompareSettings(&block, &before), 1);
    EXPECT_EQ(material_->appliedSettings.size(), 1u);
}

}  // namespace
