#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>

// Pictures of the finished editor made from the bitmap files, for people to
// look at: the panel with every control at a middle frame, placed the way the
// editor places it, and a contact sheet of a few frames of every strip.
class EditorPreview
{
public:
    using Loader = std::function<juce::Image (const std::string& fileName)>;

    EditorPreview (Loader loadBitmap, juce::Typeface::Ptr typeface);

    // The editor as it paints itself at the given window width (2548 is the
    // design size, 637 the smallest window).
    juce::Image composite (int width) const;

    juce::Image contactSheet() const;

private:
    Loader load;
    juce::Typeface::Ptr typeface;
};
