/*
 * Operates the mirror dialog as a user would and compares three things: the gadgets, the settings
 * stored in the document, and the recorded mirroring runs. Opening merges stored settings into the
 * defaults and writes the result back, and each edit stores again. Core messages make the dialog
 * reload from the document and decide anew whether its button is enabled. Tests that change the
 * document behind the dialog's back therefore send such a message before looking at the gadgets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"
#include "hvx_basedocument.h"
#include "rigflip_fixture.h"

namespace {

using halvex::gui::GadgetOf;
using hvx::BaseContainer;
using testing_support::MirrorRuns;
using testing_support::RigflipTest;

class MirrorDialogTest : public RigflipTest {
protected:
    // The settings lie in a container of their own, under the command's plug-in id, within the
    // document's settings.
    BaseContainer Stored() const {
        return hvx::BaseDocument::ReadSettings(halvex::AsHandle(document_), 2).ReadContainer(1010122);
    }
    // Reads the document's settings first and writes them back whole, so entries under other ids
    // survive. An otherId of 0 adds no foreign entry.
    void Store(const BaseContainer& mirror, int32_t otherId = 0) {
        BaseContainer settings = hvx::BaseDocument::ReadSettings(halvex::AsHandle(document_), 2);
        settings.WriteContainer(1010122, mirror);
        if (otherId) settings.WriteContainer(otherId, BaseContainer(otherId));
        hvx::BaseDocument::WriteSettings(halvex::AsHandle(document_), 2, settings);
    }
    static std::string Text(const BaseContainer& settings, int32_t id) {
        char buffer[64] = {};
        // The default "absent" tells a value that was never stored from one stored as an empty
        // string.
        settings.ReadString(id, hvx::String("absent")).ToChars(buffer, sizeof buffer, 0);
        return buffer;
    }
    // A person changes the gadget and the dialog hears of it.
    template <typename Change>
    void Edit(halvex::DialogWindow& window, int32_t id, Change change) {
        // Changing the gadget alone tells the dialog nothing. The press that follows makes it read
        // the new value.
        change(GadgetOf(window, id));
        halvex::gui::PressGadget(window, id);
    }
};

TEST_F(MirrorDialogTest, OpeningMergesTheStoredSettingsIntoTheDefaultsAndStoresThemInOrder) {
    BaseContainer stored;
    // Stored out of order, 1010 before 1005, so the ascending ids checked below show that the
    // order comes from the defaults and not from the document.
    stored.WriteLong(1000, 2);
    stored.WriteString(1010, hvx::String("L_"));
    stored.WriteBool(1005, false);
    Store(stored, 4242);

    halvex::DialogWindow& window = OpenDialog();

    const BaseContainer settings = Stored();
    std::vector<int32_t> ids;
    // An id of -1 marks the end of the container.
    for (int32_t index = 0; settings.IdAtIndex(index) != -1; ++index) ids.push_back(settings.IdAtIndex(index));
    EXPECT_EQ(ids, (std::vector<int32_t>{1000, 1001, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014}));
    EXPECT_EQ(settings.ReadLong(1000, -1), 2) << "stored values replace defaults";
    EXPECT_EQ(Text(settings, 1010), "L_");
    EXPECT_EQ(settings.ReadLong(1005, -1), 0);
    EXPECT_EQ(settings.ReadLong(1004, -1), 1) << "defaults stay where nothing is stored";
    EXPECT_EQ(Text(settings, 1011), ".mirror");
    // An empty result here means that the empty default was stored, because an id without a value
    // would give "absent".
    EXPECT_EQ(Text(settings, 1009), "");
    EXPECT_EQ(settings.ValueTypeOf(1012), halvex::kValueReal);
    EXPECT_EQ(hvx::BaseDocument::ReadSettings(halvex::AsHandle(document_), 2).IndexOfId(4242) >= 0, true)
        << "other plug-ins' settings are kept";

    EXPECT_EQ(GadgetOf(window, 1000).longValue, 2);
    EXPECT_EQ(GadgetOf(window, 1010).text, u"L_");
    EXPECT_EQ(GadgetOf(window, 1011).text, u".mirror");
    EXPECT_EQ(GadgetOf(window, 1012).format, halvex::FourCc("vflt"));
    EXPECT_EQ(GadgetOf(window, 1000).entries.size(), 3u);
    EXPECT_EQ(GadgetOf(window, 1001).entries.size(), 4u);
}

TEST_F(MirrorDialogTest, EveryEditIsStoredInTheDocumentAtOnce) {
    halvex::DialogWindow& window = OpenDialog();
    Edit(window, 1010, [](auto& gadget) { gadget.text = u"Left "; });
    Edit(window, 1012, [](auto& gadget) { gadget.realValue = -5.0f; });
    Edit(window, 1001, [](auto& gadget) { gadget.longValue = 3; });

    const BaseContainer settings = Stored();
    EXPECT_EQ(Text(settings, 1010), "Left ");
    EXPECT_EQ(settings.ReadReal(1012, 0.0f), -5.0f) << "a negative tolerance is taken as it is";
    EXPECT_EQ(settings.ReadLong(1001, -1), 3);
    EXPECT_TRUE(MirrorRuns().empty());
}

TEST_F(MirrorDialogTest, KeepingTagsEnablesRelinkAndMapsAndAnythingToMirrorEnablesTheButton) {
    halvex::DialogWindow& window = OpenDialog();
    EXPECT_TRUE(GadgetOf(window, 1006).enabled);
    EXPECT_TRUE(GadgetOf(window, 1013).enabled);
    EXPECT_FALSE(GadgetOf(window, 1003).enabled) << "nothing active or selected";

    // Switching 1004 off disables 1006 and 1013 but not 1014. Their stored values remain 1, so
    // switching it on again loses nothing.
    Edit(window, 1004, [](auto& gadget) { gadget.longValue = 0; });
    EXPECT_FALSE(GadgetOf(window, 1006).enabled);
    EXPECT_FALSE(GadgetOf(window, 1013).enabled);
    EXPECT_TRUE(GadgetOf(window, 1014).enabled);
    EXPECT_EQ(Stored().ReadLong(1006, -1), 1) << "the values of disabled gadgets stay";
    EXPECT_EQ(Stored().ReadLong(1013, -1), 1);

    halvex::SelectObject(*AddObject(u"Arm"), true);
    // The button is checked after this message, which lets the dialog notice the new selection.
    halvex::gui::SendCoreMessage(604, 1);
    EXPECT_TRUE(GadgetOf(window, 1003).enabled);
    Edit(window, 1004, [](auto& gadget) { gadget.longValue = 1; });
    EXPECT_TRUE(GadgetOf(window, 1006).enabled);
    EXPECT_TRUE(GadgetOf(window, 1013).enabled);
}

TEST_F(MirrorDialogTest, OnlyNewChangeMessagesLoadTheDocumentsSettingsAgain) {
    halvex::DialogWindow& window = OpenDialog();
    const auto storeAxis = [this](int32_t axis) {
        BaseContainer settings = Stored();
        settings.WriteLong(1000, axis);
        Store(settings);
    };
    struct Step {
        int32_t message, uid, storedAxis, shownAxis;
    };
    // Uid 7 loads axis 1, and its repetition is ignored although 2 is now stored. Message 605
    // loads nothing and does not use up uid 8, so 604 with uid 8 then loads 2. Uid 0 is never
    // taken for a repetition: both of its messages load.
    for (const Step& step : {Step{604, 7, 1, 1}, Step{604, 7, 2, 1}, Step{605, 8, 2, 1}, Step{604, 8, 2, 2},
                             Step{604, 0, 1, 1}, Step{604, 0, 2, 2}}) {
        storeAxis(step.storedAxis);
        halvex::gui::SendCoreMessage(step.message, step.uid);
        EXPECT_EQ(GadgetOf(window, 1000).longValue, step.shownAxis) << step.message << " uid " << step.uid;
    }
}

TEST_F(MirrorDialogTest, MirrorRunsEachSelectedObjectInSelectionOrderInOneUndoStep) {
    halvex::Element* left = AddObject(u"Left");
    halvex::Element* middle = AddObject(u"Middle");
    halvex::Element* right = AddObject(u"Right");
    // Selected in another order than created, so the runs can only match if they follow the
    // selection.
    for (halvex::Element* object : {right, left, middle}) halvex::SelectObject(*object, true);
    halvex::DialogWindow& window = OpenDialog();
    ASSERT_TRUE(GadgetOf(window, 1003).enabled);
    // Taken just before the press, so the later check counts one call for the whole press and not
    // one for each of the three objects.
    const int64_t calls112 = halvex::General112Calls();

    halvex::gui::PressGadget(window, 1003);

    ASSERT_EQ(MirrorRuns().size(), 3u);
    const halvex::Element* order[] = {right, left, middle};
    for (std::size_t run = 0; run < 3; ++run) {
        EXPECT_EQ(MirrorRuns()[run].source, order[run]) << run;
        EXPECT_EQ(MirrorRuns()[run].document, document_);
        EXPECT_EQ(MirrorRuns()[run].command, &CommandObject());
        EXPECT_EQ(MirrorRuns()[run].undoDepth, 1) << "inside the step";
    }
    // Three runs share one undo step, so a single undo takes back the whole press.
    EXPECT_EQ(document_->undoSteps.size(), 1u);
    EXPECT_EQ(document_->undoDepth, 0) << "the step is closed";
    EXPECT_EQ(halvex::General112Calls(), calls112 + 1);
    EXPECT_EQ(Stored().ReadLong(1000, -1), 0) << "the settings are stored after the run as well";
}

TEST_F(MirrorDialogTest, MirrorRunsTheActiveObjectAloneWhenThereIsOne) {
    halvex::Element* selected = AddObject(u"Selected");
    halvex::Element* active = AddObject(u"Active");
    halvex::SelectObject(*selected, true);
    // Another object is selected as well, so a single run shows that the active object takes
    // precedence over the selection.
    halvex::SetActiveObject(*document_, active);
    halvex::gui::PressGadget(OpenDialog(), 1003);
    ASSERT_EQ(MirrorRuns().size(), 1u);
    EXPECT_EQ(MirrorRuns()[0].source, active);
}

TEST_F(MirrorDialogTest, WithoutActiveDocumentNothingLoadsRunsOrIsStored) {
    halvex::SelectObject(*AddObject(u"Arm"), true);
    // The dialog opens while the document is still active, so its defaults have been stored once
    // before the document is withdrawn.
    halvex::DialogWindow& window = OpenDialog();
    ASSERT_TRUE(GadgetOf(window, 1003).enabled);
    halvex::SetActiveDocument(nullptr);

    halvex::gui::SendCoreMessage(604, 3);
    EXPECT_FALSE(Dialog().RunEnabled());
    EXPECT_EQ(GadgetOf(window, 1011).text, u".mirror") << "the gadgets keep their values";
    Edit(window, 1010, [](auto& gadget) { gadget.text = u"Lost"; });
    halvex::gui::PressGadget(window, 1003);
    EXPECT_TRUE(MirrorRuns().empty());
    // The document still exists and can be read directly. It holds the empty default from the
    // opening, so the edit to "Lost" never reached it.
    EXPECT_EQ(Text(Stored(), 1010), "");
}

}  // namespace
