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

    // The editor at its design size.
    juce::Image composite() const;

    // The composite scaled as the editor scales it, to the given width.
    static juce::Image scaled (const juce::Image& composite, int width);

    juce::Image contactSheet() const;

private:
    Loader load;
    juce::Typeface::Ptr typeface;
};
