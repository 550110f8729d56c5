/*
 * Paints the level meters: a static glass window covering both strips, and per frame a column of
 * lamps whose lit count grows with the frame index. Lamp rows come from fixed design-space
 * constants rather than each strip's rectangle, so both strips' rows sit at the same heights. Only
 * x and width come from the strip.
 */
#include "tools/artwork/MeterPainter.h"

#include "tools/artwork/ArtworkStyle.h"

namespace
{
// Vertical span of the lamp column: 388 units shared by 24 segments gives a pitch of about 16.17.
constexpr float columnTop = 354.0f;
constexpr float columnBottom = 742.0f;

// With 24 segments, index 0 is the bottom lamp: indices 20 to 23 are red, 15 to 19 amber and 0 to
// 14 green.
juce::Colour segmentColour (int index)
{
    if (index >= MeterPainter::segments - 4)
        return juce::Colour (0xffff4b3a); // red: the loudest four
    if (index >= MeterPainter::segments - 9)
        return juce::Colour (0xffffb43c); // amber
    return juce::Colour (0xff5be070);     // green
}
}

juce::Rectangle<float> MeterPainter::windowArea()
{
    const auto& left = EditorLayout::child (EditorLayout::ChildId::meterStripLeft);
    const auto& right = EditorLayout::child (EditorLayout::ChildId::meterStripRight);
    return ArtworkStyle::toFloat (left.bounds).getUnion (ArtworkStyle::toFloat (right.bounds)).expanded (14.0f, 14.0f);
}

int MeterPainter::litSegments (int frame, int frameCount)
{
    // Rounded up, so that any level above silence lights the first lamp.
    const auto last = frameCount - 1;
    // Integer ceiling of frame * segments / last; frameCount must be at least 2 because last is
    // the divisor. With 64 frames, last is 63: frame 0 gives 62/63 = 0, frame 1 gives 86/63 = 1,
    // frame 63 gives 1574/63 = 24.
    return (frame * segments + last - 1) / last;
}

void MeterPainter::paintWindow (juce::Graphics& g) const
{
    const auto window = windowArea();
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRoundedRectangle (window.expanded (3.0f).translated (0.0f, 2.0f), 12.0f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (window.expanded (3.0f), 12.0f);
    g.setColour (ArtworkStyle::glass);
    g.fillRoundedRectangle (window, 10.0f);

    // The window's inner shadow along its top edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.8f), 0.0f, window.getY(),
                                             juce::Colours::transparentBlack, 0.0f, window.getY() + 14.0f, false));
    g.fillRoundedRectangle (window.withHeight (14.0f), 10.0f);
}

void MeterPainter::paintFrame (juce::Graphics& g, const EditorLayout::Child& meter, int frame, int frameCount) const
{
    const auto lit = litSegments (frame, frameCount);
    const auto pitch = (columnBottom - columnTop) / (float) segments;
    const auto column = ArtworkStyle::toFloat (meter.bounds).reduced (13.0f, 0.0f);

    for (int i = 0; i < segments; ++i)
    {
        const auto bottom = columnBottom - pitch * (float) i;
        // Each lamp is inset 2.5 from both ends of its pitch cell, leaving 5 units between lamps;
        // segment 0 spans about 728.3 to 739.5.
        const juce::Rectangle<float> lamp (column.getX(), bottom - pitch + 2.5f, column.getWidth(), pitch - 5.0f);
        const auto colour = segmentColour (i);

        if (i < lit)
        {
            g.setColour (colour.withAlpha (0.22f));
            g.fillRoundedRectangle (lamp.expanded (5.0f, 3.5f), 5.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (lamp, 2.5f);
            g.setColour (juce::Colours::white.withAlpha (0.45f));
            g.fillRoundedRectangle (lamp.reduced (3.0f, 0.0f).withHeight (2.5f).translated (0.0f, 1.5f), 1.2f);
        }
        else
        {
            // Unlit lamps keep a dim, desaturated tint of their zone colour, so the green, amber
            // and red bands stay visible.
            g.setColour (colour.withMultipliedSaturation (0.55f).withMultipliedBrightness (0.2f));
            g.fillRoundedRectangle (lamp, 2.5f);
        }
    }
}
