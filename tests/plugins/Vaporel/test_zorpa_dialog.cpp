/*
 * Drives the ZORPA settings dialog by typing, pressing gadgets and sending keys, and checks both
 * what the gadgets show and what the settings hold. Edit and EditNew open the dialog on a record,
 * and their callback runs while the window is open, with the dialog's working copy. Only OK brings
 * that copy into the material's record, so results after closing are read from the instance block.
 * Layer gadgets act on the layer chosen by editedLayer. The clock, the platform kind and the
 * active object are fixture state that carries on from step to step, so the order of steps within
 * a test matters.
 */
#include <array>
#include <filesystem>
#include <map>
#include <vector>

#include "ZORPA_Dialog.h"
#include "ZORPA_LayerCopy.h"
#include "ZORPA_Stored.h"
#include "dialog_fixture.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"
#include "host_v7_objects.h"
#include "zorpa_fixture.h"

namespace {

using namespace halvex::v7;
using vaporel::zorpa::ZorpaDialog;
using vaporel::zorpa::ZorpaLayer;
using vaporel::zorpa::ZorpaSettings;

class ZorpaDialogTest : public testing_support::ShaderDialogDriveTest<testing_support::ZorpaTest, ZorpaDialog,
                                                                      ZorpaSettings, &vaporel::zorpa::EditSettings> {
protected:
    static ZorpaDialog& DialogOf(DialogObject& window) {
        // The pointer goes to the GuiDialog base first and only then down to ZorpaDialog, so the
        // address is adjusted if the base does not lie at the start. Nothing checks the type, so
        // the window must belong to this dialog.
        return static_cast<ZorpaDialog&>(*static_cast<hvx7::GuiDialog*>(window.object));
    }
    // Zero selects the first layer and any other number the second, the same choice the tests
    // expect of the dialog.
    static ZorpaLayer& Edited(ZorpaSettings& s) { return s.editedLayer == 0 ? s.layer1 : s.layer2; }
    static ZorpaLayer& Other(ZorpaSettings& s) { return s.editedLayer == 0 ? s.layer2 : s.layer1; }
    static bool Enabled(DialogObject& window, int32_t gadget) { return GadgetOf(window, gadget).enabled; }
    // Gives an empty string when nothing has been shown, because back() needs an element.
    std::u16string LastMessage() { return edition().Messages().empty() ? u"" : edition().Messages().back().text; }

    // A texture tag on an object of the edited document, made active, with its settings.
    ElementObject* ActiveTextureTag(const std::vector<std::pair<int32_t, float>>& reals, bool tiling, bool mirror) {
        ElementObject* object = MakeElement(ElementKind::kObject, 0, "Cube");
        ElementObject* tag = MakeElement(ElementKind::kTag, 5616, "Texture");
        // The object has to hang in the document and the tag on the object, since the dialog
        // reaches the tag by way of the active object.
        AttachElement(*document_, *object);
        AttachElement(*object, *tag);
        for (const auto& [id, value] : reals) tag->data->Store(id, value);
        // 1004 is the projection, 1007 the tiling and 1008 the mirroring, as the placement test
        // reads them back.
        tag->data->Store(1004, 2);
        tag->data->Store(1007, BoolValue{tiling ? 1 : 0});
        tag->data->Store(1008, BoolValue{mirror ? 1 : 0});
        // The object is made active, not the tag. Both stay in the document, so a test can change
        // the returned tag and press the button again.
        document_->activeObject = object;
        return tag;
    }
};

TEST_F(ZorpaDialogTest, TheFillShowsTheEditedLayerItsConversionsAndEnabling) {
    EditNew(
        [](ZorpaSettings& s) {
            ZorpaLayer& l = s.layer1;
            l.bumpScale = 0.5f;
            l.bumpStrength = 0.1f;
            l.bumpMethod = 1;
            l.bumpNoiseType = 24;
            l.anisotropyNoiseScale = -2.0f;
            l.anisotropyNoiseStretch = -2.0f;
            l.anisotropyMode = 7;
            l.diffuseModel = 2;
            s.maskParam4 = -0.1f;
            s.uiSection1 = 41093;
            // Set to 1 here so that the 0 seen in the open dialog is known to come from opening
            // it.
            s.changed = 1;
        },
        [](DialogObject& window, ZorpaSettings& s) {
            EXPECT_EQ(window.layoutId, 41000);
            EXPECT_EQ(window.timer.interval, 25);
            EXPECT_EQ(s.changed, 0);
            EXPECT_FLOAT_EQ(Shown(window, 41199), 20.0f) << "10 / 0.5 = 2000 %";
            EXPECT_FLOAT_EQ(Shown(window, 41200), 0.3f) << "0.1 x 3 with the bump method";
            EXPECT_EQ(Shown(window, 41233), 0.0f) << "a scale below 0 shows 0";
            // The stretch appears as its reciprocal: 1 / -2 = -0.5.
            EXPECT_FLOAT_EQ(Shown(window, 41234), -0.5f);
            EXPECT_FLOAT_EQ(Shown(window, 41078), -0.2f) << "twice the mask's band distance";
            EXPECT_FALSE(Enabled(window, 41089)) << "diffuse model 2";
            for (const int32_t gadget : {41196, 41197, 41198}) EXPECT_FALSE(Enabled(window, gadget)) << gadget;
            EXPECT_TRUE(Enabled(window, 41225)) << "mode 7 leaves the pattern scale";
            // Page ids are not a fixed step away from section ids: section 41093 has page 41094,
            // while the blend's section 41027 has page 41029.
            EXPECT_EQ(GadgetOf(window, 41003).longValue, 41094) << "section 41093 shows page 41094";
            EXPECT_EQ(GadgetOf(window, 41007).longValue, 41093);
            EXPECT_EQ(ToUtf8(GadgetOf(window, 41037).text), "Mask switched off");
            EXPECT_FLOAT_EQ(Shown(window, 41212), 1.0f) << "the first layer's bump step scale";
            EXPECT_EQ(window.gadgets.count(41026), 0u) << "the check box is not filled";

            // Both channel interfaces, their gadgets in the order they are attached.
            const ChannelInterfaceObject* quorin = DialogOf(window).QuorinGadget().Interface();
            const ChannelInterfaceObject* environment = DialogOf(window).EnvironmentGadget().Interface();
            ASSERT_NE(quorin, nullptr);
            ASSERT_NE(environment, nullptr);
            EXPECT_EQ(quorin->channel, s.quorinChannel);
            // The order counts and is not ascending. Both interfaces list their gadgets in
            // parallel, with 41044 and 41172 last, so sorting the ids would change which gadget
            // stands at which position.
            EXPECT_EQ(std::vector<int32_t>(std::begin(quorin->gadgetIds), std::end(quorin->gadgetIds)),
                      (std::vector<int32_t>{41042, 41043, 41045, 41046, 41047, 41050, 41049, 41048, 41044}));
            EXPECT_EQ(std::vector<int32_t>(std::begin(environment->gadgetIds), std::end(environment->gadgetIds)),
                      (std::vector<int32_t>{41170, 41171, 41173, 41174, 41175, 41179, 41177, 41176, 41172}));

            // The noise type, the pattern scale and the Oren-Nayar terms through their gadgets.
            SetGadgetLong(window, 41194, 18);
            EXPECT_FALSE(Enabled(window, 41196));
            EXPECT_TRUE(Enabled(window, 41197));
            EXPECT_TRUE(Enabled(window, 41198));
            // Three groups of noise types are tried: 24 disables all three gadgets, 18 enables
            // 41197 and 41198, and 1 enables 41196 alone.
            SetGadgetLong(window, 41194, 1);
            EXPECT_TRUE(Enabled(window, 41196));
            EXPECT_FALSE(Enabled(window, 41197));
            EXPECT_FALSE(Enabled(window, 41198));
            SetGadgetLong(window, 41217, 4);
            EXPECT_TRUE(Enabled(window, 41225));
            SetGadgetLong(window, 41217, 2);
            EXPECT_FALSE(Enabled(window, 41225));
            // Mode 2 has just disabled the gadget, so an unlisted mode that enabled it would be
            // noticed.
            SetGadgetLong(window, 41217, 9);
            EXPECT_FALSE(Enabled(window, 41225)) << "left as it was";
            SetGadgetLong(window, 41088, 1);
            EXPECT_TRUE(Enabled(window, 41089));
            // Typing 50 first makes the 100 a real change. At a roughness of 1 the terms are 1 -
            // 0.5 / 1.33 = 0.62406 and 0.45 / 1.09 = 0.412844.
            TypeIntoGadget(window, 41089, "50");
            TypeIntoGadget(window, 41089, "100");
            EXPECT_NEAR(s.layer1.orenNayarA, 0.62406f, 1e-5f);
            EXPECT_NEAR(s.layer1.orenNayarB, 0.412844f, 1e-6f);

            // The lobe's ramp: equal intensities clear it; a switched-off lobe is neither active nor ramped.
            TypeIntoGadget(window, 41105, "125");
            EXPECT_EQ(s.layer1.specular1EdgeRamp, 0);
            EXPECT_EQ(s.layer1.specular1Active, 1);
            // The two intensities differ again from here, so the ramp of 0 below comes from
            // switching the lobe off.
            TypeIntoGadget(window, 41105, "200");
            SetGadgetLong(window, 41092, 0);
            EXPECT_EQ(s.layer1.specular1EdgeRamp, 0);
            EXPECT_EQ(s.layer1.specular1Active, 0);
        });
    EditNew(
        [](ZorpaSettings& s) {
            s.editedLayer = 1;
            s.bumpStepScale2 = 3.0f;
            // The gadget shows 10 divided by the scale, so a scale of 0 needs a case of its own.
            s.layer2.bumpScale = 0.0f;
            s.layer2.bumpStrength = 0.1f;
            s.layer2.bumpMethod = 0;
            s.layer2.anisotropyMode = 4;
            s.layer2.alphaOn = 1;
            // Both flags start at 0, and opening the dialog has to set them again from the state
            // of the blend.
            s.layer1On = s.layer2On = 0;
            // An id that belongs to no section: the page gadget stays unfilled, but the number
            // itself is kept.
            s.uiSection1 = 12345;
        },
        [](DialogObject& window, ZorpaSettings& s) {
            EXPECT_FLOAT_EQ(Shown(window, 41212), 3.0f) << "the second layer's bump step scale";
            EXPECT_EQ(Shown(window, 41199), 0.0f) << "a bump scale of 0 shows 0 %";
            EXPECT_FLOAT_EQ(Shown(window, 41200), 0.0002f) << "0.1 x 0.002 without the bump method";
            EXPECT_EQ(GadgetOf(window, 41087).colour.x, 0.99f) << "the second layer's diffuse colour";
            EXPECT_TRUE(Enabled(window, 41089)) << "its diffuse model is 1";
            EXPECT_TRUE(Enabled(window, 41225)) << "mode 4";
            EXPECT_TRUE(Enabled(window, 41242)) << "its alpha page";
            EXPECT_EQ(s.layer2.alphaActive, 1);
            EXPECT_EQ(window.gadgets.count(41003), 0u) << "12345 names no page";
            EXPECT_EQ(GadgetOf(window, 41007).longValue, 12345) << "still written back";
            EXPECT_EQ(s.layer2On, 1);
            EXPECT_EQ(s.layer1On, 1) << "both layers' flags as the render has them: the blend is on";
        });
    // The bump is active by its strength or by the noise colour's amount, as the render has it.
    EditNew(
        [](ZorpaSettings& s) {
            s.layer1.bumpOn = 1;
            // With a strength of 0, the amount of 0.5 is the only reason left for the bump to be
            // active.
            s.layer1.bumpStrength = 0.0f;
            s.layer1.bumpAmount = 0.5f;
            s.layer1.bumpActive = 0;
        },
        [](DialogObject&, ZorpaSettings& s) { EXPECT_EQ(s.layer1.bumpActive, 1); });
}

TEST_F(ZorpaDialogTest, OpeningAndClosing) {
    ShaderInstanceData none{};
    // In this test 0 stands for no record, no scene, cancel or an OK that could not be carried
    // out. -100 means that no working copy could be made, and a completed OK answers 1.
    EXPECT_EQ(vaporel::zorpa::EditSettings(&none, document_), 0);

    // A shape outside 0-4 loads no scene: no dialog.
    ShaderInstanceData& odd = NewInstance();
    SettingsOf(odd).previewShape = 5;
    bool opened = false;
    EXPECT_EQ(Edit(odd, [&opened](DialogObject&, ZorpaSettings&) { opened = true; }), 0);
    EXPECT_FALSE(opened);

    // Cancel leaves the record and the host material alone; the working copy knows the document.
    ShaderInstanceData& block = NewInstance();
    // 4 is the last shape that has a scene; the 5 above is the first beyond it.
    SettingsOf(block).previewShape = 4;
    EXPECT_EQ(Edit(block,
                   [this, &block](DialogObject& window, ZorpaSettings& s) {
                       EXPECT_EQ(s.previewActive, 1);
                       // The working copy points back to the material's record, so the two are
                       // separate objects.
                       EXPECT_EQ(s.sourceRecord, &SettingsOf(block));
                       EXPECT_EQ(s.editedObject, document_);
                       TypeIntoGadget(window, 41090, "30");
                       // Gadget 2 is cancel and gadget 1 is OK.
                       PressGadget(window, 2);
                   }),
              0);
    // The 30 % was typed into the working copy only, so the record still has its 0.6.
    EXPECT_FLOAT_EQ(SettingsOf(block).layer1.diffuseAmount, 0.6f);
    EXPECT_TRUE(material_->appliedSettings.empty());

    // OK with a working copy whose QUORIN channel cannot be cloned: the record stays, no host values.
    ChannelObject* taken = nullptr;
    EXPECT_EQ(Edit(block,
                   [&taken](DialogObject& window, ZorpaSettings& s) {
                       TypeIntoGadget(window, 41090, "30");
                       taken = s.quorinChannel;
                       // Taking the pointer out of the working copy makes the copy on OK fail. The
                       // channel then has no owner but this test, which releases it after the
                       // dialog has closed.
                       s.quorinChannel = nullptr;
                       PressGadget(window, 1);
                   }),
              0);
    hvx7::BaseChannel::ReleaseHandle(&taken);
    EXPECT_FLOAT_EQ(SettingsOf(block).layer1.diffuseAmount, 0.6f);
    // The host values are handed over only after the record has been copied, so a failed copy must
    // leave the host material as it was.
    EXPECT_TRUE(material_->appliedSettings.empty());
    EXPECT_EQ(LastMessage(), u"No QUORIN Base Channel");

    // A record whose QUORIN channel cannot be cloned gives no working copy, and the one begun keeps
    // no channel of its own.
    ShaderInstanceData& unclonable = NewInstance();
    hvx7::BaseChannel::ReleaseHandle(&SettingsOf(unclonable).quorinChannel);
    // Counted after the release above, so an equal count at the end means that the copy given up
    // halfway has let go of each channel it had cloned.
    const std::size_t channels = edition().LiveOf<ChannelObject>().size();
    opened = false;
    EXPECT_EQ(Edit(unclonable, [&opened](DialogObject&, ZorpaSettings&) { opened = true; }), -100);
    EXPECT_FALSE(opened);
    EXPECT_EQ(edition().LiveOf<ChannelObject>().size(), channels);

    // Keys the host keeps unless a qualifier is held; letters always reach the commands.
    EditNew([](ZorpaSettings&) {},
            [](DialogObject& window, ZorpaSettings& s) {
                const size_t forwarded = DialogOf(window).QuorinGadget().Interface()->forwarded.size();
                // Without a qualifier the key is left to the host, which the answer 0 says, but
                // the QUORIN interface still gets to see the message.
                EXPECT_EQ(Key(window, 0x8003, 0), 0);
                EXPECT_EQ(DialogOf(window).QuorinGadget().Interface()->forwarded.size(), forwarded + 1)
                    << "every message passes the QUORIN interface";
                EXPECT_EQ(Key(window, 'T', 2), 1) << "a letter with the qualifier";
                EXPECT_EQ(s.editedLayer, 1);
            });
}

// Every channel holds a content element of three words from here on, until the end of the scope.
class ChannelContents {
public:
    // The function table belongs to the host and outlives this object, so the previous entry is
    // saved and put back when the scope ends.
    ChannelContents() : saved_(Table().Get<channel::ContentObject>()) {
        Table().Set<channel::ContentObject>(&Of);
    }
    ~ChannelContents() {
        Table().Set<channel::ContentObject>(saved_);
        // The words are keyed by channel address. A later channel may get the same address and
        // would otherwise find old words.
        words_.clear();
    }
    // Looking up a channel that has no entry creates three zeros, so a word nobody has written
    // reads as 0.
    static int32_t Word(const ChannelObject* channel) { return words_[channel][2]; }

private:
    static FamilyTable& Table() { return *Edition7().Block()->Table(Family::kChannel); }
    static ElementObject* Of(const ChannelObject* channel) {
        // The element is only three integers in disguise, so code that receives it must stay
        // within those words.
        return reinterpret_cast<ElementObject*>(words_[channel].data());
    }
    // Static because the table takes a plain function, which has no object to ask. A map keeps its
    // elements in place when others are added, so pointers handed out earlier remain valid.
    static inline std::map<const ChannelObject*, std::array<int32_t, 3>> words_;
    channel::ContentObject::Function saved_;
};

TEST_F(ZorpaDialogTest, TheMaskChannelsContentWordTellsTheDialogAndItsOk) {
    const ChannelContents contents;
    ShaderInstanceData& block = NewInstance();
    // Serves as an address only. The lookup of its word works even if OK has replaced the channel
    // in the record.
    const ChannelObject* own = SettingsOf(block).quorinChannel;
    ASSERT_NE(own, nullptr);
    const ChannelObject* working = nullptr;
    const auto open = [&](int32_t button) {
        return Edit(block, [&](DialogObject& window, ZorpaSettings& s) {
            // Differs with each opening, since the dialog makes a new working copy every time.
            working = s.quorinChannel;
            EXPECT_NE(working, own) << "the working copy holds a channel of its own";
            EXPECT_EQ(ChannelContents::Word(working), 6) << "filled";
            EXPECT_EQ(ChannelContents::Word(own), 0);
            PressGadget(window, button);
        });
    };
    // Cancel goes first: OK leaves -1 in the word, which would hide whether cancel had touched it.
    EXPECT_EQ(open(2), 0);
    EXPECT_EQ(ChannelContents::Word(own), 0) << "cancel leaves the material's channel alone";
    EXPECT_EQ(open(1), 1);
    EXPECT_EQ(ChannelContents::Word(own), -1) << "OK marks the material's own channel";
}

TEST_F(ZorpaDialogTest, TheLayoutNeedsBothChannelInterfaces) {
    ZorpaSettings& s = SettingsOf(NewInstance());
    {
        // The dialog is built directly, without a document or an open window, so only the layout
        // step is tested. Each dialog lives in its own scope and is gone before the record
        // changes.
        ZorpaDialog dialog(s, nullptr);
        EXPECT_TRUE(dialog.BuildLayout());
        EXPECT_NE(dialog.QuorinGadget().Interface(), nullptr);
    }
    // The record still owns this channel, so the pointer is put back after the check; otherwise
    // nobody would release it.
    ChannelObject* kept = s.layer1.environmentChannel;
    s.layer1.environmentChannel = nullptr;
    {
        ZorpaDialog dialog(s, nullptr);
        EXPECT_FALSE(dialog.BuildLayout());
        EXPECT_EQ(dialog.QuorinGadget().Interface(), nullptr) << "not attached without the environment's";
    }
    s.layer1.environmentChannel = kept;
}

TEST_F(ZorpaDialogTest, HeadGadgets) {
    EditNew([](ZorpaSettings& s) { s.editedLayer = 1; },
            [this](DialogObject& window, ZorpaSettings& s) {
                // The tile counts and their lengths.
                TypeIntoGadget(window, 41058, "2");
                // A length of 2 means 1 / 2 = 0.5 tiles, and the inverse of the count is 2 again.
                // A count of 0 gives 0 for both, which avoids a division by zero.
                EXPECT_EQ(s.quorinLengthU, 2.0f);
                EXPECT_EQ(s.quorinTilesU, 0.5f);
                EXPECT_EQ(s.quorinInvTilesU, 2.0f);
                EXPECT_EQ(Shown(window, 41056), 0.5f) << "shows 50 %";
                EXPECT_EQ(GadgetOf(window, 41056).minimum, -9e16f) << "-9e18 %";
                TypeIntoGadget(window, 41056, "0");
                EXPECT_EQ(s.quorinLengthU, 0.0f);
                EXPECT_EQ(s.quorinInvTilesU, 0.0f);

                // Tiling and mirroring choose the wrap mode.
                SetGadgetLong(window, 41052, 1);
                SetGadgetLong(window, 41053, 1);
                EXPECT_EQ(s.quorinWrapMode, 3);
                EXPECT_TRUE(Enabled(window, 41058));
                // Mirroring is still set here, yet the wrap mode drops to 0: mirroring counts only
                // together with tiling.
                SetGadgetLong(window, 41052, 0);
                EXPECT_EQ(s.quorinWrapMode, 0);
                for (const int32_t gadget : {41053, 41058, 41059}) EXPECT_FALSE(Enabled(window, gadget)) << gadget;

                // Typed checks: the band width takes no minus, the offset does.
                const float width = s.maskBandWidth;
                // Text that is refused leaves the stored value alone, and the gadget is put back
                // to it.
                TypeIntoGadget(window, 41079, "-5");
                EXPECT_EQ(s.maskBandWidth, width);
                EXPECT_FLOAT_EQ(Shown(window, 41079), width);
                TypeIntoGadget(window, 41080, "-5");
                EXPECT_FLOAT_EQ(s.maskParam5, -0.05f);
                TypeIntoGadget(window, 41078, "40");
                // The gadget shows twice the stored value, so what is typed has to be halved: 40 %
                // becomes 0.2.
                EXPECT_FLOAT_EQ(s.maskParam4, 0.2f) << "stored at half";
                TypeIntoGadget(window, 41081, "x");
                EXPECT_EQ(GadgetOf(window, 41081).maximum, 10.0f) << "put back with -1000..1000 %";

                // The mask's slider and field show one value, also when it did not change.
                TypeIntoGadget(window, 41083, "250");
                EXPECT_FLOAT_EQ(s.maskParam7, 2.5f);
                EXPECT_FLOAT_EQ(Shown(window, 41082), 2.5f);
                // Makes the field stale without telling the dialog. The slider then reports the
                // value it already had, so the field must be refreshed even when nothing changed.
                GadgetOf(window, 41083).realValue = 0.0f;
                SetGadgetLong(window, 41082, 0);
                GadgetOf(window, 41082).realValue = 2.5f;
                PressGadget(window, 41082);
                EXPECT_FLOAT_EQ(Shown(window, 41083), 2.5f);

                // The environment channel's values go to the first layer whichever layer is shown.
                for (const auto& [typed, stored] : {std::pair{-3.0f, 0.0f}, {0.0f, 0.5f}, {5.0f, 1.0f}}) {
                    // 0 lands in the middle at 0.5, and entries beyond either end are held at 0
                    // and 1.
                    PressReal(window, 41174, typed);
                    EXPECT_EQ(s.layer1.environmentChannelParamB, stored) << typed;
                    PressReal(window, 41046, typed);
                    EXPECT_EQ(s.quorinChannelParamB, stored) << typed;
                }
                // The second layer is the one being edited, so its own parameter would have
                // changed if this gadget followed the layer choice.
                EXPECT_EQ(s.layer2.environmentChannelParamB, 0.0f);
                PressReal(window, 41045, 5.0f);
                // This parameter is stored as a tenth of the number entered: 5 gives 0.5 and 3
                // gives 0.3.
                EXPECT_FLOAT_EQ(s.quorinChannelParamA, 0.5f);
                PressReal(window, 41173, 3.0f);
                EXPECT_FLOAT_EQ(s.layer1.environmentChannelParamA, 0.3f);

                // An empty QUORIN channel: the spares cleared, nothing notified.
                s.quorinSpare1 = s.quorinSpare2 = 7;
                // The spares hold 7 before the press, so the zeros below are known to be written
                // by it.
                PressGadget(window, 41044);
                EXPECT_EQ(s.quorinHasShader, 0);
                EXPECT_EQ(s.quorinSpare1, 0);
                EXPECT_EQ(s.quorinSpare2, 0);
                EXPECT_TRUE(s.quorinChannel->notified.empty());

                // Host values go straight in; the preview keeps running.
                AdvanceClock(2000);
                // Letting time pass lets the pending preview restart run and clear the mark. Only
                // then does a 0 after typing show that host values do not set it.
                ASSERT_EQ(s.changed, 0);
                SetGadgetLong(window, 41014, 0);
                EXPECT_FALSE(Enabled(window, 41015));
                TypeIntoGadget(window, 41017, "30");
                EXPECT_FLOAT_EQ(s.hostReal1113, 0.3f);
                EXPECT_EQ(s.changed, 0);

                // The blend on shows its section; off leaves the section.
                SetGadgetLong(window, 41007, 41011);
                SetGadgetLong(window, 41008, 0);
                // The section was moved to 41011 beforehand, so switching the blend off can be
                // seen to leave it there.
                EXPECT_EQ(s.uiSection1, 41011);
                SetGadgetLong(window, 41008, 1);
                EXPECT_EQ(s.uiSection1, 41027);
                EXPECT_EQ(GadgetOf(window, 41003).longValue, 41029);

                // The mask switch's label from the resource; without the resource it says so.
                SetGadgetLong(window, 41038, 1);
                EXPECT_EQ(s.maskSwitch, 1);
                EXPECT_EQ(ToUtf8(GadgetOf(window, 41037).text), "Mask switched on");
                AdvanceClock(2000);
                // Moving the resource folder away makes the text fail to load. It goes back
                // straight after the gadget call, since whatever follows needs the resources.
                std::filesystem::rename(Resources(), Resources().string() + ".away");
                SetGadgetLong(window, 41038, 0);
                std::filesystem::rename(Resources().string() + ".away", Resources());
                EXPECT_EQ(LastMessage(), u"ERROR: 9127");
                EXPECT_EQ(s.maskSwitch, 0) << "stored before the resource is read";
                // The failed text stops the handler before it marks a change. The clock was
                // advanced just before to clear the mark from the earlier switch.
                EXPECT_EQ(s.changed, 0);

                // A placement component rebuilds the placement.
                TypeIntoGadget(window, 41064, "50");
                EXPECT_FLOAT_EQ(s.quorinScale.y, 0.5f);
                // The placement holds the inverse scale: 1 / 0.5 = 2.
                EXPECT_FLOAT_EQ(s.quorinPlacement.yAxis.y, 2.0f);
                TypeIntoGadget(window, 41060, "1,5");
                // A comma is refused in a number, so the position keeps its 0.
                EXPECT_EQ(s.quorinPosition.x, 0.0f);
            });
}

TEST_F(ZorpaDialogTest, TextureTagPlacement) {
    EditNew([](ZorpaSettings&) {},
            [this](DialogObject& window, ZorpaSettings& s) {
                // No object is active yet, so the press can only produce the warning.
                EXPECT_EQ(PressGadget(window, 41069), 1) << "the button answers at once";
                EXPECT_EQ(LastMessage(), u"You must select a TextureTag before copying.");
                EXPECT_EQ(edition().Messages().back().type, 48);

                ElementObject* tag = ActiveTextureTag({{1000, 0.25f}, {1002, 4.0f}, {1003, 0.0f}}, false, true);
                // Lengths from the host are divided by 100: 200 becomes a scale of 2, whose axis
                // is 1 / 2 = 0.5, and 50 becomes 0.5 with an axis of 2.
                tag->scale = {100.0f, 200.0f, 50.0f};
                AdvanceClock(2000);
                PressGadget(window, 41069);
                EXPECT_EQ(s.quorinProjection, 2);
                EXPECT_EQ(s.quorinOffsetUCopy, 0.25f);
                EXPECT_EQ(s.quorinWrapMode, 0) << "mirror without tiling";
                // The tag's tile count of 4 gives 1 / 4 = 0.25, while a count of 0 gives a length
                // of 0.
                EXPECT_EQ(s.quorinInvTilesU, 0.25f);
                EXPECT_EQ(s.quorinLengthV, 0.0f);
                EXPECT_FLOAT_EQ(s.quorinScale.y, 2.0f);
                EXPECT_FLOAT_EQ(s.quorinPlacement.xAxis.x, 1.0f);
                EXPECT_FLOAT_EQ(s.quorinPlacement.yAxis.y, 0.5f);
                EXPECT_FLOAT_EQ(s.quorinPlacement.zAxis.z, 2.0f);
                // The clock was advanced before the press, so the mark comes from the copying
                // itself.
                EXPECT_EQ(s.changed, 1);
                EXPECT_FLOAT_EQ(Shown(window, 41064), 2.0f) << "the gadgets filled again";

                tag->scale = {100.0f, 100.0f, 100.0f};
                // 100 becomes 1 and is stored as -1, since the placement goes the opposite way.
                // The y axis is back at 1, so each press rebuilds the placement instead of adding
                // to the last one.
                tag->position = {100.0f, 0.0f, 0.0f};
                PressGadget(window, 41069);
                EXPECT_FLOAT_EQ(s.quorinPlacement.offset.x, -1.0f);
                EXPECT_FLOAT_EQ(s.quorinPlacement.yAxis.y, 1.0f);
            });
}

TEST_F(ZorpaDialogTest, LayerKeys) {
    EditNew(
        [](ZorpaSettings& s) {
            s.bumpStepScale2 = 3.0f;
            s.maskLayerParam2Layer2 = 0.7f;
        },
        [this](DialogObject& window, ZorpaSettings& s) {
            // Plain snapshots of the fields. They also hold the channel pointers, but only to
            // compare them; the record remains the owner.
            const ZorpaLayer first = s.layer1, second = s.layer2;
            EXPECT_EQ(Key(window, 'i', 16), 0) << "platform 1 takes bit 2";
            AdvanceClock(2000);
            // The letter works in either case; the qualifier decides whether it is a command.
            EXPECT_EQ(Key(window, 'I', 2), 1);
            EXPECT_EQ(s.changed, 1);
            EXPECT_EQ(s.layer1.diffuseAmount, second.diffuseAmount);
            EXPECT_EQ(s.bumpStepScale1, 3.0f);
            EXPECT_EQ(s.maskLayerParam2Layer1, 0.7f);
            // An exchange moves the values of the layers but not the channel, which belongs to the
            // first layer alone and must be kept out of the swap.
            EXPECT_EQ(s.layer2.environmentChannel, nullptr) << "the channel stays with the first layer";
            EXPECT_EQ(s.layer1.environmentChannel, first.environmentChannel);
            EXPECT_EQ(Key(window, 'i', 2), 1);
            EXPECT_EQ(s.layer1.diffuseAmount, first.diffuseAmount) << "twice: as before";
            EXPECT_EQ(s.layer2.bumpScale, second.bumpScale);
            EXPECT_EQ(s.maskLayerParam2Layer2, 0.7f);

            // The qualifier bit depends on the platform: kind 1 takes bit 2, kind 2 takes bit 16,
            // and kind 3 does not accept bit 2.
            edition().platformKind = 3;
            EXPECT_EQ(Key(window, 'd', 2), 0);
            edition().platformKind = 2;
            EXPECT_EQ(Key(window, 't', 16), 1);
            EXPECT_EQ(s.editedLayer, 1);
            // This key copies the other layer onto the edited one, so its direction follows
            // editedLayer. The key before it switched to the second layer.
            EXPECT_EQ(Key(window, 'D', 16), 1) << "the first layer onto the second";
            EXPECT_EQ(s.layer2.diffuseColour.x, s.layer1.diffuseColour.x);
            EXPECT_EQ(s.layer2.bumpScale, s.layer1.bumpScale);
            EXPECT_EQ(s.bumpStepScale2, s.bumpStepScale1);
            // Copying a layer takes the bump step scale along but not the mask's values, whereas
            // the exchange above swaps both.
            EXPECT_EQ(s.maskLayerParam2Layer2, 0.7f) << "the mask's pairs stay";
            EXPECT_EQ(s.layer2.environmentChannel, nullptr);
            EXPECT_EQ(Key(window, 32785, 16), 0) << "stops the preview, not consumed";
        });
}

class ZorpaLayerCopyTest : public testing_support::ZorpaTest {};

TEST_F(ZorpaLayerCopyTest, ExchangeFailsWithoutAChannelAndKeepsTheRecord) {
    ZorpaSettings& s = SettingsOf(NewInstance());
    ChannelObject* kept = s.quorinChannel;
    // The QUORIN channel belongs to neither layer, yet the exchange can't work without it and has
    // to give up before a field has moved.
    s.quorinChannel = nullptr;
    const float amount = s.layer1.diffuseAmount;
    EXPECT_FALSE(vaporel::zorpa::ExchangeLayers(s));
    EXPECT_EQ(edition().Messages().back().text, u"Could Not Complete Task");
    EXPECT_EQ(edition().Messages().back().type, 48);
    EXPECT_EQ(s.layer1.diffuseAmount, amount);
    // Put back so that the record releases its channel as usual.
    s.quorinChannel = kept;
}

// Every layer gadget edits the edited layer only; the table runs once per layer.
TEST_F(ZorpaDialogTest, LayerGadgetsEditTheEditedLayer) {
    for (const int32_t edited : {0, 1}) {
        EditNew([edited](ZorpaSettings& s) { s.editedLayer = edited; },
                [this, edited](DialogObject& window, ZorpaSettings& s) {
                    ZorpaLayer& l = Edited(s);
                    // A snapshot by value. At the end it is compared with the live layer to prove
                    // that no gadget reached across.
                    const ZorpaLayer other = Other(s);
                    TypeIntoGadget(window, 41090, "50");
                    EXPECT_FLOAT_EQ(l.diffuseAmount, 0.5f) << edited;
                    TypeIntoGadget(window, 41090, "-20");
                    EXPECT_FLOAT_EQ(l.diffuseAmount, 0.5f) << "no minus";
                    EXPECT_FLOAT_EQ(Shown(window, 41090), 0.5f);
                    for (const char* text : {"1,5", "2e3"}) {
                        // Neither a decimal comma nor an exponent is accepted, so both leave the
                        // amount at 0.5.
                        TypeIntoGadget(window, 41090, text);
                        EXPECT_FLOAT_EQ(l.diffuseAmount, 0.5f) << text;
                    }
                    GadgetOf(window, 41090).realValue = 0.4f;
                    TypeIntoGadget(window, 41090, " 40%");
                    EXPECT_FLOAT_EQ(l.diffuseAmount, 0.4f) << "a blank and a percent sign drop out";
                    // Unlike the diffuse amount, this one may be negative.
                    TypeIntoGadget(window, 41203, "-20");
                    EXPECT_FLOAT_EQ(l.bumpAmount, -0.2f);

                    // The gadget holds 10 divided by the scale: 200 % is 2, and 10 / 2 = 5.
                    // Refused text turns it round again, 10 / 5 = 2.
                    TypeIntoGadget(window, 41199, "200");
                    EXPECT_FLOAT_EQ(l.bumpScale, 5.0f);
                    TypeIntoGadget(window, 41199, "a");
                    EXPECT_FLOAT_EQ(Shown(window, 41199), 2.0f) << "put back as 200 %";

                    // The numbers below hold only for a start without the bump method.
                    ASSERT_EQ(l.bumpMethod, 0);
                    // Without the method the shown value is the strength times 0.002, so 50 % is
                    // stored as 0.5 / 0.002 = 250.
                    TypeIntoGadget(window, 41200, "50");
                    EXPECT_FLOAT_EQ(l.bumpStrength, 250.0f);
                    // Switching the method converts the strength so that the shown value stays:
                    // 250 x 0.002 / 3 = 0.1667, which the method's factor of 3 shows as 0.5 again.
                    SetGadgetLong(window, 41204, 1);
                    EXPECT_FLOAT_EQ(l.bumpStrength, 250.0f * 0.002f * 0.33333334f);
                    EXPECT_FLOAT_EQ(Shown(window, 41200), 0.5f) << "still 50 %";

                    TypeIntoGadget(window, 41148, "3");
                    // Three samples span 2 in two intervals: 2 / (3 - 1) = 1.
                    EXPECT_EQ(l.reflectionSampleStep, 1.0f);
                    SetGadgetLong(window, 41133, 0);
                    TypeIntoGadget(window, 41148, "0");
                    EXPECT_EQ(l.reflectionSampleStep, 1.0f) << "no samples leave the step (the section is off)";

                    AdvanceClock(2000);
                    // The earlier edits have to be worked off first, or the mark would already be
                    // set before the colour is tried.
                    ASSERT_EQ(s.changed, 0);
                    SetGadgetColour(window, 41087, l.diffuseColour, l.diffuseBrightness);
                    EXPECT_EQ(s.changed, 0) << "the same colour";
                    SetGadgetLong(window, 41208, 0);
                    // The gadget reports the very value the record has. The colour above is
                    // compared before it marks a change; this gadget marks without comparing.
                    GadgetOf(window, 41208).realValue = l.bumpRemapHigh;
                    PressGadget(window, 41208);
                    EXPECT_EQ(s.changed, 1) << "the upper remap marks whatever it reads";

                    const size_t shown = edition().Messages().size();
                    SetGadgetLong(window, 41159, l.environmentMode);
                    // The second identical choice is deliberate: the message comes with each use
                    // of the gadget, not only when the mode changes.
                    SetGadgetLong(window, 41159, l.environmentMode);
                    EXPECT_EQ(edition().Messages().size(), shown + 2);
                    EXPECT_EQ(LastMessage(), u"Environment Function - Really does do something!!!");

                    // Both steps are remembered, because the one that must not move depends on
                    // which layer is edited.
                    const float step1 = s.bumpStep1, step2 = s.bumpStep2;
                    TypeIntoGadget(window, 41212, "200");
                    EXPECT_EQ(edited == 0 ? s.bumpStepScale1 : s.bumpStepScale2, 2.0f);
                    EXPECT_EQ(edited == 0 ? s.bumpStep2 : s.bumpStep1, edited == 0 ? step2 : step1)
                        << "only the edited layer's step";
                    // The expected step is the plain step for a scale of 1 times the 2.0 just
                    // typed.
                    EXPECT_FLOAT_EQ(edited == 0 ? s.bumpStep1 : s.bumpStep2,
                                    2.0f * vaporel::ScaledBumpStep(l.bumpNoiseType, l.bumpNoiseDetail, 1.0f, 0.0f));

                    TypeIntoGadget(window, 41169, "50");
                    EXPECT_FLOAT_EQ(l.environmentJitter, 0.5f);
                    // The dialog's table is saved, then filled again in place from the same jitter
                    // and step. Equal tables mean that the dialog used those inputs and that the
                    // generator starts over on each fill.
                    std::vector<float> table(std::begin(l.environmentJitterTable), std::end(l.environmentJitterTable));
                    vaporel::FillJitterTable(l.environmentJitterTable, 0.5f, l.environmentSampleStep);
                    EXPECT_EQ(table, std::vector<float>(std::begin(l.environmentJitterTable),
                                                        std::end(l.environmentJitterTable)));

                    // Section switches: on moves the section, off leaves it; the alpha section is ZORPA's.
                    SetGadgetLong(window, 41240, 1);
                    EXPECT_EQ(l.alphaOn, 1);
                    EXPECT_EQ(l.alphaActive, 1);
                    EXPECT_EQ(s.uiSection1, 41241);
                    EXPECT_EQ(GadgetOf(window, 41003).longValue, 41242);
                    // Switching a section off disables its gadgets but does not move the page;
                    // only switching on does that.
                    SetGadgetLong(window, 41084, 0);
                    EXPECT_EQ(s.uiSection1, 41241);
                    EXPECT_FALSE(Enabled(window, 41086));
                    SetGadgetLong(window, 41084, 1);
                    EXPECT_EQ(s.uiSection1, 41085);
                    TypeIntoGadget(window, 41201, "-3");
                    EXPECT_EQ(l.bumpExtra, -3.0f);
                    TypeIntoGadget(window, 41243, "25");
                    EXPECT_FLOAT_EQ(l.alphaAmount, 0.25f);
                    GadgetOf(window, 41149).realValue = 7.0f;
                    // The press has to be ignored: the 7 in the gadget must not reach the record.
                    PressGadget(window, 41149);
                    EXPECT_EQ(l.reflectionBlurAmount, other.reflectionBlurAmount) << "41149 has no edit";

                    // A reference to the live layer, in contrast to the snapshot taken when the
                    // dialog opened.
                    const ZorpaLayer& untouched = Other(s);
                    EXPECT_EQ(untouched.diffuseAmount, other.diffuseAmount);
                    EXPECT_EQ(untouched.bumpScale, other.bumpScale);
                    EXPECT_EQ(untouched.alphaOn, other.alphaOn);
                    EXPECT_EQ(untouched.bumpExtra, other.bumpExtra);
                });
    }
}

TEST_F(ZorpaDialogTest, AFullEditOfBothLayersWithCopiesEndsInOk) {
    ShaderInstanceData& block = NewInstance();
    int rendersBefore = 0;
    const int32_t ok = Edit(block, [this, &rendersBefore](DialogObject& window, ZorpaSettings& s) {
        // Clears whatever is still pending from opening, so that the renders counted later come
        // from the edits.
        AdvanceClock(2000);
        SetGadgetLong(window, 41151, 1);  // layer 1: the environment on
        rendersBefore = renders_;
        SetGadgetColour(window, 41158, {0.25f, 0.5f, 1.0f}, 0.8f);
        // The first layer is being edited, so the second is copied onto it. That switches the
        // environment off again, which is why the switch and the colour are set a second time.
        EXPECT_EQ(Key(window, 'D', 2), 1) << "layer 2 onto layer 1";
        EXPECT_EQ(s.layer1.environmentOn, 0);
        SetGadgetLong(window, 41151, 1);
        SetGadgetColour(window, 41158, {0.25f, 0.5f, 1.0f}, 0.8f);
        // Changes to the second layer; the gadgets below now write there.
        SetGadgetLong(window, 41009, 1);
        TypeIntoGadget(window, 41100, "300");  // layer 2: the first lobe's intensity
        SetGadgetLong(window, 41240, 1);
        ElementObject* tag = ActiveTextureTag({{1002, 2.0f}, {1003, 4.0f}}, true, true);
        tag->scale = {50.0f, 100.0f, 100.0f};
        PressGadget(window, 41069);
        TypeIntoGadget(window, 41017, "30");
        // The clock has stood still during all the edits, so they share one restart, and 1001 ms
        // is just past the wait of 1000 ms.
        AdvanceClock(1001);
        PressGadget(window, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(renders_, rendersBefore + 1) << "the timer restarted the preview once, 1000 ms after";
    const ZorpaSettings& s = SettingsOf(block);
    EXPECT_EQ(s.layer1.environmentOn, 1);
    EXPECT_EQ(s.layer1.diffuseColour.x, 0.99f) << "layer 2's colour copied onto layer 1";
    // The blue part of 1.0 times the brightness of 0.8 times the weight of 0.75 gives 0.6.
    EXPECT_FLOAT_EQ(s.layer1.environmentFacingWeighted.z, 0.8f * 0.75f);
    EXPECT_EQ(s.layer2.specular1FacingIntensity, 3.0f);
    // The copy was made before 300 % was typed into the second layer, so the first has the earlier
    // value.
    EXPECT_EQ(s.layer1.specular1FacingIntensity, 0.0f) << "layer 2's, copied";
    EXPECT_EQ(s.layer2.alphaOn, 1);
    EXPECT_EQ(s.layer1.alphaOn, 0);
    EXPECT_EQ(s.editedLayer, 1);
    EXPECT_EQ(s.quorinWrapMode, 3);
    EXPECT_EQ(s.quorinInvTilesV, 0.25f);
    EXPECT_FLOAT_EQ(s.quorinScale.x, 0.5f);
    EXPECT_FLOAT_EQ(s.quorinPlacement.xAxis.x, 2.0f);
    EXPECT_EQ(s.hostReal1113, 0.3f);
    // The working copy had this flag set while the dialog was open; OK must not carry it over.
    EXPECT_EQ(s.previewActive, 0);
    EXPECT_EQ(s.editedObject, nullptr) << "the material's own record is not a working copy";
    EXPECT_NE(s.quorinChannel, nullptr);
    // One OK hands over exactly one container, and the next lines need it to exist.
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    std::vector<int32_t> order;
    for (const auto& [id, value] : material_->appliedSettings[0]->values) order.push_back(id);
    // Ten host values are expected in this order; 1103 to 1107 are not among them.
    EXPECT_EQ(order, (std::vector<int32_t>{1100, 1101, 1102, 1108, 1109, 1110, 1111, 1112, 1113, 1114}));
}

}  // namespace
