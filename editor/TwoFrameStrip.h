#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The image buttons' strips hold two frames one above the other.
namespace TwoFrameStrip
{
// Draws the upper or the lower frame of `strip` into (0, 0, width, height);
// draws nothing for a null strip or one under two rows high.
void drawFrame (juce::Graphics& g, const juce::Image& strip, bool lowerFrame, int width, int height);
}
