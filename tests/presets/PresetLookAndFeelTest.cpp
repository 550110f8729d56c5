/*
 * Tests PresetLookAndFeel by rendering its popup-menu and combo-box drawing into software images
 * and checking pixels or the bounding box of what was drawn. draw paints into a cleared ARGB
 * image. drawnBounds finds the box of non-transparent pixels, optionally inside a sub-rectangle,
 * while sameImages and holdsColour compare pixels. The fixture's item helper draws one popup entry
 * with the given flags. The tests cover the set colours, the background, the highlight, disabled
 * entries, the tick column, the chevron strip, the separator and the combo-box font.
 */
#include "presets/PresetLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Draws into a transparent software image of the given size.
juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // The true argument clears the image, so every pixel left untouched has alpha 0, which
    // drawnBounds relies on.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g);
    return image;
}

// The smallest rectangle holding every pixel that was drawn on.
juce::Rectangle<int> drawnBounds (const juce::Image& image, juce::Rectangle<int> within)
{
    // Stays an empty rectangle when nothing was drawn; the flag lets the first drawn pixel start
    // the box, and later pixels widen it.
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}

juce::Rectangle<int> drawnBounds (const juce::Image& image)
{
    return drawnBounds (image, image.getBounds());
}

// Iterates over the first image's size only.
bool sameImages (const juce::Image& first, const juce::Image& second)
{
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (first.getPixelAt (x, y) != second.getPixelAt (x, y))
                return false;
    return true;
}

bool holdsColour (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;
    return false;
}

class PresetLook : public ::testing::Test
{
protected:
    // The arguments after the area are: not a separator, active, highlighted, ticked, has a
    // submenu, the text, then no shortcut, icon or text colour.
    juce::Image item (int width, int height, bool active, bool highlighted, bool ticked, bool subMenu, const juce::String& text)
    {
        // clang-format off
        return draw (width, height, [&] (juce::Graphics& g)
                     { look.drawPopupMenuItem (g, { 0, 0, width, height }, false, active, highlighted, ticked, subMenu, text, {}, nullptr, nullptr); });
        // clang-format on
    }

    PresetLookAndFeel look;
};

TEST_F (PresetLook, SetsItsThreeColoursAndKeepsTheRest)
{
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff3e4042));

    // A colour the class does not set must match the default LookAndFeel_V4 value.
    const juce::LookAndFeel_V4 base;
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               base.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    EXPECT_EQ (look.cornerSize, 0.0f);
}

TEST_F (PresetLook, ThePopupBackgroundIsPlainBlackToTheCorners)
{
    // The four corners and the centre must all be black, so nothing is rounded off.
    const auto image = draw (120, 80, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 120, 80); });

    for (auto point : { juce::Point<int> (0, 0), juce::Point<int> (119, 0), juce::Point<int> (0, 79), juce::Point<int> (119, 79), juce::Point<int> (60, 40) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), juce::Colours::black) << point.toString();
}

TEST_F (PresetLook, TheHighlightCoversTheWholeItem)
{
    const auto highlight = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    const auto image = item (300, 40, true, true, false, false, {});

    for (auto point : { juce::Point<int> (0, 0), juce::Point<int> (299, 0), juce::Point<int> (0, 39), juce::Point<int> (299, 39) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), highlight) << point.toString();
}

TEST_F (PresetLook, ADisabledEntryIsDrawnLikeAnEnabledOneAndNeverHighlighted)
{
    // Inactive under the mouse and active without the mouse must give identical images.
    const auto disabledUnderMouse = item (300, 40, false, true, false, false, "No Presets In Directory");
    const auto enabled = item (300, 40, true, false, false, false, "No Presets In Directory");

    EXPECT_TRUE (sameImages (disabledUnderMouse, enabled));
    EXPECT_TRUE (holdsColour (enabled, juce::Colours::antiquewhite)) << "the text is antique white";
    EXPECT_EQ (enabled.getPixelAt (0, 0).getAlpha(), 0) << "no highlight";
}

TEST_F (PresetLook, TheTickFillsTheIconColumnAndTheTextStartsAfterIt)
{
    const auto ticked = item (300, 40, true, false, true, false, {});

    const auto tick = look.getTickShape (1.0f);
    // Where the tick lands when scaled proportionally to fit the 60×40 icon column; the drawn box
    // must match it within a pixel.
    const auto expected = tick.getBounds().transformedBy (tick.getTransformToScaleToFit ({ 0.0f, 0.0f, 60.0f, 40.0f }, true));
    const auto drawn = drawnBounds (ticked).toFloat();
    EXPECT_NEAR (drawn.getX(), expected.getX(), 1.0f);
    EXPECT_NEAR (drawn.getRight(), expected.getRight(), 1.0f);
    EXPECT_NEAR (drawn.getY(), expected.getY(), 1.0f);
    EXPECT_NEAR (drawn.getBottom(), expected.getBottom(), 1.0f);
    // Proportional fitting fills at least one side of the column.
    EXPECT_TRUE (expected.getWidth() > 59.0f || expected.getHeight() > 39.0f) << "scaled to fit the column";

    const auto text = drawnBounds (item (300, 40, true, false, false, false, "Warm"));
    // The text begins within 6 pixels after the 60-pixel column.
    EXPECT_GE (text.getX(), 60);
    EXPECT_LT (text.getX(), 66);
}

TEST_F (PresetLook, AnItemNarrowerThanTheIconColumnDrawsNoText)
{
    // A 50-pixel item has no room past the 60-pixel column.
    EXPECT_TRUE (drawnBounds (item (50, 40, true, false, false, false, "Warm")).isEmpty());
}

TEST_F (PresetLook, TheChevronSitsInTheLastAscentOfTheItemAndTheTextEndsBeforeIt)
{
    const auto ascent = look.getPopupMenuFont().getAscent();
    // The chevron strip is the last ascent's width of the 300-pixel item; with an ascent of 14,
    // for example, it would start at 286.
    const auto stripStart = 300 - (int) ascent;

    const auto chevron = drawnBounds (item (300, 40, true, false, false, true, {})).toFloat();
    // A stroke of 2 with a mitered right-angle tip reaches about 1.4 past it.
    EXPECT_NEAR (chevron.getX(), (float) stripStart - 1.0f, 1.0f);
    // The chevron spans 0.35 ascent across and 0.7 ascent high, plus the stroke overshoot.
    EXPECT_NEAR (chevron.getRight(), (float) stripStart + 0.35f * ascent + 1.4f, 1.0f);
    EXPECT_NEAR (chevron.getCentreY(), 20.0f, 1.0f);
    EXPECT_NEAR (chevron.getHeight(), 0.7f * ascent + 1.4f, 1.5f);

    // Forty W's overflow the item, so the text must be cut short before the strip.
    const auto withText = item (300, 40, true, false, false, true, juce::String::repeatedString ("W", 40));
    const auto text = drawnBounds (withText, { 0, 0, stripStart - 2, 40 });
    EXPECT_LE (text.getRight(), stripStart - 20);
    // An 18-pixel band ending 2 pixels before the strip must stay empty.
    EXPECT_TRUE (drawnBounds (withText, { stripStart - 20, 0, 18, 40 }).isEmpty());
}

TEST_F (PresetLook, TheSeparatorIsOneFaintLineAcrossTheMiddle)
{
    // clang-format off
    const auto image = draw (300, 11, [&] (juce::Graphics& g)
                             { look.drawPopupMenuItem (g, { 0, 0, 300, 11 }, true, true, false, false, false, {}, {}, nullptr, nullptr); });
    // clang-format on

    const auto line = look.findColour (juce::PopupMenu::textColourId).withAlpha (0.3f);
    // In an item 11 pixels high, only the middle row at y = 5 holds the line, at the text colour's
    // 0.3 alpha. The samples at x = 3 and x = 296 show that it stops short of both ends.
    EXPECT_EQ (image.getPixelAt (150, 5).getAlpha(), line.getAlpha());
    EXPECT_EQ (image.getPixelAt (150, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (150, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (3, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (296, 5).getAlpha(), 0);
}

TEST_F (PresetLook, TheBoxTextUsesTheEmbeddedFontAtThirty)
{
    juce::ComboBox box;
    const auto font = look.getComboBoxFont (box);
    const auto embedded = PresetLookAndFeel::createEmbeddedFont();

    EXPECT_EQ (font.getHeight(), 30.0f);
    EXPECT_EQ (font.getTypefaceName(), embedded.getTypefaceName());
    // A typeface name different from the default font's shows that the embedded one was really
    // used.
    EXPECT_NE (font.getTypefaceName(), juce::Font (30.0f).getTypefaceName()) << "not the default font";
}
} // namespace
