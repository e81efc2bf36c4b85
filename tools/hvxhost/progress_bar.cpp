/*
 * Redraws one terminal line in place as percentages arrive, staying silent for the first half
 * second and on a stream that is no terminal.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr int32_t kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream, const char* label)
    : stream_(stream), label_(label), terminal_(isatty(fileno(stream)) == 1),
      start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Show(int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    if (!terminal_ || percent == shown_) return;
    if (!drawn_ && std::chrono::steady_clock::now() - start_ < kQuietTime) return;
    // Integer division rounds down: 33 percent gives 33 * 40 / 100 = 13 marks and 27 dots, and 99
    // gives 39, so only 100 fills the bar.
    const int32_t filled = percent * kBarWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    std::fprintf(stream_, "\r%s [%s] %3d%%", label_, bar.c_str(), percent);
    std::fflush(stream_);
    drawn_ = true;
    shown_ = percent;
}

void ProgressBar::Finish() {
    if (drawn_) std::fputc('\n', stream_);
    drawn_ = false;
}
