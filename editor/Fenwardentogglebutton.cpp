/*
 * Paints a toggle from its two-frame strip through the shared frame helper, over its full bounds.
 */
#include "editor/Fenwardentogglebutton.h"

#include "editor/TwoFrameStrip.h"

Fenwardentogglebutton::Fenwardentogglebutton (const juce::String& name)
    : juce::ToggleButton (name)
{
}

void Fenwardentogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    // The frame flag is the state inverted, so off picks the lower frame.
    TwoFrameStrip::drawFrame (g, buttonImage, ! getToggleState(), getWidth(), getHeight());
}
