#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Film strips made for the tests: every frame is filled with a colour of its
// own, so a painted pixel tells which frame was drawn.
namespace StripImages
{
juce::Colour colourOfFrame (int frame);

// Rows below the last whole frame (see makeStrip) have this colour.
const juce::Colour leftoverColour { 0xff10f0f0 };

// A strip of `frameCount` frames of `width` x `frameHeight` pixels, stacked
// from the top, followed by `leftoverRows` rows of leftoverColour.
juce::Image makeStrip (int width, int frameHeight, int frameCount, int leftoverRows = 0);

// The frame whose colour `pixel` has; -1 for a pixel that is no frame's,
// such as a transparent one.
int frameOfColour (juce::Colour pixel);

// A transparent canvas of the component's size with the component painted
// into it.
juce::Image paintIntoImage (juce::Component& component);

bool isTransparent (const juce::Image& image);
} // namespace StripImages
