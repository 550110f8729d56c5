/*
 * Paints the rotary knobs and the five-position boost switch. geometryOf derives a centre, a body
 * radius, a scale radius and a label area from the control's design bounds, and every painting
 * method starts from it. paintScale draws the fixed scale and label; paintKnob draws the part that
 * turns at a given angle: shadow, knurled skirt, aluminium cap and pointer for a knob, a smaller
 * skirt and a pointer fin for the switch. knobAngle spreads a strip's frames evenly over a
 * 270-degree travel, and switchAngle sets positions 0 to 4 apart by 36 degrees around upright. All
 * angles are radians, zero pointing up and positive turning clockwise.
 */
#include "tools/artwork/KnobPainter.h"

#include "tools/artwork/ArtworkStyle.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float knobSweep = 0.75f * pi; // 135 degrees each side of upright
constexpr float switchStep = 0.2f * pi; // 36 degrees between positions
// With integer division the middle position is 2, the one that points straight up.
constexpr int switchPositions = 5;

// The filter knobs carry their label on the panel outside their bounds, not inside their frame.
bool labelBesideKnob (std::string_view member)
{
    return member == "lpSlider" || member == "hpSlider";
}

// Angle 0 gives the point straight above the centre, and growing angles move clockwise on screen.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}
}

KnobPainter::KnobPainter (juce::Typeface::Ptr t) : typeface (std::move (t)) {}

KnobPainter::Geometry KnobPainter::geometryOf (const EditorLayout::Child& child)
{
    const auto bounds = ArtworkStyle::toFloat (child.bounds);
    Geometry geometry;

    if (child.kind == EditorLayout::ChildKind::boostSwitch)
    {
        // The switch uses fixed measurements from its bounds: hub centre 230 below the top, body
        // radius 98, numerals on a 160 radius and the label in a 50-unit band 6 above the bottom.
        geometry.centre = { bounds.getCentreX(), bounds.getY() + 230.0f };
        geometry.radius = 98.0f;
        geometry.scaleRadius = 160.0f;
        geometry.labelHeight = 46.0f;
        geometry.labelArea = { bounds.getX(), bounds.getBottom() - 56.0f, bounds.getWidth(), 50.0f };
        return geometry;
    }

    // A 6-unit margin keeps the scale and its end dots inside the control's rectangle.
    auto area = bounds.reduced (6.0f);
    if (labelBesideKnob (child.member))
    {
        // The label sits on the panel outside the knob's rectangle: above the
        // high-pass knob, below the low-pass knob.
        geometry.labelHeight = 36.0f;
        geometry.labelArea = child.member == "hpSlider"
                                 ? juce::Rectangle<float> (bounds.getX() - 20.0f, bounds.getY() - 52.0f, bounds.getWidth() + 40.0f, 44.0f)
                                 : juce::Rectangle<float> (bounds.getX() - 20.0f, bounds.getBottom() + 6.0f, bounds.getWidth() + 40.0f, 44.0f);
    }
    else
    {
        // The label height is 14% of the width, rounded and capped at 46: 250 wide gives 35, 400
        // wide gives 46. The label band taken from the top is 1.3 times that.
        geometry.labelHeight = std::round (juce::jmin (bounds.getWidth() * 0.14f, 46.0f));
        geometry.labelArea = area.removeFromTop (geometry.labelHeight * 1.3f);
    }

    geometry.centre = area.getCentre();
    // The scale reaches 4 short of the smaller half-side, and the body is 1/1.32 of it, so ticks
    // from 1.13 to 1.32 body radii clear the knob; an area 240 by 200 gives scale radius 96 and
    // body radius about 72.7.
    geometry.scaleRadius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f - 4.0f;
    geometry.radius = geometry.scaleRadius / 1.32f;
    return geometry;
}

float KnobPainter::knobAngle (int frame, int frameCount)
{
    // Frame 0 maps to -135 degrees and the last frame to +135; with 64 frames no frame is upright,
    // frame 32 sitting at about +2.1 degrees, while an odd count such as 21 puts its middle frame
    // exactly at 0.
    return -knobSweep + 2.0f * knobSweep * (float) frame / (float) (frameCount - 1);
}

float KnobPainter::switchAngle (int position)
{
    // Position 2 is upright, position 0 is at -72 degrees and position 4 at +72.
    return switchStep * (float) (position - switchPositions / 2);
}

void KnobPainter::paintScale (juce::Graphics& g, const EditorLayout::Child& child) const
{
    const auto geometry = geometryOf (child);
    if (child.kind == EditorLayout::ChildKind::boostSwitch)
        paintSwitchScale (g, child, geometry);
    else
        paintKnobScale (g, child, geometry);

    ArtworkStyle::printText (g, juce::String (std::string (ArtworkStyle::labelFor (child.member))), geometry.labelArea,
                             ArtworkStyle::font (typeface, geometry.labelHeight, 0.08f), ArtworkStyle::ink);
}

void KnobPainter::paintKnobScale (juce::Graphics& g, const EditorLayout::Child& child, const Geometry& geometry) const
{
    // 21 ticks over 270 degrees are 13.5 degrees apart; even indexes are major, which includes
    // both ends and the centre tick, index 10.
    constexpr int ticks = 21;
    const auto outer = geometry.scaleRadius;
    const auto inner = geometry.radius * 1.13f;
    const auto bipolar = ArtworkStyle::isBipolar (child.member);

    for (int i = 0; i < ticks; ++i)
    {
        const auto angle = knobAngle (i, ticks);
        const auto major = i % 2 == 0;
        // Only bipolar knobs mark index 10, which knobAngle places exactly upright.
        const auto centreTick = bipolar && i == ticks / 2;
        // Minor ticks start 45% of the way from inner to outer, so they are shorter than major
        // ticks but end on the same circle.
        const auto from = major ? inner : inner + (outer - inner) * 0.45f;
        const auto thickness = major ? juce::jmax (3.0f, geometry.radius * 0.04f) : juce::jmax (2.0f, geometry.radius * 0.022f);

        g.setColour ((centreTick ? ArtworkStyle::accent : ArtworkStyle::ink).withAlpha (major ? 0.95f : 0.6f));
        // The centre tick starts 6 further in than the others, so it stands out in length as well
        // as in colour.
        const juce::Line<float> tick (polar (geometry.centre, from - (centreTick ? 6.0f : 0.0f), angle),
                                      polar (geometry.centre, outer, angle));
        g.drawLine (tick, thickness);
    }

    // End dots mark the two stops of the travel.
    g.setColour (ArtworkStyle::accent);
    for (auto angle : { -knobSweep, knobSweep })
    {
        // The two dots sit a tenth of the body radius beyond the outer end of the ticks, at the
        // stops of -135 and +135 degrees.
        const auto dot = polar (geometry.centre, outer + geometry.radius * 0.1f, angle);
        const auto size = juce::jmax (6.0f, geometry.radius * 0.075f);
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (dot));
    }
}

void KnobPainter::paintSwitchScale (juce::Graphics& g, const EditorLayout::Child&, const Geometry& geometry) const
{
    const auto numeralFont = ArtworkStyle::font (typeface, 44.0f);
    for (int position = 0; position < switchPositions; ++position)
    {
        const auto angle = switchAngle (position);
        g.setColour (ArtworkStyle::ink.withAlpha (0.95f));
        g.drawLine (juce::Line<float> (polar (geometry.centre, geometry.radius * 1.16f, angle),
                                       polar (geometry.centre, geometry.radius * 1.32f, angle)),
                    5.0f);

        // Numerals 1 to 5 are centred on the scale radius, outside the short tick drawn for each
        // position from 1.16 to 1.32 body radii.
        const auto numeralCentre = polar (geometry.centre, geometry.scaleRadius, angle);
        // Position 0 is printed in plain ink; the others blend from mostly ink towards pure amber,
        // the blend towards ink being 0.25 times (4 - position): 0.75 for position 1, 0 for
        // position 4.
        ArtworkStyle::printText (g, juce::String (position + 1),
                                 juce::Rectangle<float> (60.0f, 50.0f).withCentre (numeralCentre),
                                 numeralFont, position == 0 ? ArtworkStyle::ink : ArtworkStyle::accent.interpolatedWith (ArtworkStyle::ink, 0.25f * (float) (switchPositions - 1 - position)));
    }

    // An arc joins the positions, widening towards the strongest setting.
    juce::Path arc;
    // The arc runs clockwise from -72 to +72 degrees at 1.24 body radii, through the middle of the
    // position ticks.
    arc.addCentredArc (geometry.centre.x, geometry.centre.y, geometry.radius * 1.24f, geometry.radius * 1.24f, 0.0f,
                       switchAngle (0), switchAngle (switchPositions - 1), true);
    g.setColour (ArtworkStyle::ink.withAlpha (0.35f));
    g.strokePath (arc, juce::PathStrokeType (2.5f));
}

void KnobPainter::paintKnob (juce::Graphics& g, const EditorLayout::Child& child, float angle) const
{
    const auto geometry = geometryOf (child);
    // The shadow is painted first so that the skirt covers all of it except the part offset below.
    paintShadow (g, geometry.centre, geometry.radius);

    if (child.kind == EditorLayout::ChildKind::boostSwitch)
    {
        // The switch has no cap: a skirt at 92% of the radius with the fin on top, which the fin's
        // hub and shape overlap.
        paintSkirt (g, geometry.centre, geometry.radius * 0.92f, angle);
        paintSelectorFin (g, geometry.centre, geometry.radius, angle);
        return;
    }

    paintSkirt (g, geometry.centre, geometry.radius, angle);
    // The cap covers the inner 74% of the radius, leaving the ridged outer ring of the skirt
    // visible.
    paintCap (g, geometry.centre, geometry.radius * 0.74f);
    // The pointer runs from 16% to 97% of the radius, across the cap and onto the skirt, at least
    // 5 units thick.
    paintPointer (g, geometry.centre, geometry.radius * 0.16f, geometry.radius * 0.97f, angle,
                  juce::jmax (5.0f, geometry.radius * 0.085f));
}

void KnobPainter::paintShadow (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // The shadow is centred 9% of the radius below the knob; the radial gradient fades to
    // transparent at 1.18 radii, exactly the edge of the 2.36-radius ellipse filled, so it ends
    // without a hard rim.
    const auto shadowCentre = centre.translated (0.0f, radius * 0.09f);
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.75f), shadowCentre,
                                 juce::Colours::transparentBlack, shadowCentre.translated (radius * 1.18f, 0.0f), true);
    // The extra stop keeps the shadow fairly dark out to 78% of its reach and then fades it
    // quickly.
    shadow.addColour (0.78, juce::Colours::black.withAlpha (0.55f));
    g.setGradientFill (shadow);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.36f, radius * 2.36f).withCentre (shadowCentre));
}

void KnobPainter::paintSkirt (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff45484d), centre.x, disc.getY(),
                                             juce::Colour (0xff111214), centre.x, disc.getBottom(), false));
    g.fillEllipse (disc);

    // Knurled grip: ridges that turn with the knob and catch the light from the top left.
    constexpr int ridges = 60;
    constexpr float light = -0.25f * pi;
    for (int i = 0; i < ridges; ++i)
    {
        // Adding the knob's angle makes the 60 ridges, 6 degrees apart, turn with it from frame to
        // frame.
        const auto theta = angle + 2.0f * pi * (float) i / (float) ridges;
        // Facing is 1 for a ridge pointing towards the light at -45 degrees, up and to the left,
        // and 0 for one pointing away, so the highlight brightness runs from 0.05 to 0.27 alpha.
        const auto facing = 0.5f + 0.5f * std::cos (theta - light);
        const juce::Line<float> ridge (polar (centre, radius * 0.86f, theta), polar (centre, radius * 0.985f, theta));
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine (ridge.withShortenedStart (0.0f), juce::jmax (1.5f, radius * 0.03f));
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.22f * facing));
        // Each highlight lies half a ridge spacing, 3 degrees, after its dark ridge, in the gap
        // before the next.
        const auto next = theta + pi / (float) ridges;
        g.drawLine (juce::Line<float> (polar (centre, radius * 0.87f, next), polar (centre, radius * 0.98f, next)),
                    juce::jmax (1.0f, radius * 0.014f));
    }

    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawEllipse (disc.reduced (1.0f), 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // This dark ring at 14% inside the rim marks the inner edge of the grip.
    g.drawEllipse (disc.reduced (radius * 0.14f), 2.0f);
}

void KnobPainter::paintCap (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Spun aluminium: the brightness follows the reflection of a light above,
    // giving the conical sheen of a turned cap. The sheen stays still while
    // the knob turns, as a real reflection does.
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    // The sheen image covers the disc's smallest enclosing integer rectangle, so it can be drawn
    // without resampling and clipped to the circle afterwards.
    const auto area = disc.getSmallestIntegerContainer();
    juce::Image sheen (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData pixels (sheen, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                // Each pixel is sampled at its centre, hence the added half pixel.
                const auto dx = (float) (area.getX() + x) + 0.5f - centre.x;
                const auto dy = (float) (area.getY() + y) + 0.5f - centre.y;
                // atan2 (dx, -dy) measures the angle from straight up, clockwise, the same
                // convention as polar; the knob's angle is not used, so the sheen stays fixed on
                // screen.
                const auto theta = std::atan2 (dx, -dy);
                // Brightness stays between 0.31 and 0.81: two bright lobes from cos (2 theta),
                // turned 0.35 rad away from the axes, plus a faint six-fold ripple for the turned
                // finish.
                const auto level = 0.56f + 0.2f * std::cos (2.0f * (theta + 0.35f)) + 0.05f * std::cos (6.0f * theta);
                // Green and blue are reduced by 1% and 3% for a slightly warm grey.
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (level, level * 0.99f, level * 0.97f, 1.0f));
            }
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addEllipse (disc);
        // The image is square, so the clip restricts it to the round cap; the saved state removes
        // the clip afterwards.
        g.reduceClipRegion (outline);
        g.drawImageAt (sheen, area.getX(), area.getY());
    }

    // Bevelled edge: bright at the top left, dark at the bottom right.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.6f), disc.getX(), disc.getY(),
                                             juce::Colours::black.withAlpha (0.6f), disc.getRight(), disc.getBottom(), false));
    // The rim gradient runs diagonally from white at the top-left corner to black at the
    // bottom-right, giving the bevel light from the same side as the ridges.
    g.drawEllipse (disc.reduced (1.5f), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (disc.expanded (1.0f), 2.0f);
}

void KnobPainter::paintPointer (juce::Graphics& g, juce::Point<float> centre, float from, float to, float angle, float thickness)
{
    juce::Path line;
    line.startNewSubPath (polar (centre, from, angle));
    line.lineTo (polar (centre, to, angle));

    // A dark groove with a light inlay: readable on the bright cap and on the dark skirt.
    g.setColour (juce::Colour (0xff121314));
    // The groove is 4 wider than the inlay drawn on top, leaving a 2-unit dark border on each
    // side.
    g.strokePath (line, juce::PathStrokeType (thickness + 4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xfff4eedf));
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void KnobPainter::paintSelectorFin (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    // A tapered pointer fin over a round hub, drawn upright and turned into place.
    juce::Path fin;
    // The fin is built pointing straight up: a base 0.3 radii below the centre, sides curving in
    // to a rounded tip around 1.12 to 1.2 radii above it.
    fin.startNewSubPath (centre.x - radius * 0.34f, centre.y + radius * 0.30f);
    fin.quadraticTo (centre.x - radius * 0.36f, centre.y - radius * 0.5f, centre.x - radius * 0.09f, centre.y - radius * 1.12f);
    fin.quadraticTo (centre.x, centre.y - radius * 1.2f, centre.x + radius * 0.09f, centre.y - radius * 1.12f);
    fin.quadraticTo (centre.x + radius * 0.36f, centre.y - radius * 0.5f, centre.x + radius * 0.34f, centre.y + radius * 0.30f);
    fin.closeSubPath();
    // Rotating about the centre by the switch angle turns the upright fin to the position being
    // painted.
    const auto turn = juce::AffineTransform::rotation (angle, centre.x, centre.y);
    fin.applyTransform (turn);
    const auto hubArea = juce::Rectangle<float> (radius * 1.1f, radius * 1.1f).withCentre (centre);
    // Fin and hub are combined into one path for the shadow and the body fill, so the overlap is
    // filled once.
    juce::Path body (fin);
    body.addEllipse (hubArea);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The same outline, offset 6% of the radius downwards, serves as the drop shadow under the
    // body.
    g.fillPath (body, juce::AffineTransform::translation (0.0f, radius * 0.06f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3e43), centre.x - radius, centre.y - radius,
                                             juce::Colour (0xff0d0e10), centre.x + radius * 0.6f, centre.y + radius, false));
    g.fillPath (body);

    // Edge highlight along the outline of fin and hub together: each outline
    // is stroked only where it lies outside the other shape.
    const juce::ColourGradient edge (juce::Colours::white.withAlpha (0.45f), centre.x - radius, centre.y - radius,
                                     juce::Colours::white.withAlpha (0.02f), centre.x + radius * 0.5f, centre.y + radius * 0.5f, false);
    // With even-odd filling, this square of four radii minus the other shape leaves everything
    // outside that shape, which becomes the clip.
    const auto everywhere = juce::Rectangle<float> (radius * 4.0f, radius * 4.0f).withCentre (centre);
    juce::Path hub;
    hub.addEllipse (hubArea);
    for (const auto* pair : { &fin, &hub })
    {
        const auto& outline = *pair;
        // The other shape is chosen by comparing addresses, so the fin's outline is stroked
        // outside the hub and the hub's outside the fin.
        const auto& other = pair == &fin ? hub : fin;
        juce::Path outside (other);
        outside.addRectangle (everywhere);
        outside.setUsingNonZeroWinding (false);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outside);
        g.setGradientFill (edge);
        g.strokePath (outline, juce::PathStrokeType (2.5f));
    }

    // The pointer runs along the fin from 10% to 102% of the radius at the same angle, ending just
    // short of the fin's tip.
    paintPointer (g, centre, radius * 0.1f, radius * 1.02f, angle, radius * 0.085f);
}
