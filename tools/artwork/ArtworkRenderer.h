#pragma once

#include "editor/EditorLayout.h"
#include "tools/artwork/ButtonPainter.h"
#include "tools/artwork/KnobPainter.h"
#include "tools/artwork/MeterPainter.h"
#include "tools/artwork/PanelPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

// Renders every bitmap of the editor: the background first, then each
// control's film strip, whose frames start from the background's crop behind
// the control so that they sit seamlessly on the panel.
class ArtworkRenderer
{
public:
    struct Bitmap
    {
        int resource;         // BinaryData number
        std::string fileName; // name in the repository's resources/artwork
        juce::Image image;
    };

    explicit ArtworkRenderer (juce::Typeface::Ptr typeface);

    std::vector<Bitmap> renderAll() const;

    juce::Image renderBackground() const;
    juce::Image renderStrip (const EditorLayout::Child& child, const juce::Image& background) const;

    static std::string fileNameOf (const EditorLayout::Child& child);
    static constexpr const char* backgroundFileName = "background.png";

private:
    void paintFrame (juce::Graphics& g, const EditorLayout::Child& child, int frame) const;

    KnobPainter knobs;
    MeterPainter meters;
    ButtonPainter buttons;
    PanelPainter panel;
};
