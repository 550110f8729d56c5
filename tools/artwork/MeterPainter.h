#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// Draws the level meters: the glass window on the panel, and per frame a
// column of lamp segments, lit from the bottom. Segment rows are placed in
// design coordinates, so the two strips line up although their rectangles
// start one unit apart.
class MeterPainter
{
public:
    static constexpr int segments = 24;

    // The window behind both strips, in design coordinates.
    static juce::Rectangle<float> windowArea();

    // Segments lit in a frame: none in frame 0, at least one from frame 1 on, all
    // in the last frame.
    static int litSegments (int frame, int frameCount);

    void paintWindow (juce::Graphics& g) const;
    void paintFrame (juce::Graphics& g, const EditorLayout::Child& meter, int frame, int frameCount) const;
};
