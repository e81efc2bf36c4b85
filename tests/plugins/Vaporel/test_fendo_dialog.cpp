/*
 * Drives the FENDO dialog as a user would and checks what the gadgets show, what the working copy
 * of the record holds and when the preview restarts. EditNew prepares a new record with its first
 * function, opens the dialog and hands window and working copy to the second. Most gadgets edit
 * the layer chosen by editedLayer, and a change of layer fills them again. A change that needs a
 * new preview sets the changed flag, which the timer clears when it restarts the render; tests let
 * the clock run past that before they look for a new change. OK copies the working copy back to
 * the instance.
 */
#include <cmath>
#include <filesystem>
#include <vector>

#include "FENDO_Dialog.h"
#include "FENDO_LayerCopy.h"
#include "FENDO_Stored.h"
#include "dialog_fixture.h"
#include "fendo_fixture.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"
#include "shader_NoiseTypes.h"

namespace {

using namespace halvex::v7;
using vaporel::fendo::FendoDialog;
using vaporel::fendo::FendoLayer;
using vaporel::fendo::FendoSettings;

using FendoDialogTest = testing_support::ShaderDialogDriveTest<testing_support::FendoTest, FendoDialog, FendoSettings,
                                                                &vaporel::fendo::EditSettings>;

// Covers both ways into the dialog: a default record, which shows the first layer, and one stored
// with the second layer on show. Shown numbers are often not the stored ones, so the checks name
// the conversion.
TEST_F(FendoDialogTest, TheFillShowsTheEditedLayerAndItsPage) {
    EditNew([](FendoSettings&) {},
            [](DialogObject& window, FendoSettings& s) {
                EXPECT_EQ(window.layoutId, 42000);
                EXPECT_FLOAT_EQ(Shown(window, 42035), 0.6f) << "1 / 1.6666666";
                EXPECT_FLOAT_EQ(Shown(window, 42159), 0.05f) << "10 / 200";
                EXPECT_FLOAT_EQ(Shown(window, 42160), 0.4f) << "200 x 0.002";
                EXPECT_EQ(GadgetOf(window, 42047).colour.x, 1.0f) << "the first layer";
                EXPECT_EQ(window.gadgets.count(42200), 0u) << "the second layer's switch waits for it";
                EXPECT_EQ(GadgetOf(window, 42003).longValue, 42029) << "page 42027";
                EXPECT_EQ(s.layer1On, 1);
                EXPECT_EQ(window.gadgets.count(42134), 0u) << "the channel shows its own values";

                // The page display by the page list.
                const std::vector<std::pair<int32_t, int32_t>> pages{
                    {42011, 42010}, {42025, 42024}, {42045, 42046}, {42053, 42054}, {42068, 42069},
                    {42081, 42082}, {42094, 42095}, {42112, 42113}, {42141, 42142}, {42149, 42150},
                    {42174, 42175}};
                // The groups can't be computed from the pages: 42011 and 42025 have theirs one
                // below, the others here one above, and the blend's page 42027 has its group two
                // above.
                for (const auto& [page, group] : pages) {
                    SetGadgetLong(window, 42007, page);
                    EXPECT_EQ(s.selectedPage, page);
                    EXPECT_EQ(GadgetOf(window, 42003).longValue, group) << page;
                }
            });
    EditNew(
        [](FendoSettings& s) {
            s.editedLayer = 1;
            s.layer2.bumpMethod = 1;
            // This is the number of the blend page's group and not of a page. The dialog keeps it
            // in the page list but finds no group to display.
            s.selectedPage = 42029;
        },
        [](DialogObject& window, FendoSettings&) {
            EXPECT_EQ(GadgetOf(window, 42047).colour.x, 0.25f) << "the second layer";
            EXPECT_FLOAT_EQ(Shown(window, 42160), 600.0f) << "bump strength 200 x 3";
            EXPECT_EQ(window.gadgets.count(42200), 1u);
            EXPECT_FALSE(GadgetOf(window, 42202).enabled) << "by layer2AlphaOn";
            EXPECT_EQ(window.gadgets.count(42003), 0u) << "42029 names no page group";
            EXPECT_EQ(GadgetOf(window, 42007).longValue, 42029);
        });
}

TEST_F(FendoDialogTest, LayerKeysExchangeCopyAndToggle) {
    // Takes the keys I, D and T through the modifiers of the platforms and through both directions
    // of the copy. Small and capital letters do the same.
    EditNew(
        [](FendoSettings& s) {
            // Different scales and steps for the two layers, so an exchange can be told from a
            // copy and from no change.
            s.bumpStepScale1 = 1.0f;
            s.bumpStepScale2 = 3.0f;
            s.bumpStep2 = 0.9f;
        },
        [this](DialogObject& window, FendoSettings& s) {
            // Copies by value from before the first key, to compare with after the exchanges.
            const FendoLayer first = s.layer1, second = s.layer2;
            EXPECT_EQ(Key(window, 'i', 0), 0) << "no modifier";
            EXPECT_EQ(Key(window, 'i', 16), 0) << "platform 1 takes bit 2";
            EXPECT_EQ(s.layer1.diffuseAmount, first.diffuseAmount);

            // Lets the timer restart the preview and clear the flag, so the 1 read after the key
            // comes from the key.
            AdvanceClock(2000);
            ASSERT_EQ(s.changed, 0);
            EXPECT_EQ(Key(window, 'I', 2), 1);
            EXPECT_EQ(s.changed, 1);
            EXPECT_EQ(s.layer1.diffuseAmount, second.diffuseAmount);
            EXPECT_EQ(s.layer2.diffuseColour.x, first.diffuseColour.x);
            EXPECT_EQ(s.bumpStepScale1, 3.0f);
            EXPECT_EQ(s.layer2.environmentChannel, nullptr) << "the channel stays with the first layer";
            EXPECT_NE(s.layer1.environmentChannel, nullptr);
            EXPECT_EQ(GadgetOf(window, 42047).colour.x, 0.25f) << "the gadgets filled again";
            // Platform 2 takes the modifier 16 and refuses 2, the reverse of platform 1; platform
            // 3 takes neither. The exchange made here undoes the first one, so the scales are 1
            // and 3 again.
            edition().platformKind = 2;
            EXPECT_EQ(Key(window, 'i', 2), 0);
            EXPECT_EQ(Key(window, 'i', 16), 1);
            EXPECT_EQ(s.layer1.diffuseAmount, first.diffuseAmount) << "twice: as before";
            EXPECT_EQ(s.bumpStepScale2, 3.0f);
            edition().platformKind = 3;
            EXPECT_EQ(Key(window, 'd', 2), 0);
            EXPECT_EQ(Key(window, 'd', 16), 0);
            edition().platformKind = 1;

            // The layer on show is the target, here the first. Its bump scale goes from 1 to the
            // second layer's 3 and its step follows.
            EXPECT_EQ(Key(window, 'D', 2), 1) << "the second layer onto the first";
            EXPECT_EQ(s.layer1.diffuseColour.x, 0.25f);
            EXPECT_EQ(s.layer1.diffuseAmount, 1.1f);
            EXPECT_EQ(s.bumpStepScale1, 3.0f);
            EXPECT_EQ(s.bumpStep1, s.bumpStep2);

            // T shows the other layer; with the layers blended the preview keeps running.
            AdvanceClock(2000);
            ASSERT_EQ(s.layerBlend, 1);
            // T changes only which layer is shown. The blended preview renders both layers anyway,
            // so there is nothing to render again.
            EXPECT_EQ(Key(window, 't', 2), 1);
            EXPECT_EQ(s.editedLayer, 1);
            EXPECT_EQ(s.changed, 0) << "blended: no restart";
            EXPECT_EQ(GadgetOf(window, 42009).longValue, 1);
            // The record is written here as no gadget would: the running preview is stopped first.
            Key(window, 32785, 2);
            s.layer2.diffuseAmount = 0.5f;
            // Given a value the first layer does not have, so the copy below would be noticed if
            // it took the scale along.
            s.bumpStepScale2 = 7.0f;
            // Now that the second layer is on show, the copy runs the other way. It is not the
            // mirror image of the first copy, as the scale is left out.
            EXPECT_EQ(Key(window, 'd', 2), 1) << "the first layer onto the second";
            EXPECT_EQ(s.layer2.diffuseAmount, s.layer1.diffuseAmount);
            EXPECT_EQ(s.bumpStepScale2, 7.0f) << "the second layer's bump scale stays";

            // With the blend off only the layer on show is rendered, so the next T has to restart
            // the preview.
            SetGadgetLong(window, 42008, 0);
            AdvanceClock(2000);
            ASSERT_EQ(s.changed, 0);
            EXPECT_EQ(Key(window, 'T', 2), 1);
            EXPECT_EQ(s.editedLayer, 0);
            EXPECT_EQ(s.changed, 1) << "one layer rendered: the preview restarts";
            // The answer 0 passes the key on, so the host can still act on it.
            EXPECT_EQ(Key(window, 32785, 2), 0) << "stops the preview, not consumed";
            EXPECT_EQ(Key(window, 'x', 2), 0);
        });
}

class FendoLayerCopyTest : public testing_support::FendoTest {};

// Calls the exchange without a dialog. What belongs to the record as a whole, such as the second
// layer's alpha switch and the choice of layer, must stay in place.
TEST_F(FendoLayerCopyTest, ExchangingTwiceGivesTheLayersBackButTheScaledDiffuseColours) {
    FendoSettings& s = SettingsOf(NewInstance());
    // Neither colour is zero, so the zeros found at the end can't be left over from the start.
    s.layer1.diffuseWeightedColour = {0.5f, 0.5f, 0.5f};
    s.layer2.diffuseWeightedColour = {0.1f, 0.0f, 0.0f};
    s.layer2AlphaOn = 1;
    s.editedLayer = 1;
    const FendoLayer first = s.layer1, second = s.layer2;
    ASSERT_TRUE(vaporel::fendo::ExchangeLayers(s));
    EXPECT_EQ(s.layer1.diffuseAmount, second.diffuseAmount);
    ASSERT_TRUE(vaporel::fendo::ExchangeLayers(s));
    EXPECT_EQ(s.layer1.diffuseAmount, first.diffuseAmount);
    EXPECT_EQ(s.layer2.diffuseColour.x, second.diffuseColour.x);
    EXPECT_EQ(s.layer2.specular3Size, second.specular3Size);
    for (const FendoLayer* l : {&s.layer1, &s.layer2}) {
        EXPECT_EQ(l->diffuseWeightedColour.x, 0.0f) << "not copied: construction values";
    }
    EXPECT_EQ(s.layer2AlphaOn, 1);
    EXPECT_EQ(s.editedLayer, 1);
    // The first layer alone holds the channel, and an exchange must not move the pointer: after an
    // odd number of exchanges it would otherwise sit in the second layer.
    EXPECT_EQ(s.layer1.environmentChannel, first.environmentChannel);
}

// Tests the gadgets above the layer pages. It begins with the second layer on show, to prove that
// the channel's gadgets write to the first layer all the same.
TEST_F(FendoDialogTest, HeadGadgets) {
    EditNew([](FendoSettings& s) { s.editedLayer = 1; },
            [](DialogObject& window, FendoSettings& s) {
                // A typed 0 is the middle of the stored range, 0.5. Values outside are held at its
                // ends, so -3 gives 0 and 5 gives 1.
                for (const auto& [typed, stored] : {std::pair{-3.0f, 0.0f}, {0.0f, 0.5f}, {5.0f, 1.0f}}) {
                    PressReal(window, 42134, typed);
                    EXPECT_EQ(s.layer1.environmentChannelParamB, stored) << typed << ": always the first layer";
                }
                EXPECT_EQ(s.layer2.environmentChannelParamB, 0.0f);
                PressReal(window, 42133, 5.0f);
                EXPECT_FLOAT_EQ(s.layer1.environmentChannelParamA, 0.5f);

                // The scale is stored as the inverse of the percentage: 60 is 0.6 and is stored as
                // 1 / 0.6 = 1.667. A 0 has no inverse and is stored as 0.
                TypeIntoGadget(window, 42035, "0");
                EXPECT_EQ(s.blendNoiseScale1, 0.0f);
                TypeIntoGadget(window, 42035, "60");
                EXPECT_FLOAT_EQ(s.blendNoiseScale1, 1.0f / 0.6f);

                AdvanceClock(2000);
                SetGadgetLong(window, 42008, 0);
                EXPECT_EQ(s.changed, 1) << "off: the preview restarts";
                EXPECT_EQ(s.selectedPage, 42027);
                // Moves to another page first, so the return to the blend's page can be seen when
                // the blend goes on.
                SetGadgetLong(window, 42007, 42011);
                SetGadgetLong(window, 42008, 1);
                EXPECT_EQ(s.selectedPage, 42027) << "on: the blend's page";
                EXPECT_EQ(GadgetOf(window, 42003).longValue, 42029);
                EXPECT_TRUE(GadgetOf(window, 42029).enabled);

                AdvanceClock(2000);
                ASSERT_EQ(s.changed, 0);
                SetGadgetLong(window, 42026, 0);
                EXPECT_EQ(s.dialogOption, 0);
                EXPECT_EQ(s.changed, 0) << "the check does not touch the preview";
                SetGadgetLong(window, 42014, 0);
                EXPECT_FALSE(GadgetOf(window, 42015).enabled);
                EXPECT_EQ(s.changed, 0) << "host values go straight in";

                SetGadgetLong(window, 42009, 0);
                EXPECT_EQ(s.editedLayer, 0);
                EXPECT_EQ(s.changed, 0) << "blended: no restart";
                EXPECT_EQ(GadgetOf(window, 42047).colour.x, 1.0f) << "the first layer shown";
                // The whole record before the two presses, which must neither change the layer nor
                // ask for a new preview.
                const FendoSettings before = s;
                PressGadget(window, 42137);
                PressGadget(window, 42155);
                EXPECT_EQ(s.layer1.diffuseAmount, before.layer1.diffuseAmount);
                EXPECT_EQ(s.changed, 0);
            });
}

// Typing goes through text, so the checks cover what is accepted as a number as well as where it
// is stored. Percentages are stored as fractions: 12 as 0.12.
TEST_F(FendoDialogTest, LayerGadgetsEditTheShownLayer) {
    EditNew([](FendoSettings&) {},
            [this](DialogObject& window, FendoSettings& s) {
                TypeIntoGadget(window, 42050, "12%");
                EXPECT_FLOAT_EQ(s.layer1.diffuseAmount, 0.12f);
                // The amount does not go below 0, while the bias in 42051 takes the same text with
                // its sign.
                TypeIntoGadget(window, 42050, "-12");
                EXPECT_FLOAT_EQ(s.layer1.diffuseAmount, 0.12f) << "no minus in the amount";
                EXPECT_EQ(GadgetOf(window, 42050).minimum, 0.0f);
                EXPECT_EQ(GadgetOf(window, 42050).maximum, 10.0f) << "put back with 0..1000 %";
                TypeIntoGadget(window, 42051, "-12");
                EXPECT_FLOAT_EQ(s.layer1.diffuseBias, -0.12f);
                // A comma is not accepted as a decimal point; the value stays as it was.
                TypeIntoGadget(window, 42050, "1,5");
                EXPECT_FLOAT_EQ(s.layer1.diffuseAmount, 0.12f);
                // Sets the gadget's own number behind the text, as an empty text makes the dialog
                // read that number.
                GadgetOf(window, 42050).realValue = 0.3f;
                TypeIntoGadget(window, 42050, "");
                EXPECT_FLOAT_EQ(s.layer1.diffuseAmount, 0.3f) << "empty passes: the gadget's value";

                TypeIntoGadget(window, 42108, "4");
                EXPECT_FLOAT_EQ(s.layer1.reflectionSampleStep, 2.0f / 3.0f);
                SetGadgetLong(window, 42052, 0);  // the refresh leaves the lobe
                // A size of 0 sets the curved size to 0 but does not touch the exponent, which
                // keeps its last value.
                const float exponent = s.layer1.specular1Exponent;
                TypeIntoGadget(window, 42061, "0");
                EXPECT_EQ(s.layer1.specular1Exponent, exponent);
                EXPECT_EQ(s.layer1.specular1CurvedSize, 0.0f);
                // 100 is a roughness of 1. The Oren-Nayar terms are then A = 1 - 0.5 x 1 / 1.33 =
                // 0.62406 and B = 0.45 x 1 / 1.09 = 0.41284.
                TypeIntoGadget(window, 42049, "100");
                EXPECT_FLOAT_EQ(s.layer1.orenNayarA, 0.62406015f);
                EXPECT_FLOAT_EQ(s.layer1.orenNayarB, 0.41284403f);

                // Counted from here, because earlier steps may have left messages of their own.
                const size_t shown = edition().Messages().size();
                SetGadgetLong(window, 42119, 0);
                SetGadgetLong(window, 42119, 0);
                ASSERT_EQ(edition().Messages().size(), shown + 2) << "every command, unchanged too";
                EXPECT_EQ(ToUtf8(edition().Messages().back().text),
                          "Environment Function - Really does do something!!!");
                EXPECT_EQ(edition().Messages().back().type, 48);

                // The two methods store the strength in different units. Switching converts the
                // stored value and keeps the number on show, so going there and back returns the
                // old strength but for rounding.
                const float strength = s.layer1.bumpStrength;
                SetGadgetLong(window, 42164, 1);
                EXPECT_EQ(s.layer1.bumpMethod, 1);
                EXPECT_FLOAT_EQ(Shown(window, 42160), 0.4f) << "the number shown stays";
                SetGadgetLong(window, 42164, 0);
                EXPECT_NEAR(s.layer1.bumpStrength, strength, strength * 1e-6f);

                // Switched off first, because it is the change to on that brings up the page.
                SetGadgetLong(window, 42148, 0);
                SetGadgetLong(window, 42148, 1);
                EXPECT_EQ(s.selectedPage, 42149) << "switching the noise on shows its page";
                EXPECT_EQ(GadgetOf(window, 42003).longValue, 42150);

                // From here on the same gadgets write to the second layer; the first keeps its
                // 0.3.
                SetGadgetLong(window, 42009, 1);
                TypeIntoGadget(window, 42050, "70");
                EXPECT_FLOAT_EQ(s.layer2.diffuseAmount, 0.7f) << "the second layer";
                EXPECT_FLOAT_EQ(s.layer1.diffuseAmount, 0.3f);
                // Kept to show that the second layer's scale leaves the first layer's step alone.
                const float step1 = s.bumpStep1, scale1 = s.bumpStepScale1;
                TypeIntoGadget(window, 42172, "200");
                EXPECT_EQ(s.bumpStepScale2, 2.0f);
                // The step is the noise's step at scale 1 times the new scale, 200 % = 2.
                EXPECT_FLOAT_EQ(s.bumpStep2, 2.0f * vaporel::ScaledBumpStep(s.layer2.bumpNoiseType,
                                                                            s.layer2.bumpNoiseDetail, 1.0f, 0.0f));
                EXPECT_EQ(s.bumpStep1, step1);
                EXPECT_EQ(s.bumpStepScale1, scale1);
                EXPECT_EQ(s.layer2On, 1);
            });
}

// One complete session: edits on both layers, a pause for the timer, then OK. The instance is
// looked at only after the dialog has closed, because until then the edits are in the working
// copy.
TEST_F(FendoDialogTest, AFullEditOfBothLayersEndsInOk) {
    ShaderInstanceData& block = NewInstance();
    int rendersBefore = 0;
    const int32_t ok = Edit(block, [this, &block, &rendersBefore](DialogObject& window, FendoSettings& working) {
        EXPECT_EQ(working.sourceRecord, &SettingsOf(block));
        EXPECT_EQ(working.editedMaterial, document_) << "the working copy knows what it edits";
        // Gives the first render time to start, so that the next change has one to stop.
        AdvanceClock(2000);
        SetGadgetLong(window, 42111, 1);  // stops the first render
        // Read after the stop, so only the restart by the timer is counted.
        rendersBefore = renders_;
        SetGadgetColour(window, 42118, {0.25f, 0.5f, 1.0f}, 0.8f);
        SetGadgetLong(window, 42009, 1);
        TypeIntoGadget(window, 42060, "300");
        TypeIntoGadget(window, 42017, "30");
        // Just past the 1000 ms the timer waits after the last change. The edits before it fall
        // together into one restart.
        AdvanceClock(1001);
        PressGadget(window, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(renders_, rendersBefore + 1) << "the timer restarted the preview once, 1000 ms after";
    const FendoSettings& s = SettingsOf(block);
    EXPECT_EQ(s.layer1.environmentOn, 1);
    // Switching the environment on brought up its page, and the later change of layer left the
    // page as it was.
    EXPECT_EQ(s.selectedPage, 42112);
    // The blue part is 1.0, times the brightness 0.8, times 0.75: 0.6 in all.
    EXPECT_FLOAT_EQ(s.layer1.environmentFacingWeighted.z, 0.8f * 0.75f);
    // The environment was switched on while the first layer was on show, so the second has none.
    EXPECT_EQ(s.layer2.environmentOn, 0);
    EXPECT_EQ(s.layer2.specular1FacingIntensity, 3.0f);
    EXPECT_EQ(s.layer1.specular1FacingIntensity, 1.25f);
    EXPECT_EQ(s.editedLayer, 1);
    EXPECT_EQ(s.materialValue1113, 0.3f);
    EXPECT_EQ(s.previewActive, 0);
    EXPECT_EQ(s.editedMaterial, nullptr) << "the working copy's alone";
    // The values for the host are applied once, on OK, as a single container. The order of the ids
    // is checked as well as the ids themselves.
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    std::vector<int32_t> order;
    for (const auto& [id, value] : material_->appliedSettings[0]->values) order.push_back(id);
    EXPECT_EQ(order, (std::vector<int32_t>{1100, 1101, 1102, 1108, 1109, 1110, 1111, 1112, 1113, 1114}));
}

// The fill reads the library's resource first: without it "ERROR: 9127" and nothing is filled. The
// derived values take the bump as active by its strength alone, whatever the noise colour's amount.
TEST_F(FendoDialogTest, TheFillNeedsTheResourceAndTheBumpItsStrength) {
    EditNew(
        [](FendoSettings& s) {
            // The layers are set up as opposites, strength without amount and amount without
            // strength, so the check shows which of the two decides.
            s.layer1.bumpStrength = 0.0f;
            s.layer1.bumpAmount = 0.5f;
            s.layer2.bumpStrength = 1.0f;
            s.layer2.bumpAmount = 0.0f;
        },
        [this](DialogObject& window, FendoSettings& s) {
            EXPECT_EQ(s.layer1.bumpActive, 0) << "no strength";
            // Moves the resources away while the dialog is open, so the fill started by the key
            // can't find them. They are put back at once for the fill that follows.
            std::filesystem::rename(Resources(), Resources().string() + ".away");
            EXPECT_EQ(Key(window, 'T', 2), 1) << "shows the second layer";
            std::filesystem::rename(Resources().string() + ".away", Resources());
            EXPECT_EQ(ToUtf8(edition().Messages().back().text), "ERROR: 9127");
            // The record has already changed to the second layer although the gadgets were not
            // filled, so for the moment the two disagree.
            EXPECT_EQ(s.editedLayer, 1);
            EXPECT_EQ(GadgetOf(window, 42047).colour.x, 1.0f) << "the first layer's gadgets stay";
            // The key goes by the layer gadget and not by the record. The gadget still says first
            // layer, so this press chooses the second again instead of going back.
            EXPECT_EQ(Key(window, 'T', 2), 1) << "the layer gadget still shows the first layer";
            EXPECT_EQ(GadgetOf(window, 42047).colour.x, 0.25f) << "filled with the resource back";
            EXPECT_EQ(s.layer2.bumpActive, 1) << "a strength without amount";
        });
}

}  // namespace
