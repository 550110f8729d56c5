#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// Draws the rotary controls: the printed scale and label that stay on the
// panel, and the moving knob body that each film-strip frame adds on top.
// Everything is drawn in design coordinates.
class KnobPainter
{
public:
    explicit KnobPainter (juce::Typeface::Ptr typeface);

    struct Geometry
    {
        juce::Point<float> centre;
        float radius = 0.0f;      // outer edge of the knob's skirt
        float scaleRadius = 0.0f; // outer end of the scale ticks
        juce::Rectangle<float> labelArea;
        float labelHeight = 0.0f;
    };

    static Geometry geometryOf (const EditorLayout::Child& child);

    // Pointer angle of a 64-frame strip's frame: clockwise from 135 degrees
    // left of upright to 135 degrees right, upright half-way along the strip.
    static float knobAngle (int frame, int frameCount);
    // Pointer angle of the switch at position index 0 to 4, left to right over the top.
    static float switchAngle (int position);

    // Panel printing: ticks, numerals, label.
    void paintScale (juce::Graphics& g, const EditorLayout::Child& child) const;

    // The moving part, for one frame.
    void paintKnob (juce::Graphics& g, const EditorLayout::Child& child, float angle) const;

private:
    void paintKnobScale (juce::Graphics& g, const EditorLayout::Child& child, const Geometry& geometry) const;
    void paintSwitchScale (juce::Graphics& g, const EditorLayout::Child& child, const Geometry& geometry) const;
    static void paintShadow (juce::Graphics& g, juce::Point<float> centre, float radius);
    static void paintSkirt (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);
    static void paintCap (juce::Graphics& g, juce::Point<float> centre, float radius);
    static void paintPointer (juce::Graphics& g, juce::Point<float> centre, float from, float to, float angle, float thickness);
    static void paintSelectorFin (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

    juce::Typeface::Ptr typeface;
};
