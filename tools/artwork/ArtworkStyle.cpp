/*
 * Holds the helpers that every painter shares: a lookup of the printed label and of the bipolar
 * flag by control member name, a font built from the typeface with optional tracking, shadowed
 * text printing and a conversion of layout rectangles to float. Any member not listed gets an
 * empty label and counts as not bipolar.
 */
#include "tools/artwork/ArtworkStyle.h"

namespace ArtworkStyle
{
std::string_view labelFor (std::string_view member)
{
    if (member == "driveSlider") return "DRIVE";
    if (member == "outputSlider") return "OUTPUT";
    if (member == "intrimSlider") return "INPUT TRIM";
    if (member == "outtrimSlider") return "OUTPUT TRIM";
    if (member == "drymixSlider") return "DRY MIX";
    if (member == "lpSlider") return "LOW PASS";
    if (member == "hpSlider") return "HIGH PASS";
    if (member == "boostSlider") return "BOOST";
    // Any other member gets an empty view, which prints nothing.
    return {};
}

bool isBipolar (std::string_view member)
{
    return member == "intrimSlider" || member == "outtrimSlider";
}

juce::Font font (const juce::Typeface::Ptr& typeface, float height, float tracking)
{
    juce::Font f (typeface);
    f.setHeight (height);
    f.setExtraKerningFactor (tracking);
    return f;
}

void printText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    // The shadow offset grows with the font: 5% of the height, but at least 1.5, so a 44-unit font
    // gets 2.2 and a 22-unit font 1.5.
    const auto shadowOffset = juce::jmax (1.5f, font.getHeight() * 0.05f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The shadow is drawn first so that the ink drawn second covers all of it except its lower
    // edge.
    g.drawText (text, area.translated (0.0f, shadowOffset), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

juce::Rectangle<float> toFloat (const EditorLayout::Rect& r)
{
    return { (float) r.x, (float) r.y, (float) r.width, (float) r.height };
}
}
