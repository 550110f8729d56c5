#include "tools/artwork/EditorPreview.h"

#include "editor/EditorLayout.h"
#include "tools/artwork/ArtworkRenderer.h"
#include "tools/artwork/ArtworkStyle.h"

#include <vector>

using EditorLayout::ChildKind;

namespace
{
// The frame a control shows in the composite: knobs and meters half-way, the
// switch in its middle position, buttons released, the link on.
int previewFrame (const EditorLayout::Child& child)
{
    if (child.kind == ChildKind::knob)
        return child.frameCount / 2;
    if (child.kind == ChildKind::boostSwitch)
        return 2;
    if (child.kind == ChildKind::meter)
        return 44;
    return 0;
}

// Where the editor draws a frame: push buttons into the upper square of their
// bounds, everything else into the whole bounds.
juce::Rectangle<int> destinationOf (const EditorLayout::Child& child)
{
    const auto& r = child.bounds;
    if (child.kind == ChildKind::pushButton)
        return { r.x, r.y, r.width, r.height / 2 };
    return { r.x, r.y, r.width, r.height };
}

std::vector<int> sheetFrames (const EditorLayout::Child& child)
{
    if (child.frameCount == 64)
        return { 0, 1, 16, 32, 48, 63 };
    std::vector<int> frames;
    for (int i = 0; i < child.frameCount; ++i)
        frames.push_back (i);
    return frames;
}
}

EditorPreview::EditorPreview (Loader loadBitmap, juce::Typeface::Ptr t)
    : load (std::move (loadBitmap)), typeface (std::move (t))
{
}

juce::Image EditorPreview::composite (int width) const
{
    // Painted the way the editor paints at this width: the background
    // stretched over the window, then every child drawn at its design
    // rectangle under the one scaling transform.
    const auto ratio = (float) width / (float) EditorLayout::designWidth;
    const auto height = (int) ((float) EditorLayout::designHeight * ratio);
    const auto background = load (ArtworkRenderer::backgroundFileName);
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.drawImage (background, 0, 0, width, height, 0, 0, EditorLayout::designWidth, EditorLayout::designHeight);

    for (const auto& child : EditorLayout::children)
    {
        if (! child.hasBitmap())
            continue;
        const auto strip = load (ArtworkRenderer::fileNameOf (child));
        const auto frame = strip.getClippedImage ({ 0, previewFrame (child) * child.frameHeight, child.frameWidth, child.frameHeight });
        const auto d = destinationOf (child);
        g.drawImageTransformed (frame, juce::AffineTransform::scale ((float) d.getWidth() / (float) child.frameWidth,
                                                                     (float) d.getHeight() / (float) child.frameHeight)
                                           .translated ((float) d.getX(), (float) d.getY())
                                           .scaled (ratio));
    }

    // The preset list draws its text itself, over the display: shown here with
    // the default preset's name in the list's font, size and colour.
    const auto& box = EditorLayout::child (EditorLayout::ChildId::presetBox);
    g.addTransform (juce::AffineTransform::scale (ratio));
    g.setColour (juce::Colours::antiquewhite);
    g.setFont (ArtworkStyle::font (typeface, 30.0f));
    g.drawText ("Default", box.bounds.x + 5, box.bounds.y, box.bounds.width - 10, box.bounds.height,
                juce::Justification::centredLeft);
    return image;
}

juce::Image EditorPreview::contactSheet() const
{
    constexpr float scale = 0.5f;
    constexpr int margin = 24;
    constexpr int captionWidth = 260;
    constexpr int cellGap = 16;
    constexpr int numberHeight = 30;

    std::vector<const EditorLayout::Child*> rows;
    for (const auto& child : EditorLayout::children)
        if (child.hasBitmap())
            rows.push_back (&child);

    int width = 0, height = margin;
    for (const auto* child : rows)
    {
        const auto frames = (int) sheetFrames (*child).size();
        width = juce::jmax (width, captionWidth + frames * (juce::roundToInt ((float) child->frameWidth * scale) + cellGap));
        height += juce::roundToInt ((float) child->frameHeight * scale) + numberHeight + margin;
    }

    juce::Image sheet (juce::Image::RGB, width + margin, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1b1c1e));
    const auto captionFont = ArtworkStyle::font (typeface, 22.0f);
    const auto numberFont = ArtworkStyle::font (typeface, 18.0f);

    int y = margin;
    for (const auto* child : rows)
    {
        const auto cellWidth = juce::roundToInt ((float) child->frameWidth * scale);
        const auto cellHeight = juce::roundToInt ((float) child->frameHeight * scale);
        const auto strip = load (ArtworkRenderer::fileNameOf (*child));

        g.setColour (ArtworkStyle::ink);
        g.setFont (captionFont);
        g.drawText (ArtworkRenderer::fileNameOf (*child), margin, y, captionWidth - margin, cellHeight, juce::Justification::centredLeft);

        int x = captionWidth;
        for (auto frame : sheetFrames (*child))
        {
            // A checkerboard behind each cell shows any transparency.
            g.fillCheckerBoard ({ (float) x, (float) y, (float) cellWidth, (float) cellHeight }, 8.0f, 8.0f,
                                juce::Colour (0xff808080), juce::Colour (0xffa0a0a0));
            g.drawImage (strip, x, y, cellWidth, cellHeight, 0, frame * child->frameHeight, child->frameWidth, child->frameHeight);
            g.setColour (ArtworkStyle::inkDim);
            g.setFont (numberFont);
            g.drawText (juce::String (frame), x, y + cellHeight, cellWidth, numberHeight, juce::Justification::centred);
            x += cellWidth + cellGap;
        }
        y += cellHeight + numberHeight + margin;
    }
    return sheet;
}
