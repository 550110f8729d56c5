/*
 * Builds every bitmap of the editor as an image together with its resource number and file name.
 * renderAll paints the panel background once, then gives each layout child that has a bitmap a
 * vertical film strip, one frame below another, whose frames the knob, meter or button painter
 * fills in; the background is added to the list last. The panel painter receives the knob and
 * meter painters in its constructor, which works because both are declared before it and so are
 * built first. fileNameOf must know every child that has a bitmap, or rendering stops with an
 * exception.
 */
#include "tools/artwork/ArtworkRenderer.h"

#include <stdexcept>

using EditorLayout::ChildKind;

ArtworkRenderer::ArtworkRenderer (juce::Typeface::Ptr typeface)
    : knobs (typeface), buttons (typeface), panel (typeface, knobs, meters)
{
}

// Any child with a bitmap whose member is not listed here throws a logic_error, so a new control
// needs its own line here as well as in the layout.
std::string ArtworkRenderer::fileNameOf (const EditorLayout::Child& child)
{
    const auto member = child.member;
    if (member == "driveSlider") return "knob-drive.png";
    if (member == "outputSlider") return "knob-output.png";
    if (member == "intrimSlider") return "knob-input-trim.png";
    if (member == "outtrimSlider") return "knob-output-trim.png";
    if (member == "drymixSlider") return "knob-dry-mix.png";
    if (member == "lpSlider") return "knob-low-pass.png";
    if (member == "hpSlider") return "knob-high-pass.png";
    if (member == "boostSlider") return "switch-boost.png";
    if (member == "saveButton") return "button-save.png";
    if (member == "deleteButton") return "button-delete.png";
    if (member == "previousButton") return "button-previous.png";
    if (member == "nextButton") return "button-next.png";
    if (member == "meterStripLeft") return "meter-left.png";
    if (member == "meterStripRight") return "meter-right.png";
    if (member == "linkButton") return "toggle-link.png";
    throw std::logic_error ("no bitmap file for " + std::string (member));
}

std::vector<ArtworkRenderer::Bitmap> ArtworkRenderer::renderAll() const
{
    std::vector<Bitmap> bitmaps;
    auto background = renderBackground();
    // The background is painted before the strips because each opaque strip copies its crop of it
    // into every frame.
    for (const auto& child : EditorLayout::children)
        if (child.hasBitmap())
            bitmaps.push_back ({ child.resource, fileNameOf (child), renderStrip (child, background) });
    // The background goes in after all the strips have used it, so it can be moved rather than
    // copied.
    bitmaps.push_back ({ EditorLayout::backgroundResource, backgroundFileName, std::move (background) });
    return bitmaps;
}

juce::Image ArtworkRenderer::renderBackground() const
{
    return panel.paint();
}

juce::Image ArtworkRenderer::renderStrip (const EditorLayout::Child& child, const juce::Image& background) const
{
    // Knobs, the switch and the meters are opaque and carry their crop of the
    // panel; the buttons have transparent surroundings.
    const auto opaque = child.kind == ChildKind::knob || child.kind == ChildKind::boostSwitch || child.kind == ChildKind::meter;
    // The strip is one frame wide and bitmapHeight tall and starts cleared; frame n occupies rows
    // n * frameHeight up to the next frame.
    juce::Image strip (opaque ? juce::Image::RGB : juce::Image::ARGB, child.frameWidth, child.bitmapHeight(), true);
    juce::Graphics g (strip);

    const auto& r = child.bounds;
    for (int frame = 0; frame < child.frameCount; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to this frame's band keeps anything a painter draws past the control's edge out
        // of the frames above and below.
        g.reduceClipRegion (0, frame * child.frameHeight, child.frameWidth, child.frameHeight);

        if (opaque)
        {
            // Draw in design coordinates: the frame's origin is the control's corner.
            g.setOrigin (-r.x, frame * child.frameHeight - r.y);
            g.drawImageAt (background.getClippedImage ({ r.x, r.y, r.width, r.height }), r.x, r.y);
        }
        else
        {
            // Transparent strips are painted in frame-local coordinates, starting at the frame's
            // top-left corner.
            g.setOrigin (0, frame * child.frameHeight);
        }
        paintFrame (g, child, frame);
    }
    return strip;
}

void ArtworkRenderer::paintFrame (juce::Graphics& g, const EditorLayout::Child& child, int frame) const
{
    switch (child.kind)
    {
        case ChildKind::knob:
            knobs.paintKnob (g, child, KnobPainter::knobAngle (frame, child.frameCount));
            break;
        case ChildKind::boostSwitch:
            knobs.paintKnob (g, child, KnobPainter::switchAngle (frame));
            break;
        case ChildKind::meter:
            meters.paintFrame (g, child, frame, child.frameCount);
            break;
        case ChildKind::pushButton:
            // Push buttons show their pressed state in frame 1, while the toggle is on in frame 0
            // and off in frame 1.
            buttons.paintPushButton (g, child, frame == 1);
            break;
        case ChildKind::toggleButton:
            buttons.paintToggle (g, child, frame == 0);
            break;
        // The preset list gets nothing painted in its frames.
        case ChildKind::presetList:
            break;
    }
}
