/*
 * Paints a push button from its two-frame strip, passing the pressed state and half the
 * component's height to the shared frame helper.
 */
#include "editor/FenwardenSimpleButton.h"

#include "editor/TwoFrameStrip.h"

FenwardenSimpleButton::FenwardenSimpleButton (const juce::String& name)
    : juce::Button (name)
{
}

void FenwardenSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    TwoFrameStrip::drawFrame (g, buttonImage, shouldDrawButtonAsDown, getWidth(), getHeight() / 2);
}
