/*
 * Binds recording areas to a dialog and checks what reaches them: layout and painting on opening,
 * single messages, redraws, drags and input state. Areas and dialogs append a line per operation
 * to their calls list, which the tests clear before the step they examine. The last tests cover
 * who frees the host objects: the dialog for an adopted area, the caller for a borrowed one.
 */
#include <thread>

#include "_api_v7/hvx_dialog.h"
#include "dialog_recorder.h"
#include "halvex/v7/messages.h"
#include "host_v7_dialog.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::BaseContainer;
using testing_support::Calls;
using testing_support::Host7Test;
using testing_support::RecordingArea;
using Dialog = testing_support::RecordingDialog<hvx7::GuiDialog>;

class UserAreaTest : public Host7Test {};

TEST_F(UserAreaTest, OpeningLaysOutAndPaintsTheArea) {
    Dialog dialog;
    RecordingArea area;
    area.minimumWidth = 90;
    area.minimumHeight = 60;
    ASSERT_TRUE(dialog.BindUserArea(area, 44004));
    EXPECT_EQ(area.Owner(), &dialog);
    dialog.OpenWindow(1, 0, -1, -1);
    // The order matters: the area reports its minimum size before it is resized, and the 90x60 it
    // asked for is the size it gets and paints.
    EXPECT_EQ(area.calls, (Calls{"setup", "fill", "minimum size", "resize 90x60", "paint 0,0,90,60"}));
    EXPECT_EQ(area.Width(), 90);
    EXPECT_EQ(area.GadgetId(), 44004);
    // Pixel (89, 59) is the last one of a 90x60 area, so the fill must have reached the far
    // corner.
    const uint8_t* pixel = area.Handle()->canvas.Pixel(89, 59);
    EXPECT_EQ(pixel[0], edition().background[0]) << "the base paint fills with the background colour";
}

TEST_F(UserAreaTest, MessagesReachTheAreasOperations) {
    Dialog dialog;
    RecordingArea area;
    dialog.BindUserArea(area, 7);
    UserAreaObject& host = *area.Handle();
    struct Case {
        int32_t id;
        int32_t answer;
        Calls calls;
    };
    // The last three messages have no operation in the area, so they answer 0 and record nothing.
    // The resize reports 0x0 because the dialog was never opened and no layout took place.
    const Case cases[] = {
        {message::kTimer, 1, {"timer"}},
        {message::kCoreMessage, 1, {"core 3"}},
        {message::kBuild, 1, {"setup"}},
        {message::kFill, 1, {"fill"}},
        {message::kMinimumSize, 1, {"minimum size"}},
        {message::kInput, 1, {"input"}},
        {message::kResize, 1, {"resize 0x0"}},
        {message::kSync, 0, {}},
        {message::kCommand, 0, {}},
        {message::kCloseQuery, 0, {}},
    };
    for (const Case& c : cases) {
        area.calls.clear();
        // The callback stores 3 in the message before it is sent. Only the core message case shows
        // it, as "core 3".
        EXPECT_EQ(SendMessage(*dialog.Handle(), &host, c.id,
                              [](ContainerObject& message) { message.Store(field::kCoreMessageId, 3); }),
                  c.answer)
            << c.id;
        EXPECT_EQ(area.calls, c.calls) << c.id;
    }
}

TEST_F(UserAreaTest, AreaWithoutObjectAnswersZeroAndHandsNothingBack) {
    Dialog dialog;
    // Binding with a null object still yields a host area. No wrapper holds it, so the test frees
    // it by hand at the end.
    UserAreaObject* stray = hvx7::HostSlot<dialog::BindUserArea>()(dialog.Handle(), 9, nullptr);
    dialog.resultId = 5;
    EXPECT_EQ(SendMessage(*dialog.Handle(), stray, message::kDraw), 0);
    EXPECT_TRUE(dialog.Handle()->results.empty());
    hvx7::HostSlot<userarea::Free>()(stray);
}

TEST_F(UserAreaTest, RedrawRequestsAndDragsGoThroughTheDialog) {
    Dialog dialog;
    RecordingArea area;
    dialog.BindUserArea(area, 11);
    dialog.OpenWindow(1, 0, -1, -1);
    area.calls.clear();
    area.Redraw(false);
    EXPECT_EQ(area.calls, (Calls{"paint 0,0,0,0"}));
    // Asked for from another thread, the redraw is only counted as a request. The join comes
    // first, so the count is final when it is read.
    std::thread([&area] { area.Redraw(true); }).join();
    EXPECT_EQ(area.Handle()->redrawRequests.load(), 1);

    // The container's own id says which message the drag carries, and the dialog receives it as an
    // ordinary command for gadget 11.
    BaseContainer action(message::kCommand);
    action.WriteLong(field::kCommandId, 11);
    dialog.calls.clear();
    EXPECT_EQ(area.MouseDrag(action), 1);
    EXPECT_EQ(dialog.calls, (Calls{"command 11"}));
}

TEST_F(UserAreaTest, InputStateAndWindowOffset) {
    Dialog dialog;
    RecordingArea area;
    dialog.BindUserArea(area, 12);
    // The offset is subtracted in place: 15 - 10 gives 5 and 30 - 20 gives 10.
    area.Handle()->left = 10;
    area.Handle()->top = 20;
    int32_t x = 15, y = 30;
    area.WindowOffset(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 10);
    // Only one mouse state is queued. The first read takes it, and the second finds none and
    // reports 0. That last lookup passes 1 as its default, so the 0 must really have been stored.
    edition().mouseStates = {{40, 50, 1, 4}};
    BaseContainer state;
    EXPECT_EQ(area.ReadInputState(input::kMouse, 1, state), 1);
    EXPECT_EQ(state.ReadLong(field::kInputValue, 0), 1);
    EXPECT_EQ(state.ReadLong(field::kInputQualifier, 0), 4);
    EXPECT_EQ(area.ReadInputState(input::kMouse, 1, state), 1);
    EXPECT_EQ(state.ReadLong(field::kInputValue, 1), 0) << "the button was released";
}

TEST_F(UserAreaTest, DialogDeletesTheAreasItOwns) {
    auto* dialog = new Dialog;
    auto* owned = new RecordingArea;
    ASSERT_TRUE(dialog->BindUserArea(*owned, 3));
    // From here the dialog deletes the area, so the test must not. The live objects are counted
    // after binding, when both host objects exist.
    dialog->AdoptUserArea(owned);
    const int64_t objects = host().LiveObjects();
    delete dialog;
    EXPECT_EQ(host().LiveObjects(), objects - 2) << "the host dialog and the host area";
}

TEST_F(UserAreaTest, BorrowedAreaIsLeftToItsOwner) {
    Dialog dialog;
    UserAreaObject* host;
    {
        RecordingArea area;
        dialog.BindUserArea(area, 4);
        // The handle is saved because the wrapper dies at the end of this block. Being borrowed,
        // the host area outlives it and has to be freed below.
        host = area.Handle();
        area.SetBorrowed(true);
    }
    EXPECT_TRUE(edition().IsLive(host, ObjectKind::kUserArea));
    hvx7::HostSlot<userarea::Free>()(host);
}

}  // namespace
