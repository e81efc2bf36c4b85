/*
 * Checks how a user area and its host work together: messages sent to the area must come out as
 * calls of its operations, and sizes, pixels and mouse states must pass between the two. The
 * fixture binds a recording area to a recording dialog, and the tests send messages through the
 * host and compare the list of recorded calls with the expected one. Painting is checked on the
 * canvas the host keeps for the area. The last tests make areas of their own, since they are about
 * which side lives longer and what an area does with no host behind it.
 */
#include <cstdint>

#include "gui_recorder.h"
#include "halvex/messages.h"
#include "host_dialog.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using namespace halvex;
using hvx::BaseContainer;
using testing_support::Calls;
using testing_support::DialogTest;
using testing_support::RecordingArea;
using testing_support::RecordingDialog;

// Owns the dialog and the area. Both are made after the base setup and deleted before the base
// teardown, the area before the dialog it is bound to.
class UserAreaTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        dialog_ = new RecordingDialog;
        area_ = new RecordingArea;
        ASSERT_TRUE(dialog_->BindUserArea(*area_, {10033}, 4));
    }
    void TearDown() override {
        delete area_;
        delete dialog_;
        DialogTest::TearDown();
    }

    // Sends a message the way the host does, from the dialog's host side to the area's, and
    // returns what the area answers. Without fields the message is empty.
    int32_t Send(int32_t kind, gui::Fields fields = {}) {
        return gui::Send(dialog_->Host(), &area_->Host(), kind, fields);
    }

    RecordingDialog* dialog_ = nullptr;
    RecordingArea* area_ = nullptr;
};

TEST_F(UserAreaTest, EveryMessageReachesItsOperationWithTheBaseAnswer) {
    // The resize message carries no size of its own, so the 20x10 expected below comes from here.
    // The call recorded by this line is cleared before the first case runs.
    gui::ResizeUserArea(area_->Host(), 20, 10);
    // Some rows are less obvious: input is recorded but still answered with 0, a sync arrives as
    // core message 0, and the last three reach no operation. For a draw, the rectangle is in
    // fields 2 to 5.
    const struct {
        int32_t kind;
        gui::Fields fields;
        Calls calls;
        int32_t answer;
    } cases[] = {
        {message::kTimer, {}, {"timer"}, 1},
        {message::kMinimumSize, {}, {"minimum size"}, 1},
        {message::kDraw, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}, {"paint 2,3,4,5"}, 1},
        {message::kBuild, {}, {"setup"}, 1},
        {message::kFill, {}, {"fill"}, 1},
        {message::kInput, {}, {"input"}, 0},
        {message::kResize, {}, {"resize 20x10"}, 1},
        {message::kCoreMessage, {{field::kCoreMessageId, 604}}, {"core 604"}, 1},
        {message::kSync, {}, {"core 0"}, 1},
        {message::kCommand, {}, {}, 0},
        {message::kCloseQuery, {}, {}, 0},
        {message::kInta, {}, {}, 0},
    };
    for (const auto& c : cases) {
        area_->calls.clear();
        EXPECT_EQ(Send(c.kind, c.fields), c.answer) << c.kind;
        EXPECT_EQ(area_->calls, c.calls) << c.kind;
    }
    EXPECT_TRUE(dialog_->calls.empty()) << "the area's messages are not the dialog's";
    EXPECT_EQ(General112Calls(), 0);
}

TEST_F(UserAreaTest, MinimumSizeReachesTheHostOnlyWhenAskedFor) {
    // The area has no minimum size yet. It is asked, but the host's value stays at 0 until the
    // area has one to give.
    Send(message::kMinimumSize);
    EXPECT_EQ(area_->Host().minimumWidth, 0);
    area_->minimumWidth = 256;
    area_->minimumHeight = 192;
    EXPECT_EQ(Send(message::kMinimumSize), 1);
    EXPECT_EQ(area_->Host().minimumWidth, 256);
    EXPECT_EQ(area_->Host().minimumHeight, 192);
}

TEST_F(UserAreaTest, OpeningPaintsTheAreaIntoItsCanvas) {
    area_->minimumWidth = 64;
    area_->minimumHeight = 48;
    dialog_->OpenWindow(1, 1000123, -1, -1, -1, -1, 0);
    // The order matters: the size is asked for before the resize that uses it, and the paint comes
    // last, over the full 64x48.
    EXPECT_EQ(area_->calls, (Calls{"setup", "fill", "minimum size", "resize 64x48", "paint 0,0,64,48"}));
    EXPECT_EQ(area_->Width(), 64);
    EXPECT_EQ(area_->Height(), 48);
    const Image& canvas = area_->Host().canvas;
    // Checks the first pixel, the last one at (63, 47) and one inside, so a paint that stops short
    // of an edge is noticed.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 47}, {30, 20}}) {
        EXPECT_EQ(canvas.Pixel(x, y)[0], gui::TheInterface().background[0]) << "the base paint fills the background";
    }
    dialog_->CloseWindow();
}

// An area that paints a black square on the background.
class SquareArea : public RecordingArea {
public:
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        // The base paint fills the background, so it has to come first or it would cover the
        // square.
        RecordingArea::Paint(x1, y1, x2, y2);
        SetPenColorId(1);
        // Both corners belong to the rectangle: pixel (5, 5) is black and (6, 6) is background
        // again.
        FillRect(2, 2, 5, 5);
    }
};

TEST_F(UserAreaTest, RedrawPaintsWhatTheAreaDraws) {
    SquareArea square;
    ASSERT_TRUE(dialog_->BindUserArea(square, {10040}, 0));
    gui::ResizeUserArea(square.Host(), 8, 8);
    gui::PaintUserArea(square.Host());
    const Image& canvas = square.Host().canvas;
    EXPECT_EQ(canvas.Pixel(2, 2)[1], 0);
    EXPECT_EQ(canvas.Pixel(5, 5)[1], 0);
    EXPECT_EQ(canvas.Pixel(6, 6)[1], gui::TheInterface().background[1]);
    EXPECT_EQ(canvas.Pixel(1, 1)[1], gui::TheInterface().background[1]);
}

TEST_F(UserAreaTest, MouseStateAndWindowOffset) {
    area_->Host().left = 10;
    area_->Host().top = 20;
    int32_t x = 15, y = 30;
    // Window coordinates are turned into the area's own by taking away its corner: 15 - 10 = 5 and
    // 30 - 20 = 10.
    EXPECT_EQ(area_->WindowOffset(&x, &y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 10);

    // Only one mouse state is waiting. The first read uses it up, so the second finds the button
    // released.
    gui::TheInterface().mouseStates = {{40, 50, 1, 4}};
    BaseContainer state;
    EXPECT_EQ(area_->ReadInputState(input::kMouse, 1, state), 1);
    EXPECT_EQ(state.ReadLong(field::kInputX, 0), 40);
    EXPECT_EQ(state.ReadLong(field::kInputValue, 0), 1);
    EXPECT_EQ(area_->ReadInputState(input::kMouse, 1, state), 1);
    // The default passed here is 1, so the 0 must really have been written into the container.
    EXPECT_EQ(state.ReadLong(field::kInputValue, 1), 0) << "the button was released";
    EXPECT_EQ(area_->ReadInputState(input::kKeyboard, 1, state), 0);
}

TEST_F(UserAreaTest, AreaOfAFreedDialogGetsNoMessages) {
    // Declared outside the block so that it outlives the dialog it is bound to. Its host side
    // stays but has no window any more, so painting it calls nothing.
    RecordingArea orphan;
    {
        RecordingDialog owner;
        ASSERT_TRUE(owner.BindUserArea(orphan, {1}, 0));
    }
    ASSERT_NE(orphan.Handle(), nullptr) << "the area's host handle outlives the dialog";
    EXPECT_EQ(orphan.Host().window, nullptr);
    gui::PaintUserArea(orphan.Host());
    EXPECT_TRUE(orphan.calls.empty());
}

TEST_F(UserAreaTest, BorrowedAreaIsLeftToItsOwner) {
    HostUserArea* handle;
    {
        RecordingArea borrowed;
        ASSERT_TRUE(dialog_->BindUserArea(borrowed, {2}, 0));
        // The handle is kept because the area object is gone after the block. Marked as borrowed,
        // that object leaves the host area alive when it is destroyed, so the test has to free it
        // through the table.
        handle = borrowed.Handle();
        borrowed.SetBorrowed(true);
    }
    ASSERT_NE(AreaOf(handle), nullptr) << "still alive";
    hvx::HostTables()->UserArea()->Get<userarea::Free>()(handle);
}

TEST_F(UserAreaTest, WithoutHostAreaNothingReachesTheHost) {
    RecordingArea unbound;
    BaseContainer state;
    int32_t x = 1, y = 1;
    EXPECT_EQ(unbound.Width(), 0);
    EXPECT_EQ(unbound.GadgetId(), 0);
    EXPECT_EQ(unbound.ReadInputState(input::kMouse, 1, state), 0);
    // A failed call leaves x and y as they were, which the check of x at the end confirms.
    EXPECT_EQ(unbound.WindowOffset(&x, &y), 0);
    unbound.Paint(0, 0, 10, 10);
    EXPECT_EQ(x, 1);
}

}  // namespace
