/*
 * Overrides the virtual operations of a dialog and a user area so that a test can see which ones
 * ran and in what order. Most overrides add a short text to the public calls list, and many also
 * run the base class's method and hand back its answer. Host() leads from the same object to the
 * host's side of it. The fixture at the end resets the host before the shared set-up runs.
 */
#pragma once
// A dialog and a user area that record which virtual operation each message reached, then answer as
// the base does; and the host side of both as the test driver reaches it.

#include <string>
#include <vector>

#include "host_dialog.h"
#include "hvx_dialog.h"
#include "support/host_fixture.h"

namespace testing_support {

using Calls = std::vector<std::string>;

class RecordingDialog : public hvx::GuiDialog {
public:
    Calls calls;
    int32_t resultId = -1;  // when not -1, OnMessage hands back a result container with this id

    bool BuildLayout() override { return Record("build", GuiDialog::BuildLayout()); }
    bool FillValues() override { return Record("fill", GuiDialog::FillValues()); }
    bool OnCoreMessage(int32_t id, const hvx::BaseContainer& message) override {
        return Record("core " + std::to_string(id), GuiDialog::OnCoreMessage(id, message));
    }
    bool OnCommandNotify(int32_t id, const hvx::BaseContainer& message) override {
        return Record("notify " + std::to_string(id), GuiDialog::OnCommandNotify(id, message));
    }
    bool OnCommand(int32_t id, const hvx::BaseContainer& message) override {
        return Record("command " + std::to_string(id), GuiDialog::OnCommand(id, message));
    }
    int32_t QueryClose() override { return Record("query close", GuiDialog::QueryClose()); }
    // Recorded only: unlike the overrides above, this one and OnDestroyWindow do not run the
    // base's method.
    void OnTimer(const hvx::BaseContainer&) override { calls.push_back("timer"); }
    void OnDestroyWindow() override { calls.push_back("destroy"); }
    // Sets the container id before the base runs, so the base already sees it in the result. It
    // adds nothing to calls itself; only the overrides that the base goes on to call do that.
    int32_t OnMessage(const hvx::BaseContainer& message, hvx::BaseContainer& result) override {
        result.SetContainerId(resultId);
        return GuiDialog::OnMessage(message, result);
    }

    // Needs a handle for which the host has a window, since the pointer found is dereferenced at
    // once.
    halvex::DialogWindow& Host() const { return *halvex::WindowOf(Handle()); }

private:
    // The base's answer is an argument, so the base method has finished before its text is added;
    // an override called from inside it stands earlier in calls. The type is deduced because
    // QueryClose answers with int32_t and the others with bool.
    template <typename Answer>
    Answer Record(std::string call, Answer answer) {
        calls.push_back(std::move(call));
        return answer;
    }
};

class RecordingArea : public hvx::GuiUserArea {
public:
    Calls calls;
    int32_t minimumWidth = 0, minimumHeight = 0;  // asked for when not 0

    bool Setup() override { return Record("setup", GuiUserArea::Setup()); }
    bool FillValues() override { return Record("fill", GuiUserArea::FillValues()); }
    // Adds its text before the base can run, unlike the overrides that go through Record.
    // minimumWidth alone picks the path: at 0 the base answers and minimumHeight is not read,
    // while 120 and 40 are written out as they are.
    bool QueryMinSize(int32_t* width, int32_t* height) override {
        calls.push_back("minimum size");
        if (minimumWidth == 0) return GuiUserArea::QueryMinSize(width, height);
        *width = minimumWidth;
        *height = minimumHeight;
        return true;
    }
    void OnResize(int32_t width, int32_t height) override {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    // Paint(0, 0, 20, 10) adds "paint 0,0,20,10" first and only then lets the base paint.
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        calls.push_back("paint " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2));
        GuiUserArea::Paint(x1, y1, x2, y2);
    }
    bool OnInput(const hvx::BaseContainer& message) override {
        return Record("input", GuiUserArea::OnInput(message));
    }
    bool OnCoreMessage(int32_t id, const hvx::BaseContainer& message) override {
        return Record("core " + std::to_string(id), GuiUserArea::OnCoreMessage(id, message));
    }
    void OnTimer(const hvx::BaseContainer&) override { calls.push_back("timer"); }

    halvex::DialogArea& Host() const { return *halvex::AreaOf(Handle()); }

private:
    bool Record(std::string call, bool answer) {
        calls.push_back(std::move(call));
        return answer;
    }
};

// A fresh host for each test; every dialog test needs the block's dialog families.
class DialogTest : public HostTest {
protected:
    void SetUp() override {
        host().Reset();
        HostTest::SetUp();
    }
};

}  // namespace testing_support
