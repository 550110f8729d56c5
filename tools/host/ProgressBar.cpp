/*
 * Draws a text progress bar that is rewritten in place with a carriage return. It draws only when
 * the stream is a terminal, and is held back by a start delay and a redraw interval.
 */
#include "tools/host/ProgressBar.h"

#include <algorithm>
#include <string>

#include <unistd.h>

namespace
{
constexpr auto delayBeforeShowing = std::chrono::milliseconds (500);
constexpr auto redrawInterval = std::chrono::milliseconds (100);
constexpr int barWidth = 40;
} // namespace

// The total is clamped to at least 1, which keeps draw from dividing by zero on an empty input.
ProgressBar::ProgressBar (int64_t totalUnits, std::FILE* streamToUse)
    : stream (streamToUse),
      total (std::max<int64_t> (totalUnits, 1)),
      enabled (::isatty (::fileno (streamToUse)) != 0)
{
}

ProgressBar::~ProgressBar()
{
    // An interrupted render still leaves the terminal on a fresh line.
    if (shown)
        std::fputc ('\n', stream);
}

void ProgressBar::update (int64_t doneUnits)
{
    if (! enabled)
        return;

    const auto now = Clock::now();
    // lastDraw starts at the clock's epoch, so the first update after the 500 ms delay always
    // draws.
    if (now - start < delayBeforeShowing || now - lastDraw < redrawInterval)
        return;

    lastDraw = now;
    draw (doneUnits);
}

void ProgressBar::finish()
{
    if (! shown)
        return;

    // Redraws at 100 percent, then clears shown so the destructor does not add a second newline.
    draw (total);
    std::fputc ('\n', stream);
    shown = false;
}

void ProgressBar::draw (int64_t doneUnits)
{
    const auto fraction = std::clamp ((double) doneUnits / (double) total, 0.0, 1.0);
    // Done 250 of 1000 gives a fraction of 0.25: 10 of the 40 cells are filled and the bar shows
    // "25%".
    const auto filled = (int) (fraction * barWidth);

    const std::string bar = std::string ((size_t) filled, '#') + std::string ((size_t) (barWidth - filled), ' ');
    std::fprintf (stream, "\rRendering [%s] %3d%%", bar.c_str(), (int) (fraction * 100.0));
    std::fflush (stream);
    shown = true;
}
