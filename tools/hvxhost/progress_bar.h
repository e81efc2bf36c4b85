#pragma once
// A one-line progress bar on a terminal, drawn only once the work has run for a moment so that
// short jobs print nothing.

#include <chrono>
#include <cstdint>
#include <cstdio>

class ProgressBar {
public:
    // Draws nothing when `stream` is no terminal.
    ProgressBar(std::FILE* stream, const char* label);
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(int32_t percent);
    // Ends the line when a bar was drawn.
    void Finish();

private:
    std::FILE* stream_;
    const char* label_;
    bool terminal_;
    bool drawn_ = false;
    int32_t shown_ = -1;
    std::chrono::steady_clock::time_point start_;
};
