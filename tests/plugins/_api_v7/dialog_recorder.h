/*
 * Stands in for a plugin's own dialog or user area and logs, as short strings in order of arrival,
 * which overridden operation was called, so that a test can compare the whole log with an expected
 * list. Numbers that tell calls apart become part of the string, as in "command 7" or "resize
 * 20x20". The public fields steer the answers and have to be set before the message is sent. The
 * log grows until the test clears it.
 */
#pragma once
// Dialogs and user areas that record which virtual operation each message reached.

#include <string>
#include <vector>

#include "_api_v7/hvx_dialog.h"

namespace testing_support {

using Calls = std::vector<std::string>;

template <typename Base>
class RecordingDialog : public Base {
public:
    Calls calls;
    bool keepOpenOnOk = false;
    int32_t queryCloseAnswer = 1;
    int32_t resultId = 0;  // when set, OnMessage hands a result container with this id back

    bool BuildLayout() override { return Record("build"); }
    bool FillValues() override { return Record("fill"); }
    bool OnCoreMessage(int32_t id, const hvx7::BaseContainer&) override { return Record("core " + std::to_string(id)); }
    bool OnCommand(int32_t id, const hvx7::BaseContainer&) override {
        // A base that is not modal need not have SetCloseOnCommand, so the constexpr test keeps
        // the call from being compiled for it.
        if constexpr (std::is_base_of_v<hvx7::GuiModalDialog, Base>) {
            if (id == 1 && keepOpenOnOk) this->SetCloseOnCommand(false);
        }
        return Record("command " + std::to_string(id));
    }
    int32_t QueryClose() override {
        Record("query close");
        return queryCloseAnswer;
    }
    void OnTimer(const hvx7::BaseContainer&) override { Record("timer"); }
    int32_t OnMessage(const hvx7::BaseContainer& message, hvx7::BaseContainer& result) override {
        // Filled before the base dispatches, so the message still reaches the recorded operations.
        if (resultId) result = hvx7::BaseContainer(resultId);
        return Base::OnMessage(message, result);
    }

private:
    bool Record(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

class RecordingArea : public hvx7::GuiUserArea {
public:
    Calls calls;
    int32_t minimumWidth = 0, minimumHeight = 0;

    bool Setup() override { return Record("setup"); }
    bool FillValues() override { return Record("fill"); }
    bool QueryMinSize(int32_t* width, int32_t* height) override {
        Record("minimum size");
        // A minimum width of 0 declines the query and leaves both outputs untouched, though the
        // call is already logged.
        if (minimumWidth == 0) return false;
        *width = minimumWidth;
        *height = minimumHeight;
        return true;
    }
    void OnResize(int32_t width, int32_t height) override {
        Record("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        Record("paint " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
               std::to_string(y2));
        GuiUserArea::Paint(x1, y1, x2, y2);
    }
    bool OnInput(const hvx7::BaseContainer&) override { return Record("input"); }
    bool OnCoreMessage(int32_t id, const hvx7::BaseContainer&) override { return Record("core " + std::to_string(id)); }
    void OnTimer(const hvx7::BaseContainer&) override { Record("timer"); }

private:
    bool Record(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

}  // namespace testing_support
