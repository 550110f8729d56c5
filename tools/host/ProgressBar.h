#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// A one-line progress bar on stderr for long renders. It stays silent when
// stderr is not a terminal, and until the work has run for a moment, so
// short renders and scripted runs print nothing.
class ProgressBar
{
public:
    explicit ProgressBar (int64_t totalUnits, std::FILE* stream = stderr);
    ~ProgressBar();

    void update (int64_t doneUnits);
    void finish();

private:
    void draw (int64_t doneUnits);

    using Clock = std::chrono::steady_clock;

    std::FILE* stream;
    int64_t total;
    bool enabled;
    bool shown = false;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDraw {};
};
