/*
 * Puts values into gadgets and fetches them back through the dialog's wrappers, comparing each
 * step with the gadget record the host keeps. GetDialog-style building happens once per test: the
 * fixture sends a build message, BuildLayout creates one gadget of each kind under ids 1 to 5, and
 * Gadget(id) then looks at the host's copy. Values pass either through plain variables or through
 * a BaseContainer, where the stored type matters. A last test repeats some wrappers with no host
 * dialog behind them.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "gui_recorder.h"
#include "halvex/messages.h"
#include "host_values.h"

namespace {

using namespace halvex;
using hvx::BaseContainer;
using hvx::GadgetRef;
using hvx::String;
using testing_support::DialogTest;
using testing_support::RecordingDialog;

// A dialog with one gadget of each value kind, built as a plug-in builds it.
struct GadgetDialog : RecordingDialog {
    // The entry ids 0 and 2 leave a gap, so an entry's id differs from its position in the list.
    // The pair of gadget id and handle names the combo box to fill.
    bool BuildLayout() override {
        AddCheckBox(1, 8, 0, 0, String("check"));
        AddNumberField(2, 56, 0, 0);
        AddTextField(3, 56, 0, 0);
        halvex::HostGadget* combo = AddComboBox(4, 56, 0, 0, 0);
        AddComboEntry({4, combo}, 0, String("X"));
        AddComboEntry({4, combo}, 2, String("Z"));
        AddButton(5, 0, 0, 0, String("press"));
        return true;
    }
};

class GadgetTest : public DialogTest {
protected:
    // The base set-up comes first because constructing the dialog already needs the host. The
    // build message creates the gadgets without opening a window.
    void SetUp() override {
        DialogTest::SetUp();
        built.emplace();
        gui::Send(built->Host(), nullptr, message::kBuild);
    }
    // Runs in the reverse order of SetUp: the dialog has to release its host side while the host
    // is still set up.
    void TearDown() override {
        built.reset();
        DialogTest::TearDown();
    }
    gui::Gadget& Gadget(int32_t id) { return gui::GadgetOf(built->Host(), id); }

    // GoogleTest constructs the fixture's members before SetUp runs, so the dialog is held empty
    // and filled only when the host is ready.
    std::optional<GadgetDialog> built;
    GadgetDialog& dialog() { return *built; }
};

TEST_F(GadgetTest, LayoutCallsMakeGadgetsWithCaptionsAndComboEntries) {
    EXPECT_EQ(Gadget(1).kind, layout::kAddCheckBox);
    EXPECT_EQ(Gadget(1).label, u"check");
    EXPECT_EQ(Gadget(5).kind, layout::kAddButton);
    const std::vector<std::pair<int32_t, std::u16string>> entries{{0, u"X"}, {2, u"Z"}};
    EXPECT_EQ(Gadget(4).entries, entries);
}

TEST_F(GadgetTest, PutValuesReachTheGadgetAndFetchesReadThemBack) {
    EXPECT_EQ(dialog().PutLongRange({2, nullptr}, 7, -5, 10, 1, 0), 1);
    EXPECT_EQ(Gadget(2).longValue, 7);
    EXPECT_EQ(Gadget(2).format, value::kLong);
    EXPECT_EQ(Gadget(2).maximum, 10.0f);

    EXPECT_EQ(dialog().PutString({3, nullptr}, String("left"), 0), 1);
    String text;
    EXPECT_EQ(dialog().FetchString({3, nullptr}, &text), 1);
    EXPECT_TRUE(text.Equals(String("left")));

    // Written straight into the host's gadget, so the fetch below has to bring the value from
    // there. It must reach the container as a real, with its type kept.
    Gadget(2).realValue = -5.0f;
    BaseContainer settings;
    EXPECT_EQ(dialog().FetchRealInto({2, nullptr}, settings, 1012), 1);
    EXPECT_EQ(settings.ReadReal(1012, 0.0f), -5.0f);
    EXPECT_EQ(settings.ValueTypeOf(1012), kValueReal);

    EXPECT_EQ(dialog().FetchStringInto({3, nullptr}, settings, 1010), 1);
    EXPECT_EQ(settings.ValueTypeOf(1010), kValueString);
    // Id 1012 holds the real -5.0, which is converted to the long -5. The range 0 to 100 given
    // here does not clamp it.
    EXPECT_EQ(dialog().PutLongFromContainer({2, nullptr}, settings, 1012, 0, 100, 1), 1);
    EXPECT_EQ(Gadget(2).longValue, -5) << "a real read as a long";

    EXPECT_EQ(dialog().FetchLong({99, nullptr}, nullptr), 0) << "no such gadget";
}

TEST_F(GadgetTest, SecondRealRangeIsWrittenOnlyWhenOneEndIsNotZero) {
    const struct {
        float minimum2, maximum2;
        bool written;
    } cases[] = {{0.0f, 0.0f, false}, {0.0f, 2.0f, true}, {-1.0f, 0.0f, true}};
    // Two zero ends stand for no second range. A single end other than zero, such as 0 to 2 or -1
    // to 0, is enough to have it written, and the main value 1.5 arrives in each case.
    for (const auto& c : cases) {
        dialog().PutRealRange({2, nullptr}, 1.5f, -9.0e18f, 9.0e18f, 1.0f, value::kFormatReal, c.minimum2, c.maximum2, 0,
                            0);
        EXPECT_EQ(Gadget(2).hasSecondRange, c.written) << c.minimum2 << " " << c.maximum2;
        EXPECT_EQ(Gadget(2).realValue, 1.5f);
    }
}

TEST_F(GadgetTest, FetchBoolStoresExactlyOneForAnyNonZeroValue) {
    for (const int32_t stored : {0, 1, 2, -7}) {
        Gadget(1).longValue = stored;
        // Starts at 55, a value the fetch must not leave behind. Stored values 2 and -7 both have
        // to come out as 1, so callers may compare the flag with 1.
        int32_t flag = 55;
        EXPECT_EQ(dialog().FetchBool({1, nullptr}, &flag), 1);
        EXPECT_EQ(flag, stored != 0 ? 1 : 0) << stored;
    }
}

TEST_F(GadgetTest, EnablingAGadgetIsVisibleToTheHost) {
    EXPECT_EQ(dialog().EnableGadget({5, nullptr}, false), 1);
    EXPECT_FALSE(Gadget(5).enabled);
    EXPECT_EQ(dialog().EnableGadget({5, nullptr}, true), 1);
    EXPECT_TRUE(Gadget(5).enabled);
}

TEST_F(GadgetTest, CoreMessageIsNewOncePerUid) {
    const auto message = [](int32_t id, int32_t uid, int32_t flags) {
        BaseContainer result(message::kCoreMessage);
        result.WriteLong(field::kCoreMessageId, id);
        result.WriteLong(field::kCoreMessageUid, uid);
        result.WriteLong(field::kCoreMessageFlags, flags);
        return result;
    };
    const struct {
        int32_t uid, flags;
        bool isNew;
    } cases[] = {
        {0, 0, true}, {0, 0, true},    // no uid: always new
        {5, 0, true}, {5, 0, false},   // the same uid again
        {604, 8, false},               // its own echo, and not remembered
        {6, 0, true}, {5, 0, true},    // another uid in between
    };
    // The rows run in order against the one uid the dialog remembers. After 5 comes 6, which
    // replaces it, so the final 5 counts as new again.
    for (const auto& c : cases) EXPECT_EQ(dialog().CoreMessageIsNew(message(604, c.uid, c.flags)), c.isNew) << c.uid;
}

TEST_F(DialogTest, GadgetWrappersWithoutAHostDialogCallNothing) {
    // Uses the plain dialog fixture, because the allocation must fail before the dialog is
    // constructed. A failed fetch then leaves the caller's variable at 3.
    host().FailNthAllocation(1);
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Handle(), nullptr);
    int32_t value = 3;
    EXPECT_EQ(dialog.PutLongRange({1, nullptr}, 1, 0, 1, 1, 0), 0);
    EXPECT_EQ(dialog.FetchBool({1, nullptr}, &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(dialog.AddButton(1, 0, 0, 0, String("b")), nullptr);
    EXPECT_EQ(dialog.RestoreWindow(1010122, 0, 0), 0);
}

}  // namespace
