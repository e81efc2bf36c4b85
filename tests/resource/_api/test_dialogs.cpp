/*
 * Drives dialogs from the host's side and checks both directions of the traffic between them.
 * Messages sent to the window go through the library's callback to the dialog's virtual
 * operations, which RecordingDialog notes in its calls list. Calls made on the dialog travel the
 * other way and are read back from the DialogWindow behind Host(). The tests also follow a window
 * through build, fill, close and destroy, and they make host allocations fail to see which answers
 * a caller gets. Since calls and layoutCalls accumulate, a test clears them where it wants to
 * compare a single step.
 */
#include <cstdint>
#include <string>

#include "gui_recorder.h"
#include "halvex/messages.h"
#include "host_dialog.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using namespace halvex;
using hvx::BaseContainer;
using hvx::GuiDialog;
using hvx::String;
using testing_support::Calls;
using testing_support::DialogTest;
using testing_support::RecordingDialog;

constexpr int32_t kPluginId = 1000123;

// Enters through the host's window instead of calling the dialog's methods, so the mapping from
// message kind to operation is part of what is checked.
int32_t Send(RecordingDialog& dialog, int32_t kind, gui::Fields fields = {}) {
    return gui::Send(dialog.Host(), nullptr, kind, fields);
}

const ContainerFunctions& Containers() { return *hvx::HostTables()->Container(); }

// The rows share one dialog and depend on their order: the second kBuild records nothing because
// the first has set the built flag, and a later one builds again only because kDestroy came before
// it. An unknown kind such as "what" answers 0 and reaches no operation.
TEST_F(DialogTest, EveryMessageReachesItsOperationWithTheBaseAnswer) {
    RecordingDialog dialog;
    const struct {
        int32_t kind;
        gui::Fields fields;
        Calls calls;
        int32_t answer;
    } cases[] = {
        {message::kTimer, {}, {"timer"}, 1},
        {message::kCoreMessage, {{field::kCoreMessageId, 604}}, {"core 604"}, 1},
        {message::kCoreMessage, {}, {"core 0"}, 1},  // an absent id reads 0
        {message::kSync, {{field::kCoreMessageId, 6}}, {"core 6"}, 1},
        {message::kCommand, {{field::kCommandId, 10036}}, {"command 10036"}, 1},
        {message::kBuild, {}, {"build"}, 1},
        {message::kBuild, {}, {}, 1},  // built once
        {message::kFill, {}, {"fill"}, 1},
        {message::kCloseQuery, {}, {"query close"}, 0},
        {message::kCommandNotify, {{field::kHostCommandId, 8}}, {"notify 8"}, 0},
        {message::kHostCommand, {{field::kHostCommandId, 9}}, {"command 9"}, 1},
        {message::kDestroy, {}, {"destroy"}, 0},
        {message::kBuild, {}, {"build"}, 1},  // built again after the window was destroyed
        {message::kInta, {}, {}, 0},
        {message::kDraw, {}, {}, 0},
        {FourCc("what"), {}, {}, 0},
    };
    for (const auto& c : cases) {
        dialog.calls.clear();
        EXPECT_EQ(Send(dialog, c.kind, c.fields), c.answer) << c.kind;
        EXPECT_EQ(dialog.calls, c.calls) << c.kind;
    }
    // The table holds one kInta row, so a count of 1 also shows that the other messages leave this
    // slot alone.
    EXPECT_EQ(General112Calls(), 1) << "\"inta\" calls general slot 112";
}

TEST_F(DialogTest, BuiltFlagIsSetByTheBuildAndClearedByTheDestroyedWindow) {
    RecordingDialog dialog;
    EXPECT_FALSE(dialog.Built());
    ASSERT_EQ(dialog.OpenWindow(1, kPluginId, -1, -1, -1, -1, 0), 1);
    EXPECT_TRUE(dialog.Built());
    EXPECT_EQ(dialog.calls, (Calls{"build", "fill"}));
    EXPECT_EQ(dialog.CloseWindow(), 1);
    EXPECT_FALSE(dialog.Built());
    // Drops the entries of the first opening and closing, so the comparison below sees the second
    // opening alone.
    dialog.calls.clear();
    ASSERT_EQ(dialog.OpenWindow(1, kPluginId, -1, -1, -1, -1, 0), 1);
    EXPECT_EQ(dialog.calls, (Calls{"build", "fill"})) << "a reopened window is built again";
    dialog.CloseWindow();
}

TEST_F(DialogTest, ResultGoesBackToTheHostOnlyWhenGivenAnId) {
    RecordingDialog dialog;
    // With resultId left as constructed, the fill message is handled but sends no result. Once it
    // is 1, the same message delivers one container, whose id is that number.
    Send(dialog, message::kFill);
    EXPECT_TRUE(dialog.Host().results.empty());
    dialog.resultId = 1;
    Send(dialog, message::kFill);
    ASSERT_EQ(dialog.Host().results.size(), 1u);
    EXPECT_EQ(Containers().Get<container::GetId>()(dialog.Host().results[0].get()), 1);
}

TEST_F(DialogTest, MessageForAnObjectTheHostCannotFindAnswersZero) {
    // Made directly from the host's table with a null in place of the dialog object, so the
    // callback has nothing to pass the message on to. With no RecordingDialog behind it, the test
    // has to free the handle itself.
    HostDialog* stray = hvx::HostTables()->Dialog()->Get<dialog::New>()(&hvx::HostGuiCallback, nullptr);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(gui::Send(*WindowOf(stray), nullptr, message::kFill), 0);
    EXPECT_TRUE(WindowOf(stray)->results.empty());
    hvx::HostTables()->Dialog()->Get<dialog::Free>()(stray);
}

TEST_F(DialogTest, WindowOpensWhereAskedWithItsTitle) {
    RecordingDialog dialog;
    EXPECT_EQ(dialog.WindowHandle(), nullptr) << "no window before it opens";
    // The title is set while no window exists yet. The host keeps it, and it is still there after
    // the opening, which is why kSetTitle comes before kPrepareOpen in the recorded calls.
    EXPECT_EQ(dialog.SetWindowTitle(String("Preview robot.w3d")), 1);
    ASSERT_EQ(dialog.OpenWindow(1, kPluginId, 30, 40, 300, 200, 1), 1);
    EXPECT_EQ(dialog.Host().layoutCalls, (std::vector<int32_t>{layout::kSetTitle, layout::kPrepareOpen}));
    EXPECT_FALSE(dialog.Host().modal);
    EXPECT_EQ(gui::TitleOf(dialog.Host()), "Preview robot.w3d");
    const win32::WindowObject* window = dialog.WindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->left, 30);
    EXPECT_EQ(window->top, 40);
    EXPECT_EQ(window->width, 300);
    EXPECT_EQ(window->height, 200);
    EXPECT_EQ(dialog.OpenWindow(1, kPluginId, 30, 40, 300, 200, 1), 0) << "already open";
    dialog.CloseWindow();
    EXPECT_EQ(dialog.WindowHandle(), nullptr);
    EXPECT_EQ(dialog.CloseWindow(), 0) << "already closed";
}

TEST_F(DialogTest, GadgetsAndGroupsReachTheHost) {
    RecordingDialog dialog;
    DialogWindow& host = dialog.Host();
    BaseContainer settings;
    settings.WriteBool(field::kToggle, true);
    HostGadget* move = dialog.AddCustomGadget(10036, kBitmapButtonLibraryId, String(), 24, 0, 0, settings);
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(gui::GadgetOf(host, 10036).toggles);
    EXPECT_EQ(settings.IndexOfId(field::kCustomLibrary), -1) << "the library id goes into a copy";
    EXPECT_EQ(dialog.AddCustomGadget(10037, 1000999, String(), 24, 0, 0, settings), nullptr) << "no such library";

    // Clearing group 10032 also makes it the place where the following gadgets land. The viewport
    // gadget 10033 therefore disappears at the second clear, while 10036, added before the first
    // clear, stays.
    EXPECT_EQ(dialog.ClearGroup({10032}), 1);
    EXPECT_EQ(dialog.BeginGroup(0, 63, 1, 0, String(), 0), 1);
    HostGadget* viewport = dialog.AddUserAreaGadget(10033, 63, 0, 0);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(host.openGroups, (std::vector<int32_t>{0}));
    EXPECT_EQ(dialog.EndGroup(), 1);
    EXPECT_EQ(dialog.EndGroup(), 0) << "no group left to end";
    EXPECT_EQ(dialog.RefreshGroup({10032}), 1);

    EXPECT_EQ(dialog.ClearGroup({10032}), 1);
    EXPECT_EQ(host.gadgets.count(10033), 0u) << "the clear freed the viewport gadget";
    EXPECT_EQ(host.gadgets.count(10036), 1u) << "a gadget of another group stays";
    // The custom gadget refused for its unknown library is recorded too, hence two
    // kAddCustomGadget entries. BeginGroup and EndGroup leave no entry in this list; their effect
    // shows in openGroups.
    EXPECT_EQ(host.layoutCalls, (std::vector<int32_t>{layout::kAddCustomGadget, layout::kAddCustomGadget,
                                                      layout::kClearGroup, layout::kAddUserArea,
                                                      layout::kRefreshGroup, layout::kClearGroup}));
}

TEST_F(DialogTest, BindingAUserAreaFreesItsPreviousHostArea) {
    RecordingDialog dialog;
    testing_support::RecordingArea area;
    ASSERT_TRUE(dialog.BindUserArea(area, {10033}, 4));
    EXPECT_EQ(area.Owner(), &dialog);
    EXPECT_EQ(area.GadgetId(), 10033);
    // An unchanged count after the second bind means that one host object was made and one freed,
    // so moving an area to another gadget does not pile up host areas.
    const int64_t objects = host().LiveObjects();
    ASSERT_TRUE(dialog.BindUserArea(area, {10034}, 4));
    EXPECT_EQ(host().LiveObjects(), objects) << "the old host area was freed";
    EXPECT_EQ(area.GadgetId(), 10034);
    EXPECT_EQ(dialog.Host().areas.size(), 1u);
}

// A tool window as a person uses it: a toggle button, a close button, a timer.
class ToolDialog : public RecordingDialog {
public:
    // These are gadget ids. The field::kToggle used in BuildLayout is something else, the settings
    // key that makes the button a toggle.
    static constexpr int32_t kToggle = 10036, kClose = 10042;

    bool BuildLayout() override {
        BaseContainer settings;
        settings.WriteBool(field::kToggle, true);
        toggle = AddCustomGadget(kToggle, kBitmapButtonLibraryId, String(), 24, 0, 0, settings);
        return RecordingDialog::BuildLayout();
    }
    // The window is closed before the base class records the command. Closing calls back into the
    // dialog at once, so "query close" and "destroy" stand before "command 10042" in the list.
    // Swapping the two lines would change that order.
    bool OnCommand(int32_t id, const BaseContainer& message) override {
        if (id == kClose) CloseWindow();
        return RecordingDialog::OnCommand(id, message);
    }

    // Null until BuildLayout has run, so it may be used only after OpenWindow or a build message.
    HostGadget* toggle = nullptr;
};

TEST_F(DialogTest, NonModalDialogIsDrivenAndClosed) {
    ToolDialog dialog;
    ASSERT_EQ(dialog.OpenWindow(1, kPluginId, -1, -1, -1, -1, 0), 1);
    ASSERT_NE(dialog.toggle, nullptr);
    gui::Window& window = dialog.Host();
    gui::StartTimer(window.timer, 25);

    EXPECT_EQ(gui::PressGadget(window, ToolDialog::kToggle), 1);
    EXPECT_EQ(gui::GadgetOf(window, ToolDialog::kToggle).toggleState, 1) << "the person set the toggle";
    // With an interval of 25, moving the clock to 60 passes 25 and 50, which gives two timer
    // entries. The next 100 units pass after the close and add none, although the clock itself
    // runs on to 160.
    gui::AdvanceClock(60);
    gui::PressGadget(window, ToolDialog::kClose);
    gui::AdvanceClock(100);
    EXPECT_EQ(dialog.calls, (Calls{"build", "fill", "command 10036", "timer", "timer", "query close", "destroy",
                                   "command 10042"}))
        << "the window is asked before it closes; no timer once it is closed";
    EXPECT_FALSE(window.open);
    EXPECT_EQ(gui::TheInterface().clock, 160);
}

// A dialog that answers the close question with 1 stays open.
TEST_F(DialogTest, ADialogThatRefusesToCloseStaysOpen) {
    struct Refusing : RecordingDialog {
        // Replaces the base operation, so it has to record the call itself for the list to stay
        // complete. An answer of 1 keeps the window open and 0 lets it close.
        int32_t QueryClose() override {
            calls.push_back("query close");
            return refuse ? 1 : 0;
        }
        bool refuse = true;
    } dialog;
    ASSERT_EQ(dialog.OpenWindow(1, kPluginId, -1, -1, -1, -1, 0), 1);
    // The refusal comes back to the caller as 0, and "destroy" is not recorded until the second
    // attempt, when refuse is false.
    EXPECT_EQ(dialog.CloseWindow(), 0);
    EXPECT_TRUE(dialog.Host().open);
    dialog.refuse = false;
    EXPECT_EQ(dialog.CloseWindow(), 1);
    EXPECT_EQ(dialog.calls, (Calls{"build", "fill", "query close", "query close", "destroy"}));
}

TEST_F(DialogTest, WithoutHostDialogNothingReachesTheHost) {
    // Has to be armed before the dialog is constructed, because the constructor asks the host for
    // its dialog handle. The C++ object still exists afterwards, with a null Handle(), and its
    // wrappers must answer 0, null or false.
    host().FailNthAllocation(1);
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Handle(), nullptr);
    testing_support::RecordingArea area;
    BaseContainer settings;
    EXPECT_EQ(dialog.OpenWindow(1, kPluginId, -1, -1, -1, -1, 0), 0);
    EXPECT_EQ(dialog.CloseWindow(), 0);
    EXPECT_EQ(dialog.WindowHandle(), nullptr);
    EXPECT_EQ(dialog.SetWindowTitle(String("x")), 0);
    EXPECT_EQ(dialog.AddUserAreaGadget(1, 0, 0, 0), nullptr);
    EXPECT_EQ(dialog.AddCustomGadget(1, kBitmapButtonLibraryId, String(), 0, 0, 0, settings), nullptr);
    EXPECT_EQ(dialog.BeginGroup(0, 0, 1, 0, String(), 0), 0);
    EXPECT_EQ(dialog.EndGroup(), 0);
    EXPECT_EQ(dialog.RefreshGroup({1}), 0);
    EXPECT_EQ(dialog.ClearGroup({1}), 0);
    EXPECT_EQ(dialog.LoadLayoutResource(10031, nullptr, 0), 0);
    EXPECT_FALSE(dialog.BindUserArea(area, {1}, 0));
    // A failed bind must not leave the area pointing at a dialog that has no host side.
    EXPECT_EQ(area.Owner(), nullptr);
}

TEST_F(DialogTest, GadgetsAndAreasTheHostCannotMakeAnswerNull) {
    RecordingDialog dialog;
    BaseContainer settings;
    // One arming covers one allocation, so it is repeated before each call that should fail, and
    // calls in between succeed as usual.
    host().FailNthAllocation(1);
    EXPECT_EQ(dialog.AddUserAreaGadget(10033, 0, 0, 0), nullptr);
    host().FailNthAllocation(1);
    EXPECT_EQ(dialog.AddCustomGadget(10036, kBitmapButtonLibraryId, String(), 24, 0, 0, settings), nullptr);
    EXPECT_TRUE(dialog.Host().gadgets.empty());

    testing_support::RecordingArea area;
    ASSERT_TRUE(dialog.BindUserArea(area, {10033}, 0));
    // The previous host area is given up before the new one is made. When the new one fails, the
    // area therefore ends with no handle at all and does not fall back to its old one.
    host().FailNthAllocation(1);
    EXPECT_FALSE(dialog.BindUserArea(area, {10033}, 0));
    EXPECT_EQ(area.Handle(), nullptr);
    EXPECT_TRUE(dialog.Host().areas.empty()) << "the old host area was freed all the same";

    host().FailNthAllocation(1);
    // A null result relies on an operator new for this type that reports failure by returning null
    // without throwing. The constructor is then skipped, so there is nothing to delete.
    auto* allocated = new RecordingDialog;
    EXPECT_EQ(allocated, nullptr);
}

}  // namespace
