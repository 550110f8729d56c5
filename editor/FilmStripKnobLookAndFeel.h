#pragma once

#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a rotary slider as one frame of a vertical film strip, chosen from
// the slider's value; everything else a slider draws (such as its value
// pop-up) keeps the base look. The knob classes of the editor are this class
// with the strip and frames of their knob in the editor's table.
class FilmStripKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The frame constants of a strip: frame i lies in the rows from
    // i * frameHeight to (i + 1) * frameHeight - 1.
    struct Frames
    {
        int width;
        int height;
        int lastIndex;
    };

    FilmStripKnobLookAndFeel (juce::Image strip, Frames frames);
    // The knob's strip, decoded through the image cache so that every user
    // of the same resource shares one decoded copy, and its frames.
    explicit FilmStripKnobLookAndFeel (const EditorLayout::Child& knob);
    ~FilmStripKnobLookAndFeel() override = default;

    // Draws the frame for the slider's value at (x, y), one strip pixel per
    // unit, whatever the width and height of the area.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    // The frame for `value` in the range `minimum` to `maximum`: the
    // position along the range, linear in the value, times the last frame
    // index, rounded up. Clamped to the strip's frames; an empty range or
    // a value that is not a number shows frame 0.
    static int frameIndexFor (double value, double minimum, double maximum, int lastFrameIndex) noexcept;

    juce::Image stripImage;
    const Frames frames;
};
