#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A push button drawn from a two-frame strip: the upper frame normally, the
// lower frame while the button is held down, into the upper half of its
// bounds. It draws nothing else, and nothing while `buttonImage` is null.
class FenwardenSimpleButton : public juce::Button
{
public:
    explicit FenwardenSimpleButton (const juce::String& name);
    ~FenwardenSimpleButton() override = default;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image buttonImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenwardenSimpleButton)
};
