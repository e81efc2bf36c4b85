/*
 * Drives dialog wrappers from the host's side by sending messages, pressing gadgets, typing text
 * and advancing the clock, then checks which operations ran and what came back. Recording dialogs
 * supply the log of calls, and the host's dialog object, reached through Handle, shows what the
 * wrapper passed on. For modal dialogs a driver function acts as the person while OpenModal is
 * running. Window state such as the built flag, the modal result and gadget values carries over
 * between messages, so the order of steps within a test matters.
 */
#include <cmath>

#include "_api_v7/hvx_dialog.h"
#include "dialog_recorder.h"
#include "halvex/v7/messages.h"
#include "host_v7_dialog.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::BaseContainer;
using hvx7::String;
using testing_support::Calls;
using testing_support::Host7Test;
using Dialog = testing_support::RecordingDialog<hvx7::GuiDialog>;
using ModalDialog = testing_support::RecordingDialog<hvx7::GuiModalDialog>;

class DialogTest : public Host7Test {
protected:
    // `fill` writes the fields of the message before it goes out and can be left out when the
    // message needs none.
    static int32_t Send(hvx7::GuiDialog& dialog, int32_t id, std::function<void(ContainerObject&)> fill = {}) {
        return SendMessage(*dialog.Handle(), nullptr, id, fill);
    }
};

TEST_F(DialogTest, MessagesReachTheOperationsTheirIdsName) {
    Dialog dialog;
    struct Case {
        int32_t id;
        int32_t value;  // "MciI" or "meid"
        int32_t answer;
        Calls calls;
    };
    // The rows share one dialog and depend on their order: the second build is answered without a
    // call because the first one set the built flag, and the destroy row clears that flag for the
    // third.
    const Case cases[] = {
        {message::kTimer, 0, 1, {"timer"}},
        {message::kCoreMessage, 5, 1, {"core 5"}},
        {message::kSync, 6, 1, {"core 6"}},
        {message::kCommand, 7, 1, {"command 7"}},
        {message::kBuild, 0, 1, {"build"}},
        {message::kBuild, 0, 1, {}},  // built once
        {message::kFill, 0, 1, {"fill"}},
        {message::kCloseQuery, 0, 1, {"query close"}},
        {message::kDestroy, 0, 0, {}},
        {message::kBuild, 0, 1, {"build"}},  // built again after the window was destroyed
        {message::kDraw, 0, 0, {}},
        {FourCc("what"), 0, 0, {}},
    };
    for (const Case& c : cases) {
        dialog.calls.clear();
        // The same value goes into both id fields, so one number per row serves core messages and
        // commands alike.
        const int32_t answer = Send(dialog, c.id, [&c](ContainerObject& message) {
            message.Store(field::kCoreMessageId, c.value);
            message.Store(field::kCommandId, c.value);
        });
        EXPECT_EQ(answer, c.answer) << c.id;
        EXPECT_EQ(dialog.calls, c.calls) << c.id;
    }
}

TEST_F(DialogTest, ModalOkCancelAndKeepingTheDialogOpen) {
    ModalDialog dialog;
    // Has to be set before OpenModal, which does not return until the window has been closed.
    // Pressing gadget 1 closes it with a true result.
    edition().modalDriver = [](DialogObject& window) { PressGadget(window, 1); };
    EXPECT_TRUE(dialog.OpenModal(-1, -1));
    // The exact list also shows that OK closes the window without a call to QueryClose.
    EXPECT_EQ(dialog.calls, (Calls{"build", "fill", "command 1"}));

    ModalDialog kept;
    kept.keepOpenOnOk = true;
    edition().modalDriver = [&kept](DialogObject& window) {
        // RecordingDialog answers id 1 by calling SetCloseOnCommand(false), so the window stays
        // open and no result is set yet.
        PressGadget(window, 1);
        EXPECT_TRUE(window.open) << "the handler kept the dialog open";
        EXPECT_FALSE(kept.Result());
        kept.keepOpenOnOk = false;
        // Gadget 2 cancels: the window closes and OpenModal returns false.
        PressGadget(window, 2);
        EXPECT_FALSE(window.open);
    };
    EXPECT_FALSE(kept.OpenModal(10, 20));
    EXPECT_FALSE(kept.Built()) << "the destroyed window clears the built flag";
}

TEST_F(DialogTest, CloseQueryAsksTheHostOnlyAfterOk) {
    ModalDialog dialog;
    EXPECT_EQ(Send(dialog, message::kCloseQuery), 0);
    EXPECT_EQ(Send(dialog, message::kAskClose), 0);
    dialog.CloseWithResult(1);
    EXPECT_TRUE(dialog.Result());
    EXPECT_EQ(Send(dialog, message::kAskClose), 1);
    // Three query messages went out but only one entry was logged: without an OK result the answer
    // is 0 and QueryClose does not run.
    EXPECT_EQ(dialog.calls, (Calls{"query close"}));
    // A refusal by the host keeps the OK result, so the query can be repeated. The accepted query
    // further down resets the result to false.
    edition().closeQueryAnswer = 0;
    EXPECT_EQ(Send(dialog, message::kCloseQuery), 0);
    EXPECT_TRUE(dialog.Result());
    edition().closeQueryAnswer = 1;
    EXPECT_EQ(Send(dialog, message::kCloseQuery), 1);
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(dialog.Handle()->layoutCalls.back(), layout::kCloseQuery);
}

TEST_F(DialogTest, ResultContainerGoesBackToTheHost) {
    Dialog dialog;
    dialog.resultId = 42;
    // The message itself does not matter here, as RecordingDialog puts a container with `resultId`
    // into the result of whatever message arrives.
    Send(dialog, message::kFill);
    ASSERT_EQ(dialog.Handle()->results.size(), 1u);
    EXPECT_EQ(dialog.Handle()->results[0]->id, 42);
    dialog.resultId = 0;
    Send(dialog, message::kFill);
    EXPECT_EQ(dialog.Handle()->results.size(), 1u) << "an id of 0 hands nothing back";
}

TEST_F(DialogTest, TimerTicksWithTheHostClock) {
    Dialog dialog;
    dialog.OpenWindow(1, 0, -1, -1);
    dialog.StartTimer(25);
    // Drops whatever opening the window logged, so that only timer ticks are compared.
    dialog.calls.clear();
    AdvanceClock(24);
    EXPECT_TRUE(dialog.calls.empty());
    // 24 ms was one short of the 25 ms interval. Another 76 bring the clock to 100, with ticks due
    // at 25, 50, 75 and 100.
    AdvanceClock(76);
    EXPECT_EQ(dialog.calls, (Calls(4, "timer")));
    EXPECT_EQ(edition().Milliseconds(), 100);
    dialog.CloseWindow();
    AdvanceClock(100);
    EXPECT_EQ(dialog.calls.size(), 4u) << "a closed window gets no timer";
}

TEST_F(DialogTest, GadgetValuesGoToTheHostAndComeBack) {
    Dialog dialog;
    DialogObject& window = *dialog.Handle();
    // Limits are given in degrees and stored in radians, so 360 becomes 6.2831855, while the value
    // itself is passed through unchanged.
    dialog.PutDegrees(1, 45.0f, 0.0f, 360.0f, 1.0f, false);
    EXPECT_EQ(GadgetOf(window, 1).minimum, 0.0f);
    EXPECT_EQ(GadgetOf(window, 1).maximum, 6.2831855f);
    EXPECT_EQ(GadgetOf(window, 1).realValue, 45.0f);
    // Percent follows the same rule: the limit 200 is stored as 2.0 and the step 1 as 0.01, but
    // the value 0.5 stays 0.5.
    dialog.PutPercent(2, 0.5f, 0.0f, 200.0f, 1.0f, false);
    EXPECT_EQ(GadgetOf(window, 2).maximum, 2.0f);
    EXPECT_EQ(GadgetOf(window, 2).step, 0.01f);
    float real = 0;
    EXPECT_EQ(dialog.FetchReal(2, &real), 1);
    EXPECT_EQ(real, 0.5f);

    dialog.PutLongRange(3, 12, 0, 100, 1, false);
    int32_t whole = 0;
    EXPECT_EQ(dialog.FetchLong(3, &whole), 1);
    EXPECT_EQ(whole, 12);
    // The 5 put in here reads back as 1 through FetchBool.
    dialog.PutCheck(4, 5, true);
    EXPECT_EQ(GadgetOf(window, 4).maximum, 2.0f);
    EXPECT_EQ(dialog.FetchBool(4, &whole), 1);
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(dialog.FetchLong(99, &whole), 0) << "a gadget without value";

    dialog.PutString(5, String("12.5 %"), false);
    String text;
    EXPECT_EQ(dialog.FetchString(5, text), 1);
    EXPECT_EQ(Text(text), "12.5 %");

    // Brightness travels beside the colour and is not multiplied into it: green comes back as 0.5
    // and brightness as 0.75.
    dialog.PutColor(6, {0.25f, 0.5f, 1.0f}, 0.75f, 1.0f, 0);
    hvx7::Vector colour{};
    float brightness = 0;
    EXPECT_EQ(dialog.FetchColor(6, &colour, &brightness), 1);
    EXPECT_EQ(colour.y, 0.5f);
    EXPECT_EQ(brightness, 0.75f);

    dialog.EnableGadget(6, false);
    EXPECT_FALSE(GadgetOf(window, 6).enabled);
    dialog.SetWindowTitle(String("Quillfen TOVRA"));
    EXPECT_EQ(TitleOf(window), "Quillfen TOVRA");
}

// Number gadgets show their value as text; typed text is read in the gadget's unit, and text that
// is no finite number (or no whole number of 32 bits for a whole-number gadget) leaves the value.
TEST_F(DialogTest, APersonTypesIntoNumberGadgets) {
    Dialog dialog;
    DialogObject& window = *dialog.Handle();
    dialog.PutPercent(1, 0.125f, 0.0f, 100.0f, 1.0f, false);
    dialog.PutMeters(2, 2.0f, 0.0f, 10.0f, 1.0f, false);
    dialog.PutRealRange(3, 1.5f, 0.0f, 10.0f, 0.1f, value::kFormatReal, 0.0f, 0.0f, 0, false);
    dialog.PutLongRange(4, 12, 0, 100, 1, false);
    EXPECT_EQ(ToUtf8(GadgetOf(window, 1).text), "12.5 %");
    EXPECT_EQ(ToUtf8(GadgetOf(window, 2).text), "2 m");
    EXPECT_EQ(ToUtf8(GadgetOf(window, 3).text), "1.5");
    EXPECT_EQ(ToUtf8(GadgetOf(window, 4).text), "12");

    struct Case {
        int32_t gadget;
        const char* typed;
        float value;
    };
    // Rows build on one another, because rejected text leaves the value of the row before: "x"
    // keeps the 0.25 of " 25 %". The -2 is accepted although gadget 3 has a minimum of 0, so typed
    // values are not clamped. For the whole-number gadget, 3e9 exceeds the largest 32-bit integer,
    // 2147483647, and 2.5 is not whole, so both leave 40.
    for (const Case& c : {Case{1, "50", 0.5f}, Case{1, " 25 %", 0.25f}, Case{1, "x", 0.25f}, Case{2, "3.5 m", 3.5f},
                          Case{3, "-2", -2.0f}, Case{3, "1,5", -2.0f}, Case{3, "inf", -2.0f}, Case{3, "nan", -2.0f},
                          Case{4, "40", 40.0f}, Case{4, "nan", 40.0f}, Case{4, "3e9", 40.0f}, Case{4, "2.5", 40.0f}}) {
        dialog.calls.clear();
        TypeIntoGadget(window, c.gadget, c.typed);
        float fetched = 0;
        // FetchReal also reads the whole-number gadget, which lets a single float field hold the
        // expected value of each row.
        dialog.FetchReal(c.gadget, &fetched);
        EXPECT_EQ(fetched, c.value) << c.typed;
        EXPECT_EQ(ToUtf8(GadgetOf(window, c.gadget).text), c.typed) << "the text stays as typed";
        // The command is sent even when the text was rejected, so a handler cannot take it as
        // proof of a new value.
        EXPECT_EQ(dialog.calls, (Calls{"command " + std::to_string(c.gadget)}));
    }
}

TEST_F(DialogTest, MapCoordinatesGivesTheScreenPositionOfADialogPoint) {
    Dialog dialog;
    dialog.OpenWindow(1, 0, 100, 200);
    int32_t x = 0, y = 0;
    // The dialog point (0, 0) maps to 100 + 6 across and 200 + 22 down, and the results overwrite
    // the inputs.
    EXPECT_EQ(dialog.MapCoordinates(&x, &y), 1);
    EXPECT_EQ(x, 106) << "the frame opens at the point, the dialog's client area inside its border";
    EXPECT_EQ(y, 222) << "and below its title bar";
}

TEST_F(DialogTest, LayoutResourceDefaultsToTheLibrarysResource) {
    Dialog dialog;
    EXPECT_EQ(dialog.LoadLayoutResource(44000, nullptr, 0), 0) << "the library has no resource loaded";
    // The dialog's address serves only as a resource pointer that is not null. It is no
    // ResourceObject, so nothing may read through it.
    hvx7::PluginResource local{reinterpret_cast<ResourceObject*>(&dialog), 1, 0, nullptr};
    EXPECT_EQ(dialog.LoadLayoutResource(44000, &local, 0), 1);
    EXPECT_EQ(dialog.Handle()->layoutId, 44000);
}

TEST_F(DialogTest, WrappersWithoutHostDialogCallNothing) {
    // The next allocation is the one for the host's dialog object, which leaves the wrapper with a
    // null handle.
    host().FailNthAllocation(1);
    Dialog dialog;
    ASSERT_EQ(dialog.Handle(), nullptr);
    int32_t value = 0;
    // With a null handle each of these calls has to answer 0 by itself instead of passing null on
    // to the host.
    EXPECT_EQ(dialog.OpenWindow(0, 0, -1, -1), 0);
    EXPECT_EQ(dialog.PutLongRange(1, 1, 0, 1, 1, false), 0);
    EXPECT_EQ(dialog.FetchLong(1, &value), 0);
    EXPECT_EQ(dialog.MapCoordinates(&value, &value), 0);
    EXPECT_EQ(dialog.StartTimer(25), 0);
}

}  // namespace
