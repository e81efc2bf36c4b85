/*
 * Drives windows, areas and their timers by moving the interface's clock by hand, then compares
 * the messages they received with an expected list. LoggingWindow writes its name, the message
 * kind and the clock time to a log the fixture owns. Clock and open windows live in one shared
 * interface object, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvex/messages.h"
#include "host_gui.h"
#include "host_v7.h"

namespace {

using namespace halvex;

// A window that logs each message it is given.
class LoggingWindow : public gui::Window {
public:
    LoggingWindow(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    int32_t Deliver(gui::Area* area, int32_t kind, gui::Fields) override {
        // The clock is read during delivery, so the log shows when a timer fell due, not the time
        // AdvanceClock was heading for.
        const std::string what = kind == message::kTimer ? "timer" : kind == message::kDestroy ? "destroy" : "other";
        log_.push_back(name_ + (area ? " area " : " ") + what + " " + std::to_string(gui::TheInterface().clock));
        return 1;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class GuiEngine : public ::testing::Test {
protected:
    void SetUp() override { gui::TheInterface().Reset(); }
    void TearDown() override { gui::TheInterface().Reset(); }

    std::vector<std::string> log_;
};

TEST_F(GuiEngine, TimersOfAllWindowsFireInTimeOrderOnOneClock) {
    LoggingWindow first("first", log_), second("second", log_);
    gui::Area area;
    gui::BindArea(second, area, 7, nullptr);
    gui::OpenWindow(first, 1, -1, -1);
    gui::OpenWindow(second, 1, -1, -1);
    // Drops whatever opening the windows logged, leaving only timer messages to compare.
    log_.clear();
    // Timers repeat from their start at 0: 30 fires at 30 and 60, 20 at 20, 40 and 60, and 25 at
    // 25 and 50.
    gui::StartTimer(first.timer, 30);
    gui::StartTimer(second.timer, 20);
    gui::StartTimer(area.timer, 25);

    gui::AdvanceClock(60);
    EXPECT_EQ(log_, (std::vector<std::string>{"second timer 20", "second area timer 25", "first timer 30",
                                              "second timer 40", "second area timer 50", "first timer 60",
                                              "second timer 60"}))
        << "a tie goes to the window opened first";
    EXPECT_EQ(v7::Edition7().Milliseconds(), 60) << "the version-7 edition reads the same clock";

    log_.clear();
    // The second window would have been due at 80 and its area at 75, both inside the next 30
    // units.
    gui::CloseWindow(second);
    gui::AdvanceClock(30);
    EXPECT_EQ(log_, (std::vector<std::string>{"second destroy 60", "first timer 90"}))
        << "a closed window and its areas get no timer";
}

TEST_F(GuiEngine, WindowsAndAreasLetGoOfEachOther) {
    gui::Area kept;
    {
        LoggingWindow window("window", log_);
        // Declared after the window, this area is destroyed before it, while kept outlives both.
        gui::Area gone;
        gui::BindArea(window, kept, 1, nullptr);
        gui::BindArea(window, gone, 2, nullptr);
        gui::OpenWindow(window, 1, -1, -1);
        EXPECT_EQ(window.areas.size(), 2u);
        gui::StartTimer(kept.timer, 10);
        {
            gui::Area scoped;
            gui::BindArea(window, scoped, 3, nullptr);
        }
        EXPECT_EQ(gui::UserAreaOf(window, 3), nullptr) << "a destroyed area left its window";
    }
    EXPECT_EQ(kept.window, nullptr) << "the destroyed window let its area go";
    EXPECT_TRUE(gui::TheInterface().openWindows.empty());
    log_.clear();
    // Its timer of 10 would be due five times in the next 50 units, but without a window neither
    // painting nor time may reach the log.
    gui::PaintUserArea(kept);
    gui::AdvanceClock(50);
    EXPECT_TRUE(log_.empty());
}

}  // namespace
