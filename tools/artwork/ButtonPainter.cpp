/*
 * Paints the preset push buttons and the link toggle in each frame's own coordinates. A push
 * button is a 46-unit square plate placed by plateArea, with a drop shadow, a vertical gradient, a
 * light inner rim, a dark outer rim and an icon chosen by member name; pressing lowers the plate
 * and its icon, lightens the shadow, darkens the face and turns the icon amber. The toggle spans
 * its whole frame less a 5-unit margin and carries a lamp and the word LINK; off darkens the lamp
 * and dims the text.
 */
#include "tools/artwork/ButtonPainter.h"

#include "tools/artwork/ArtworkStyle.h"

namespace
{
// Side of the square plate of every push button, in bitmap pixels.
constexpr float plateSize = 46.0f;
}

ButtonPainter::ButtonPainter (juce::Typeface::Ptr t) : typeface (std::move (t)) {}

juce::Rectangle<float> ButtonPainter::plateArea (const EditorLayout::Child& button)
{
    // The previous and next buttons overlap by a few units, so their plates
    // sit at the outer sides of their bitmaps; the others are centred.
    const auto width = (float) button.frameWidth;
    // Centred by default: a frame 60 wide gives x 7; the previous plate sits 2 from the left edge
    // and the next plate 2 from the right edge.
    auto x = (width - plateSize) * 0.5f;
    if (button.member == "previousButton")
        x = 2.0f;
    else if (button.member == "nextButton")
        x = width - plateSize - 2.0f;
    // The plate always starts 6 below the top of the frame, which leaves room for the highlight
    // rim and for the shadow below it.
    return { x, 6.0f, plateSize, plateSize };
}

void ButtonPainter::paintPushButton (juce::Graphics& g, const EditorLayout::Child& button, bool pressed) const
{
    const auto plate = plateArea (button);

    // Pressed, the shadow is lighter and offset only 1 instead of 2.5 downwards, so the plate
    // looks pushed into the panel.
    g.setColour (juce::Colours::black.withAlpha (pressed ? 0.45f : 0.6f));
    g.fillRoundedRectangle (plate.translated (0.0f, pressed ? 1.0f : 2.5f).expanded (1.5f), 9.0f);

    // Unpressed the face is light at the top and dark at the bottom; pressed it is darker and its
    // gradient runs from darker at the top to lighter at the bottom.
    const auto top = pressed ? juce::Colour (0xff1d2024) : juce::Colour (0xff565b62);
    const auto bottom = pressed ? juce::Colour (0xff2d3035) : juce::Colour (0xff25282c);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, plate.getY(), bottom, 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 8.0f);

    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.06f : 0.22f));
    g.drawRoundedRectangle (plate.reduced (1.0f), 7.0f, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (plate, 8.0f, 1.0f);

    g.setColour (pressed ? ArtworkStyle::accent : ArtworkStyle::ink);
    // Insetting by 13 on each side leaves a 20-unit square for the icon, which moves down 1 with
    // the pressed plate.
    paintIcon (g, button.member, plate.reduced (13.0f).translated (0.0f, pressed ? 1.0f : 0.0f));
}

void ButtonPainter::paintIcon (juce::Graphics& g, std::string_view member, juce::Rectangle<float> area)
{
    juce::Path icon;
    // Both arrows share one triangle: the flat side lies 2 inside one edge of the area and the
    // point 1 inside the opposite edge, at the vertical centre.
    if (member == "previousButton" || member == "nextButton")
    {
        const auto left = member == "previousButton";
        icon.addTriangle (left ? area.getRight() - 2.0f : area.getX() + 2.0f, area.getY(),
                          left ? area.getRight() - 2.0f : area.getX() + 2.0f, area.getBottom(),
                          left ? area.getX() + 1.0f : area.getRight() - 1.0f, area.getCentreY());
        icon = icon.createPathWithRoundedCorners (2.0f);
        g.fillPath (icon);
    }
    else if (member == "saveButton")
    {
        // A disk: body with a shutter at the top and a label below.
        icon.addRoundedRectangle (area, 2.5f);
        icon.addRectangle (area.getX() + area.getWidth() * 0.25f, area.getY() + 2.5f, area.getWidth() * 0.42f, area.getHeight() * 0.3f);
        icon.addRoundedRectangle (area.getX() + 4.0f, area.getY() + area.getHeight() * 0.5f, area.getWidth() - 8.0f, area.getHeight() * 0.42f, 1.0f);
        // Even-odd filling turns the shutter and the label, which lie inside the body, into holes
        // through which the plate shows.
        icon.setUsingNonZeroWinding (false);
        g.fillPath (icon);
    }
    else if (member == "deleteButton")
    {
        // A bin: lid with handle, tapered body with three grooves.
        const auto w = area.getWidth();
        const auto x = area.getX();
        const auto y = area.getY();
        // The lid and its handle are filled directly instead of being added to the path, so the
        // even-odd fill of body and grooves cannot cut holes into them.
        g.fillRoundedRectangle (x, y + 2.5f, w, 3.0f, 1.0f);
        g.fillRoundedRectangle (x + w * 0.36f, y, w * 0.28f, 3.5f, 1.0f);
        icon.startNewSubPath (x + 2.0f, y + 7.5f);
        icon.lineTo (x + w - 2.0f, y + 7.5f);
        icon.lineTo (x + w - 4.5f, area.getBottom());
        icon.lineTo (x + 4.5f, area.getBottom());
        icon.closeSubPath();
        for (int i = 0; i < 3; ++i)
        {
            // The three grooves sit at 32%, 50% and 68% of the width; even-odd filling cuts them
            // out of the body.
            const auto gx = x + w * (0.32f + 0.18f * (float) i);
            icon.addRectangle (gx - 0.9f, y + 10.0f, 1.8f, area.getHeight() - 13.0f);
        }
        icon.setUsingNonZeroWinding (false);
        g.fillPath (icon);
    }
}

void ButtonPainter::paintToggle (juce::Graphics& g, const EditorLayout::Child& toggle, bool on) const
{
    // The toggle's plate fills the whole frame less 5 on every side.
    const auto plate = juce::Rectangle<float> ((float) toggle.frameWidth, (float) toggle.frameHeight).reduced (5.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (plate.translated (0.0f, 3.0f).expanded (2.0f), 16.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4e55), 0.0f, plate.getY(),
                                             juce::Colour (0xff202326), 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 15.0f);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRoundedRectangle (plate.reduced (1.5f), 14.0f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.drawRoundedRectangle (plate, 15.0f, 2.0f);

    // The lamp: lit amber with a halo when linked, a dark lens when not.
    const auto lamp = juce::Rectangle<float> (22.0f, 22.0f).withCentre ({ plate.getX() + 21.0f, plate.getCentreY() });
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillEllipse (lamp.expanded (4.0f));
    // When on, an amber halo wider than the lamp goes down first, then a radial gradient from a
    // pale highlight up and left of centre to amber at the lower right.
    if (on)
    {
        g.setColour (ArtworkStyle::accent.withAlpha (0.35f));
        g.fillEllipse (lamp.expanded (3.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffe2a8), lamp.getCentreX() - 4.0f, lamp.getCentreY() - 5.0f,
                                                 ArtworkStyle::accent, lamp.getRight(), lamp.getBottom(), true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a3a28), lamp.getCentreX() - 4.0f, lamp.getCentreY() - 5.0f,
                                                 juce::Colour (0xff1a140e), lamp.getRight(), lamp.getBottom(), true));
    }
    g.fillEllipse (lamp);

    // As large as the plate allows: the toggle is shown at half its pixel size.
    const auto text = plate.withTrimmedLeft (36.0f).withTrimmedRight (2.0f);
    ArtworkStyle::printText (g, "LINK", text, ArtworkStyle::font (typeface, 44.0f),
                             on ? ArtworkStyle::ink : ArtworkStyle::inkDim);
}
