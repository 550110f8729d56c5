#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle drawn from a two-frame strip over its whole bounds: the upper
// frame while on, the lower frame while off. Hovering and pressing change
// nothing on screen; it draws nothing while `buttonImage` is null.
class Fenwardentogglebutton : public juce::ToggleButton
{
public:
    explicit Fenwardentogglebutton (const juce::String& name);
    ~Fenwardentogglebutton() override = default;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image buttonImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fenwardentogglebutton)
};
