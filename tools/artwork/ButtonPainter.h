#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// Draws the preset buttons (upper frame normal, lower frame pressed) and the
// link toggle (upper frame on, lower frame off). Both have transparent
// surroundings; each frame is drawn in the bitmap's own pixels.
class ButtonPainter
{
public:
    explicit ButtonPainter (juce::Typeface::Ptr typeface);

    void paintPushButton (juce::Graphics& g, const EditorLayout::Child& button, bool pressed) const;
    void paintToggle (juce::Graphics& g, const EditorLayout::Child& toggle, bool on) const;

private:
    static juce::Rectangle<float> plateArea (const EditorLayout::Child& button);
    static void paintIcon (juce::Graphics& g, std::string_view member, juce::Rectangle<float> area);

    juce::Typeface::Ptr typeface;
};
