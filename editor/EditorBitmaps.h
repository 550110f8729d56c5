#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// The editor's embedded bitmaps, decoded through the image cache, so that
// every user of one resource shares one decoded copy while any holds it.
namespace EditorBitmaps
{
// The child's bitmap; a null image for a child without one.
juce::Image of (const EditorLayout::Child& child);

juce::Image background();

// Decodes every bitmap of the editor into the image cache, the largest
// first, on as many threads as the machine has cores, and returns once all
// are there. About 49 million pixels decode in roughly the time of the
// largest strip instead of all of them one after another.
void decodeAll();
} // namespace EditorBitmaps
