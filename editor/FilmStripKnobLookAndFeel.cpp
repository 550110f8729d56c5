/*
 * Maps a slider's value to a frame of its film strip and copies that frame unscaled to the
 * slider's top-left corner; the knob constructor takes the frame constants from the layout table,
 * with the frame count minus one as the last index.
 */
#include "editor/FilmStripKnobLookAndFeel.h"

#include "editor/EditorBitmaps.h"

#include <cmath>

FilmStripKnobLookAndFeel::FilmStripKnobLookAndFeel (juce::Image strip, Frames framesOfStrip)
    : stripImage (std::move (strip)), frames (framesOfStrip)
{
}

FilmStripKnobLookAndFeel::FilmStripKnobLookAndFeel (const EditorLayout::Child& knob)
    : FilmStripKnobLookAndFeel (EditorBitmaps::of (knob), { knob.frameWidth, knob.frameHeight, knob.frameCount - 1 })
{
}

int FilmStripKnobLookAndFeel::frameIndexFor (double value, double minimum, double maximum, int lastFrameIndex) noexcept
{
    const double position = (value - minimum) / (maximum - minimum);
    // Example: value 0.5 in the range 0 to 1 with last index 63 gives 31.5, rounded up to frame
    // 32; any value just above the minimum already shows frame 1.
    const double frame = std::ceil (position * (double) lastFrameIndex);

    // Compared before the conversion to int, which is undefined for values
    // outside its range and for NaN.
    if (! (frame > 0.0))
        return 0;
    if (frame > (double) lastFrameIndex)
        return lastFrameIndex;
    return (int) frame;
}

void FilmStripKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int, int,
                                                 float, float, float, juce::Slider& slider)
{
    if (! stripImage.isValid())
        return;

    const int frame = frameIndexFor (slider.getValue(), slider.getMinimum(), slider.getMaximum(), frames.lastIndex);

    // Source and destination use the same frame size, so the strip is never scaled.
    g.drawImage (stripImage,
                 x, y, frames.width, frames.height,
                 0, frame * frames.height, frames.width, frames.height,
                 false);
}
