/*
 * Builds strips whose frames encode their index in the red channel, with fixed green and blue and
 * full alpha. Paints components onto transparent canvases so that pixels can be decoded back into
 * frame indices.
 */
#include "StripImages.h"

namespace StripImages
{
namespace
{
constexpr juce::uint8 green = 0xc8;
constexpr juce::uint8 blue = 0x64;
} // namespace

juce::Colour colourOfFrame (int frame)
{
    jassert (frame >= 0 && frame < 64);
    // Red is frame * 4, so frame 63 gives 252, the largest value a byte holds; frame 64 would
    // overflow.
    return juce::Colour ((juce::uint8) (frame * 4), green, blue);
}

juce::Image makeStrip (int width, int frameHeight, int frameCount, int leftoverRows)
{
    // An RGB image is opaque, so every strip pixel has full alpha.
    juce::Image strip (juce::Image::RGB, width, frameHeight * frameCount + leftoverRows, false);
    juce::Graphics g (strip);
    for (int frame = 0; frame < frameCount; ++frame)
    {
        g.setColour (colourOfFrame (frame));
        g.fillRect (0, frame * frameHeight, width, frameHeight);
    }
    g.setColour (leftoverColour);
    g.fillRect (0, frameHeight * frameCount, width, leftoverRows);
    return strip;
}

int frameOfColour (juce::Colour pixel)
{
    // Blended or transparent pixels fail these checks, and so does a red value such as 6 that is
    // not a multiple of 4; all of these yield -1.
    if (pixel.getAlpha() != 0xff || pixel.getGreen() != green || pixel.getBlue() != blue || pixel.getRed() % 4 != 0)
        return -1;
    return pixel.getRed() / 4;
}

juce::Image paintIntoImage (juce::Component& component)
{
    // The canvas starts cleared, so any pixel the component leaves unpainted has alpha 0 and
    // decodes to -1.
    juce::Image canvas (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (canvas);
    component.paintEntireComponent (g, false);
    return canvas;
}

bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace StripImages
