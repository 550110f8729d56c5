#include "editor/Fenwardentogglebutton.h"

Fenwardentogglebutton::Fenwardentogglebutton (const juce::String& name)
    : juce::ToggleButton (name)
{
}

void Fenwardentogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    if (! buttonImage.isValid())
        return;

    const int halfHeight = buttonImage.getHeight() / 2;
    if (halfHeight <= 0)
        return;

    g.drawImage (buttonImage,
                 0, 0, getWidth(), getHeight(),
                 0, getToggleState() ? 0 : halfHeight, buttonImage.getWidth(), halfHeight,
                 false);
}
