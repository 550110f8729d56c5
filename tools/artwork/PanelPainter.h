#pragma once

#include "tools/artwork/KnobPainter.h"
#include "tools/artwork/MeterPainter.h"

#include <juce_graphics/juce_graphics.h>

// Draws the editor's background: the brushed metal panel, its header and
// recessed plates, the name plate, the preset display, the meter window and
// everything printed around the controls. The moving parts are left to the
// film strips, whose frames start from crops of this picture.
class PanelPainter
{
public:
    PanelPainter (juce::Typeface::Ptr typeface, const KnobPainter& knobs, const MeterPainter& meters);

    juce::Image paint() const;

private:
    static void paintBrushedMetal (juce::Image& image);
    static void paintPlate (juce::Graphics& g, juce::Rectangle<float> area);
    static void paintScrew (juce::Graphics& g, juce::Point<float> centre, float angle);
    static void paintHoleGrille (juce::Graphics& g, juce::Rectangle<float> area);
    static void paintSlotVents (juce::Graphics& g, juce::Rectangle<float> area);
    void paintHeader (juce::Graphics& g) const;
    void paintNamePlate (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintPresetDisplay (juce::Graphics& g) const;

    juce::Typeface::Ptr typeface;
    const KnobPainter& knobs;
    const MeterPainter& meters;
};
