#include "editor/FenwardenSimpleButton.h"

FenwardenSimpleButton::FenwardenSimpleButton (const juce::String& name)
    : juce::Button (name)
{
}

void FenwardenSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    if (! buttonImage.isValid())
        return;

    const int halfHeight = buttonImage.getHeight() / 2;
    if (halfHeight <= 0)
        return;

    g.drawImage (buttonImage,
                 0, 0, getWidth(), getHeight() / 2,
                 0, shouldDrawButtonAsDown ? halfHeight : 0, buttonImage.getWidth(), halfHeight,
                 false);
}
