/*
 * Builds the opaque background image for the editor at design size. paint first writes
 * brushed-metal pixels directly. A Graphics context then layers the header, recessed plates, plate
 * contents, screws, the meter window with its labels, and the printed scales of knobs and boost
 * switches. Each step draws over the earlier ones, so the call order is the stacking order. The
 * knob and meter painters are held by reference and must outlive this object.
 */
#include "tools/artwork/PanelPainter.h"

#include "tools/artwork/ArtworkStyle.h"

#include <cmath>

namespace
{
constexpr float width = (float) EditorLayout::designWidth;
constexpr float height = (float) EditorLayout::designHeight;
constexpr float headerHeight = 200.0f;
// All five plates share this vertical span, 1196 units tall.
constexpr float plateTop = 236.0f;
constexpr float plateBottom = 1432.0f;

const juce::Rectangle<float> namePlate { 48.0f, plateTop, 610.0f, plateBottom - plateTop };
const juce::Rectangle<float> filterPlate { 688.0f, plateTop, 256.0f, plateBottom - plateTop };
const juce::Rectangle<float> drivePlate { 1050.0f, plateTop, 450.0f, plateBottom - plateTop };
const juce::Rectangle<float> ventPlate { 1540.0f, plateTop, 384.0f, plateBottom - plateTop };
const juce::Rectangle<float> trimPlate { 1948.0f, plateTop, 384.0f, plateBottom - plateTop };
}

PanelPainter::PanelPainter (juce::Typeface::Ptr t, const KnobPainter& k, const MeterPainter& m)
    : typeface (std::move (t)), knobs (k), meters (m)
{
}

juce::Image PanelPainter::paint() const
{
    juce::Image image (juce::Image::RGB, EditorLayout::designWidth, EditorLayout::designHeight, true);
    // Runs before the Graphics context is made and before anything else is drawn, because it sets
    // every pixel and would overwrite earlier drawing.
    paintBrushedMetal (image);

    juce::Graphics g (image);
    paintHeader (g);

    // Plates go down before their contents, so the name plate text, grille and vents sit on the
    // darkened plates.
    for (auto plate : { namePlate, filterPlate, drivePlate, ventPlate, trimPlate })
        paintPlate (g, plate);

    paintNamePlate (g, namePlate);
    paintSlotVents (g, ventPlate.reduced (46.0f, 60.0f));

    // Right-hand ear with its mounting screws.
    for (auto y : { 300.0f, 1370.0f })
        paintScrew (g, { 2440.0f, y }, y * 0.01f);
    // Every screw's cross angle comes from its position, so no two match: the ear screws at y 300
    // and 1370 turn 3.0 and 13.7 radians, and the top-left corner screw turns 0.072 + 0.048 =
    // 0.12.
    for (auto corner : { juce::Point<float> (24.0f, 24.0f), { width - 24.0f, 24.0f }, { 24.0f, height - 24.0f }, { width - 24.0f, height - 24.0f } })
        paintScrew (g, corner, corner.x * 0.003f + corner.y * 0.002f);

    meters.paintWindow (g);
    const auto window = MeterPainter::windowArea();
    const auto labelFont = ArtworkStyle::font (typeface, 36.0f, 0.08f);
    // The caption's 44-unit band ends 14 above the window's top edge.
    ArtworkStyle::printText (g, "LEVEL", window.withY (window.getY() - 58.0f).withHeight (44.0f), labelFont, ArtworkStyle::ink);
    const auto& left = EditorLayout::child (EditorLayout::ChildId::meterStripLeft);
    const auto& right = EditorLayout::child (EditorLayout::ChildId::meterStripRight);
    const auto channelFont = ArtworkStyle::font (typeface, 34.0f);
    // Each channel letter is centred across its own strip's width, 8 below the window; the pointer
    // comparison picks L or R.
    for (const auto* meter : { &left, &right })
        ArtworkStyle::printText (g, meter == &left ? "L" : "R",
                                 { (float) meter->bounds.x, window.getBottom() + 8.0f, (float) meter->bounds.width, 34.0f },
                                 channelFont, ArtworkStyle::inkDim);

    // Only knob and boost-switch children get a printed scale; other kinds are skipped.
    for (const auto& child : EditorLayout::children)
        if (child.kind == EditorLayout::ChildKind::knob || child.kind == EditorLayout::ChildKind::boostSwitch)
            knobs.paintScale (g, child);

    ArtworkStyle::printText (g, "TRIM & MIX", trimPlate.withHeight (52.0f).translated (0.0f, 8.0f),
                             ArtworkStyle::font (typeface, 34.0f, 0.16f), ArtworkStyle::inkDim);
    return image;
}

void PanelPainter::paintBrushedMetal (juce::Image& image)
{
    // Brushed metal: every row has its own slight brightness and a slow ripple
    // along it, so the grain runs horizontally. Values change smoothly along a
    // row, which keeps the film strips that carry crops of it small.
    juce::Random random (20261217);
    // The fixed seed gives the same grain on every run. Each row draws four random values in a set
    // order, so reordering or adding draws changes the whole pattern.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto base = ArtworkStyle::panel;
    float grain = 0.0f;

    for (int y = 0; y < pixels.height; ++y)
    {
        // Grain is smoothed from row to row: each row keeps 55% of the previous value and adds a
        // fresh term of at most ±2.025, so neighbouring rows differ only slightly.
        grain = 0.55f * grain + 0.45f * (random.nextFloat() - 0.5f) * 9.0f;
        const auto rippleAmount = random.nextFloat() * 2.0f;
        const auto ripplePhase = random.nextFloat() * 6.283f;
        // Rates of 0.002 to 0.006 radians per pixel give ripple periods of about 1047 to 3142
        // pixels.
        const auto rippleRate = 0.002f + random.nextFloat() * 0.004f;
        // +10 at the top row, 0 half-way down, and about −10 at the bottom.
        const auto light = 10.0f * (1.0f - 2.0f * (float) y / height); // lit from above

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto edge = (float) x / width - 0.5f;
            // The edge term darkens towards the sides: 0 at the centre column, down to −3.5 at the
            // left and right edges.
            const auto shade = grain + rippleAmount * std::sin ((float) x * rippleRate + ripplePhase) + light - 14.0f * edge * edge;
            // The same shade is added to all three channels, then rounded and clamped to 0..255,
            // so brightness shifts without a change of hue.
            const auto channel = [shade] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround ((float) c + shade)); };
            pixels.setPixelColour (x, y, juce::Colour (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue())));
        }
    }
}

void PanelPainter::paintPlate (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A recessed plate: darker inside, shadowed along its top edge and caught
    // by the light along its bottom edge.
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    // The highlight outline, 2 lower, is drawn first so the darkening fill covers all of it but
    // the bottom edge.
    g.drawRoundedRectangle (area.translated (0.0f, 2.0f), 14.0f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (area, 14.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), 0.0f, area.getY(),
                                             juce::Colours::transparentBlack, 0.0f, area.getY() + 18.0f, false));
    g.fillRoundedRectangle (area.withHeight (18.0f), 14.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (area, 14.0f, 1.5f);
}

void PanelPainter::paintScrew (juce::Graphics& g, juce::Point<float> centre, float angle)
{
    const auto head = juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (head.expanded (2.0f).translated (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc9ccd0), head.getX(), head.getY(),
                                             juce::Colour (0xff55585d), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);

    // Cross-head recess, turned a little differently for every screw.
    g.setColour (juce::Colour (0xff26282b));
    const auto rotate = juce::AffineTransform::rotation (angle, centre.x, centre.y);
    for (auto turn : { 0.0f, juce::MathConstants<float>::halfPi })
    {
        juce::Path slot;
        slot.addRoundedRectangle (centre.x - 8.0f, centre.y - 1.8f, 16.0f, 3.6f, 1.5f);
        // Each slot is first turned by its own quarter-turn, then by the screw's angle, both about
        // the centre, which gives a cross at that angle.
        g.fillPath (slot, juce::AffineTransform::rotation (turn, centre.x, centre.y).followedBy (rotate));
    }
}

void PanelPainter::paintHoleGrille (juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float pitch = 30.0f;
    constexpr float hole = 17.0f;
    int row = 0;
    // Rows step pitch × 0.866, about 26, and odd rows shift by half a pitch, which puts the holes
    // on a hexagonal lattice. A hole is placed only while its centre lies more than 8.5 inside the
    // far edges.
    for (auto y = area.getY() + hole; y < area.getBottom() - hole * 0.5f; y += pitch * 0.866f, ++row)
    {
        const auto offset = (row % 2) * pitch * 0.5f;
        for (auto x = area.getX() + hole + offset; x < area.getRight() - hole * 0.5f; x += pitch)
        {
            const auto circle = juce::Rectangle<float> (hole, hole).withCentre ({ x, y });
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.fillEllipse (circle.translated (0.0f, 1.5f));
            g.setColour (juce::Colour (0xff08090a));
            g.fillEllipse (circle);
        }
    }
}

void PanelPainter::paintSlotVents (juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float pitch = 44.0f;
    constexpr float slot = 16.0f;
    // Only whole slots fit. For the vent area, which starts at 296 and is 1076 tall, slots start
    // at 296 + 44k for k from 0 to 24, so there are 25 in all.
    for (auto y = area.getY(); y + slot <= area.getBottom(); y += pitch)
    {
        const juce::Rectangle<float> vent (area.getX(), y, area.getWidth(), slot);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRoundedRectangle (vent.translated (0.0f, 2.0f), slot * 0.5f);
        g.setColour (juce::Colour (0xff08090a));
        // A corner radius of half the height makes both ends fully round.
        g.fillRoundedRectangle (vent, slot * 0.5f);
    }
}

void PanelPainter::paintHeader (juce::Graphics& g) const
{
    // The header darkens from 5% to 30% black over its 200 units, then a dark 3-unit line and a
    // 2-unit highlight mark its lower edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.05f), 0.0f, 0.0f,
                                             juce::Colours::black.withAlpha (0.3f), 0.0f, headerHeight, false));
    g.fillRect (0.0f, 0.0f, width, headerHeight);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (0.0f, headerHeight, width, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.fillRect (0.0f, headerHeight + 3.0f, width, 2.0f);

    ArtworkStyle::printText (g, "BRINDLEWICK", { 70.0f, 70.0f, 700.0f, 60.0f },
                             ArtworkStyle::font (typeface, 46.0f, 0.32f), ArtworkStyle::ink, juce::Justification::centredLeft);

    paintPresetDisplay (g);
}

void PanelPainter::paintPresetDisplay (juce::Graphics& g) const
{
    const auto& box = EditorLayout::child (EditorLayout::ChildId::presetBox);
    // The display extends 10 beyond the preset box at each side and 8 above and below, so it
    // frames the box wherever the layout places it.
    const auto display = ArtworkStyle::toFloat (box.bounds).expanded (10.0f, 8.0f);

    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.fillRoundedRectangle (display.expanded (3.0f).translated (0.0f, 2.0f), 12.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillRoundedRectangle (display.expanded (3.0f), 12.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff15171a), 0.0f, display.getY(),
                                             ArtworkStyle::glass, 0.0f, display.getBottom(), false));
    g.fillRoundedRectangle (display, 10.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // A faint reflection over the upper 40% of the display, inset 6.
    g.fillRoundedRectangle (display.reduced (6.0f).withHeight (display.getHeight() * 0.4f), 6.0f);

    ArtworkStyle::printText (g, "PRESET", { display.getX(), display.getBottom() + 10.0f, 200.0f, 30.0f },
                             ArtworkStyle::font (typeface, 28.0f, 0.1f), ArtworkStyle::inkDim, juce::Justification::centredLeft);
}

void PanelPainter::paintNamePlate (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Each removeFromTop takes its band off the top of inner, so the call sequence sets the
    // vertical layout: a 60 gap, 150 for the title, a 14 band for the accent bar, a 14 gap, 44 for
    // the subtitle and a 70 gap.
    auto inner = area.reduced (40.0f, 0.0f);
    inner.removeFromTop (60.0f);

    ArtworkStyle::printText (g, "Zentrile", inner.removeFromTop (150.0f), ArtworkStyle::font (typeface, 150.0f, -0.01f),
                             ArtworkStyle::ink);
    g.setColour (ArtworkStyle::accent);
    g.fillRoundedRectangle (inner.removeFromTop (14.0f).withSizeKeepingCentre (360.0f, 5.0f), 2.5f);
    inner.removeFromTop (14.0f);
    ArtworkStyle::printText (g, "NEURAL BOOST & OVERDRIVE", inner.removeFromTop (44.0f),
                             ArtworkStyle::font (typeface, 34.0f, 0.12f), ArtworkStyle::inkDim);

    inner.removeFromTop (70.0f);
    // The grille gets the rest less 60 at the bottom: 1196 − 352 − 60 = 784 tall and 610 − 80 =
    // 530 wide.
    paintHoleGrille (g, inner.withTrimmedBottom (60.0f));
}
