/*
 * Draws one of two stacked frames of a button's image strip, stretched to fill the given size.
 */
#include "editor/TwoFrameStrip.h"

namespace TwoFrameStrip
{
void drawFrame (juce::Graphics& g, const juce::Image& strip, bool lowerFrame, int width, int height)
{
    if (! strip.isValid())
        return;

    const int halfHeight = strip.getHeight() / 2;
    if (halfHeight <= 0)
        return;

    // An odd-height strip loses its last row: 101 rows give two 50-row frames, rows 0–49 and
    // 50–99.
    g.drawImage (strip,
                 0, 0, width, height,
                 0, lowerFrame ? halfHeight : 0, strip.getWidth(), halfHeight,
                 false);
}
} // namespace TwoFrameStrip
