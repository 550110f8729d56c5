/*
 * Draws the preset combo box and its popup menus on top of the V4 look. The constructor makes the
 * box's outline and background transparent and sets the popup background colour, but
 * drawPopupMenuBackground paints black regardless, rounded by cornerSize. Each menu item is laid
 * out from left to right: a fixed icon column holding an icon or a scaled tick, then the text in
 * the embedded font, with a chevron taken off the right edge for sub-menus. A shortcut is drawn
 * right-aligned in a smaller copy of that font.
 */
#include "presets/PresetLookAndFeel.h"

#include <BinaryData.h>

namespace
{
constexpr float fontHeight = 30.0f;
// The column left of every item's text that holds the tick or the icon.
constexpr int iconColumnWidth = 60;
constexpr int iconGap = 30;
constexpr int textGapBeforeChevron = 20;
constexpr float iconOpacity = 0.55f;
constexpr float chevronSize = 0.35f;

// A rounded rectangle; without corners a plain one, which the path filler
// would leave a shade short of opaque along its right and bottom edges.
void fillWithCorners (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    if (corner > 0.0f)
        g.fillRoundedRectangle (area, corner);
    else
        g.fillRect (area);
}
} // namespace

PresetLookAndFeel::PresetLookAndFeel()
{
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff3e4042));
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

// Each call creates the typeface from the embedded data again; nothing here keeps it between
// calls.
juce::Font PresetLookAndFeel::createEmbeddedFont()
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_1,
                                                                   (size_t) BinaryData::temp_binary_data_1Size);
    return juce::Font (typeface).withHeight (fontHeight);
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return createEmbeddedFont();
}

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::black);
    fillWithCorners (g, { 0.0f, 0.0f, (float) width, (float) height }, cornerSize);
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted,
                                           bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Removes about half the height so that the 1-unit line lands at the vertical centre; a
        // height of 21 gives roundToInt (10.0) = 10 rows removed.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRoundedRectangle (r.removeFromTop (1).toFloat(), 1.0f);
        return;
    }

    // Disabled entries keep the normal text colour; they only never light up.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        fillWithCorners (g, area.toFloat(), cornerSize);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // Plain items ignore the text colour ids and always use antique white.
        g.setColour (juce::Colours::antiquewhite);
    }

    const auto font = createEmbeddedFont();
    g.setFont (font);

    auto r = area;
    // The column is removed from every item, ticked or not, so every item's text starts at the
    // same x.
    const auto iconArea = r.removeFromLeft (iconColumnWidth).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, iconOpacity);
        // Only an icon adds this extra gap; a tick sits inside the column with no gap after it.
        r.removeFromLeft (iconGap);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        const auto tickBounds = tick.getBounds();

        // An empty column or an empty tick leaves nothing to scale into, so the tick is filled at
        // its unscaled size.
        if (iconArea.isEmpty() || tickBounds.isEmpty())
            g.fillPath (tick);
        else
            g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // Sized from the base popup font, whatever font the text uses.
        const auto ascent = getPopupMenuFont().getAscent();
        // Takes a strip one ascent wide off the right edge. The chevron spans 0.35 ascent to the
        // right and 0.35 ascent above and below the centre, so an ascent of 20 gives an arrow 7
        // wide and 14 tall.
        const auto x = (float) r.removeFromRight ((int) ascent).getX();
        const auto centreY = (float) (r.getY() + r.getHeight() / 2);

        juce::Path chevron;
        chevron.startNewSubPath (x, centreY - chevronSize * ascent);
        chevron.lineTo (x + chevronSize * ascent, centreY);
        chevron.lineTo (x, centreY + chevronSize * ascent);

        g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // This gap is removed even when there is no chevron, so the text never reaches the right edge.
    r.removeFromRight (textGapBeforeChevron);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // Uses the same rectangle as the text, but right-aligned, at 0.75 of the font's height
        // (22.5 for the 30-unit font).
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}
