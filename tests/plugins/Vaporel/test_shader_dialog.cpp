/*
 * Drives the shared shader dialog through a simulated host: a driver function runs while the modal
 * dialog is open, types into gadgets, presses buttons and advances a clock by hand. Edits land in
 * a working copy that the preview thread renders; the instance's own record changes only when
 * button 1 (OK) closes the dialog. Checks on the working copy therefore sit inside the driver, and
 * checks on the instance, the material and the saved window position follow the edit's return.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <fstream>
#include <iterator>

#include "frame_fixture.h"
#include "halvex/v7/messages.h"
#include "host_v7_document.h"

namespace {

using namespace halvex::v7;
using testing_support::FixtureDialog;
using testing_support::kFixtureKind;
using vaporel::tovra::TovraSettings;

// Works only for windows opened by a FixtureDialog: the pointer is first taken as the GuiDialog
// base and then cast down, and static_cast verifies nothing at run time.
FixtureDialog& DialogOf(DialogObject& window) {
    return static_cast<FixtureDialog&>(*static_cast<hvx7::GuiDialog*>(window.object));
}

class ShaderDialogFrameTest : public testing_support::ShaderEditTest {
protected:
    int32_t Edit(ShaderInstanceData& block) {
        return vaporel::EditShaderSettings<FixtureDialog>(&block, document_, kFixtureKind,
                                                          &vaporel::tovra::ConstructTovraSettings);
    }
    // The open dialog on the working copy of a default record, driven by `drive`; the edit's answer.
    int32_t EditWith(ShaderInstanceData& block, std::function<void(DialogObject&, FixtureDialog&)> drive) {
        // The driver keeps a reference to the parameter `drive`, so it is valid only until
        // EditWith returns. A test that calls Edit directly and expects the dialog to open
        // installs a driver of its own.
        edition().modalDriver = [&drive](DialogObject& window) { drive(window, DialogOf(window)); };
        return Edit(block);
    }
};

TEST_F(ShaderDialogFrameTest, NumberGadgetChecks) {
    ShaderInstanceData& block = NewInstance();
    EditWith(block, [](DialogObject&, FixtureDialog& dialog) {
        struct Case {
            const char* text;
            bool negativeAllowed;
            bool passes;
        };
        // The check is about the form of the text. One percent sign may follow the number, with a
        // space before it, and a space may follow the minus; a comma, an exponent, a second
        // percent sign or spaces after the percent sign fail. Empty text passes. The three numbers
        // passed are the same for all cases, so whether "-3" passes depends on the flag alone.
        for (const Case& c : {Case{"12.5 %", false, true}, Case{"-3", true, true}, Case{"-3", false, false},
                              Case{"1,5", false, false}, Case{"1e3", false, false}, Case{"5%%", false, false},
                              Case{"", false, true}, Case{"- 4%", true, true}, Case{"4 %  ", false, false}}) {
            dialog.PutString(900, hvx7::String(c.text), false);
            EXPECT_EQ(dialog.CheckNumberGadget(900, 0.0f, 100.0f, 1.0f, c.negativeAllowed), c.passes) << c.text;
        }
    });
}

// The clock is absolute and starts at 0. An edit sets `changed`, and a timer tick clears it and
// restarts the preview once more than 500 ms have passed since `changeTime`, the moment of the
// last restart.
TEST_F(ShaderDialogFrameTest, EditsRestartThePreviewAtMostEveryDelay) {
    ShaderInstanceData& block = NewInstance();
    EditWith(block, [](DialogObject& window, FixtureDialog& dialog) {
        const TovraSettings& working = *static_cast<const TovraSettings*>(dialog.Record().record);
        AdvanceClock(1000);
        EXPECT_EQ(working.changed, 0);
        EXPECT_EQ(dialog.fills, 1);

        TypeIntoGadget(window, FixtureDialog::kSizeGadget, "20");
        // Typed percentages are stored as fractions, so 20 becomes 0.2.
        EXPECT_EQ(working.specular1Size, 0.2f);
        EXPECT_EQ(working.changed, 1);
        EXPECT_EQ(dialog.refreshes, 1);
        AdvanceClock(25);
        EXPECT_EQ(working.changed, 0) << "the last restart is long ago: the next tick restarts";
        EXPECT_EQ(working.changeTime, 1025);

        AdvanceClock(75);
        TypeIntoGadget(window, FixtureDialog::kSizeGadget, "30");
        // The edit came at 1100, but the delay counts from the restart at 1025: the tick at 1525
        // is exactly 500 ms later and waits, the one at 1550 is 525 ms later and restarts.
        AdvanceClock(1525 - 1100);
        EXPECT_EQ(working.changed, 1) << "500 ms after the restart is not yet more than 500";
        AdvanceClock(25);
        EXPECT_EQ(working.changed, 0);
        EXPECT_EQ(working.changeTime, 1550);

        TypeIntoGadget(window, FixtureDialog::kSizeGadget, "30 %");
        EXPECT_EQ(working.changed, 0) << "an equal value changes nothing";
        // Two refreshes, for 20 and for 30; typing the equal value "30 %" adds none.
        EXPECT_EQ(dialog.refreshes, 2);

        TypeIntoGadget(window, FixtureDialog::kSizeGadget, "3o");
        EXPECT_EQ(working.changed, 0) << "a rejected text stores nothing";
        EXPECT_EQ(ToUtf8(GadgetOf(window, FixtureDialog::kSizeGadget).text), "30 %") << "the stored value again";
        PressGadget(window, 2);
    });
}

TEST_F(ShaderDialogFrameTest, PreviewSwitchesAndChannelGadgetsMarkTheRecord) {
    ShaderInstanceData& block = NewInstance();
    EditWith(block, [this](DialogObject& window, FixtureDialog& dialog) {
        const TovraSettings& working = *static_cast<const TovraSettings*>(dialog.Record().record);
        for (const int32_t channelGadget : {44130, 44131, 44132, 44135, 44136}) {
            // A full second exceeds the restart delay, so the mark left by the previous press is
            // cleared and each gadget is seen to set it by itself.
            AdvanceClock(1000);
            ASSERT_EQ(working.changed, 0);
            PressGadget(window, channelGadget);
            EXPECT_EQ(working.changed, 1) << channelGadget;
        }
        AdvanceClock(1000);
        PressGadget(window, 44137);
        EXPECT_EQ(working.changed, 0) << "the channel's own area is no edit";

        SetGadgetLong(window, 44005, 1);
        EXPECT_EQ(working.previewQuality, 1);
        SetGadgetLong(window, 44006, 4);
        EXPECT_EQ(working.previewShape, 4);
        // Asked before shape 7 is chosen, so it covers only shapes whose scene can be loaded.
        EXPECT_TRUE(edition().DocumentErrors().empty());
        SetGadgetLong(window, 44006, 7);
        EXPECT_EQ(working.previewShape, 7) << "a shape without scene leaves the preview empty";
        const int before = renders_;
        AdvanceClock(1000);
        // The count is compared after StopRender, so a render begun by the timer during that
        // second would not be missed.
        dialog.Preview().StopRender();
        EXPECT_EQ(renders_, before) << "nothing renders without a scene";
        PressGadget(window, 2);
    });
}

TEST_F(ShaderDialogFrameTest, OkCopiesBackAndHandsTheMaterialValuesCancelLeavesTheInstance) {
    ShaderInstanceData& block = NewInstance();
    TovraSettings& stored = SettingsOf(block);
    stored.materialParam1111 = 42;
    const int32_t okAnswer = EditWith(block, [&stored](DialogObject& window, FixtureDialog& dialog) {
        const TovraSettings& working = *static_cast<const TovraSettings*>(dialog.Record().record);
        EXPECT_EQ(working.previewActive, 1);
        EXPECT_EQ(working.sourceRecord, &stored);
        // Sharing the channel would let edits made in the dialog reach the instance before OK, and
        // closing the dialog would release a channel the instance still uses.
        EXPECT_NE(working.environmentChannel, stored.environmentChannel) << "the working copy has its own channel";
        EXPECT_EQ(dialog.Handle()->layoutId, 44000);
        TypeIntoGadget(window, FixtureDialog::kSizeGadget, "2.5");
        EXPECT_EQ(stored.specular1Size, 0.005f) << "the instance waits for OK";
        PressGadget(window, 1);
    });
    EXPECT_EQ(okAnswer, 1);
    EXPECT_EQ(stored.specular1Size, 0.025f);
    // The working copy had this flag at 1, so a plain copy of the whole record on OK would leave
    // the instance marked as being previewed.
    EXPECT_EQ(stored.previewActive, 0);
    ASSERT_EQ(material_->appliedSettings.size(), 1u);
    std::vector<int32_t> ids;
    for (const auto& [id, value] : material_->appliedSettings[0]->values) ids.push_back(id);
    // The exact list also proves that nothing is handed over for the ids 1103 to 1107.
    EXPECT_EQ(ids, (std::vector<int32_t>{1100, 1101, 1102, 1108, 1109, 1110, 1111, 1112, 1113, 1114}));
    EXPECT_EQ(std::get<int32_t>(*material_->appliedSettings[0]->Find(1111)), 42);
    // Id 1100 must arrive as a BoolValue; holding the same number as an integer would be another
    // type in the variant.
    EXPECT_TRUE(std::holds_alternative<BoolValue>(*material_->appliedSettings[0]->Find(1100)));
    EXPECT_EQ(PreferencesBytes(), "100\r100\r") << "opened at the host's default place, 100, 100";

    ShaderInstanceData& unchanged = NewInstance();
    // Taken after the OK, so the comparison following the cancelled edit includes the size 0.025
    // stored above.
    ASSERT_EQ(vaporel::tovra::CopySettings(&block, &unchanged), 1);
    const int32_t cancelAnswer = EditWith(block, [](DialogObject& window, FixtureDialog&) {
        EXPECT_EQ(window.left, 100) << "the saved position";
        EXPECT_EQ(window.top, 100);
        // Only the left edge is moved, which is why the file later reads 300 and then still 100,
        // each number ended by a carriage return.
        window.left = 300;
        TypeIntoGadget(window, FixtureDialog::kSizeGadget, "7");
        PressGadget(window, 2);
    });
    EXPECT_EQ(cancelAnswer, 0);
    EXPECT_EQ(vaporel::tovra::CompareSettings(&block, &unchanged), 1);
    EXPECT_EQ(material_->appliedSettings.size(), 1u) << "nothing more handed to the material";
    EXPECT_EQ(PreferencesBytes(), "300\r100\r") << "the position is saved all the same";
}

// The saved position is where the window's frame opens again: a dialog left in place stays there.
TEST_F(ShaderDialogFrameTest, ReopeningKeepsTheDialogWhereItWasClosed) {
    std::ofstream(Preferences(), std::ios::binary) << "250\r80\r";
    ShaderInstanceData& block = NewInstance();
    // Several edits in a row, closed by OK and by Cancel, because an offset between the position
    // read and the position saved would add up with each opening.
    for (const int32_t button : {1, 2, 1}) {
        EditWith(block, [button](DialogObject& window, FixtureDialog&) {
            EXPECT_EQ(window.left, 250);
            EXPECT_EQ(window.top, 80);
            PressGadget(window, button);
        });
        EXPECT_EQ(PreferencesBytes(), "250\r80\r") << "after button " << button;
    }
}

TEST_F(ShaderDialogFrameTest, EditsThatCannotStart) {
    ShaderInstanceData empty{};
    EXPECT_EQ(Edit(empty), 0) << "no record";

    ShaderInstanceData& block = NewInstance();
    std::filesystem::remove(Resources() / "Preview_Plane_B.hvx");
    EXPECT_EQ(Edit(block), 0) << "no preview scene";
    // Shape 0 does not need the scene file just removed, so the edits below get as far as their
    // allocations.
    SettingsOf(block).previewShape = 0;

    // Fail each allocation in turn: the working record's, later the channel's clone, give -100.
    bool recordFailed = false, copyFailed = false;
    // When the failed allocation does not prevent the dialog from opening, this driver cancels at
    // once and the loop moves on to the next one.
    edition().modalDriver = [](DialogObject& window) { PressGadget(window, 2); };
    for (uint64_t n = 1; n < 400 && !copyFailed; ++n) {
        edition().Messages().clear();
        const int32_t releasedBefore = edition().sceneReleasedCalls;
        host().FailNthAllocation(n);
        const int32_t answer = Edit(block);
        // Disarmed before the checks, so that their own allocations cannot be the one that fails.
        host().FailNthAllocation(0);
        if (answer != -100) continue;
        // The preview scene is already loaded when either failure occurs, so it must be released
        // exactly once on both ways out.
        EXPECT_EQ(edition().sceneReleasedCalls, releasedBefore + 1);
        // The message tells the two failures apart: the working record's gives -100 silently, the
        // channel clone's also reports that the channel is missing.
        if (edition().Messages().empty()) {
            recordFailed = true;
        } else {
            EXPECT_EQ(ToUtf8(edition().Messages()[0].text), "No Environment Base Channel");
            // Becomes true only if the record's failure was seen earlier, so the single check
            // after the loop proves both cases.
            copyFailed = recordFailed;
        }
    }
    EXPECT_TRUE(copyFailed);
}

// The preview's thread is ended before the working copy goes, also while it renders.
TEST_F(ShaderDialogFrameTest, ClosingWhileThePreviewRenders) {
    // Atomic because the render thread sets it while the driver polls it.
    std::atomic<bool> rendering{false};
    // A render that ends only when asked to: closing the dialog must raise the stop request,
    // otherwise the edit would hang here.
    edition().documentRenderer = [&rendering](ElementObject&, BitmapObject&, const ContainerObject*,
                                              const std::function<bool()>& shouldStop) {
        rendering = true;
        while (!shouldStop()) std::this_thread::yield();
        return 1;
    };
    ShaderInstanceData& block = NewInstance();
    EXPECT_EQ(EditWith(block, [&rendering](DialogObject& window, FixtureDialog&) {
                  while (!rendering) std::this_thread::yield();
                  PressGadget(window, 1);
              }),
              1);
    // Cleared so that the second driver waits for its own render and not for the flag left by the
    // first.
    rendering = false;
    EXPECT_EQ(EditWith(block, [&rendering](DialogObject&, FixtureDialog&) {
                  while (!rendering) std::this_thread::yield();
              }),
              0) << "the host closed the window: no OK";
}

TEST_F(ShaderDialogFrameTest, ThePreviewShowsTheWorkingRecord) {
    edition().documentRenderer = nullptr;  // the stand-in renderer draws
    ShaderInstanceData& block = NewInstance();
    EditWith(block, [](DialogObject& window, FixtureDialog& dialog) {
        UserAreaObject& area = *UserAreaOf(window, 44004);
        // Waits up to 2000 * 5 ms, ten seconds, for the render thread to finish the picture.
        for (int i = 0; i < 2000 && area.redrawRequests == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Ends the thread before the counter and the canvas are read, so neither can change during
        // the checks.
        dialog.Preview().StopRender();
        ASSERT_EQ(area.redrawRequests, 1) << "the finished render asks for a redraw";
        PaintUserArea(area);
        const halvex::Image& shown = area.canvas;
        ASSERT_EQ(shown.width, 90);
        int32_t background = 0;
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < 90; ++x) background += shown.Pixel(x, y)[0] == 153 && shown.Pixel(x, y)[1] == 153;
        EXPECT_LT(background, 90 * 90 / 10) << "the preview scene fills the picture";
        // A pure red frame would have 0 in the green channel of the corner pixel.
        EXPECT_NE(shown.Pixel(0, 0)[1], 0) << "no red frame once rendered";
        PressGadget(window, 2);
    });
}

}  // namespace
