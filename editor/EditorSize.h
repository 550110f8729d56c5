#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// The sizes the editor's window may take: the design space's aspect, scaled
// by a ratio between a quarter and one. Every size here is one the resizer
// corner can reach, and the same width always gives the same height.
namespace EditorSize
{
inline constexpr double defaultRatio = 0.35;
inline constexpr double minimumRatio = 0.25;
inline constexpr double maximumRatio = 1.0;
inline constexpr double aspectRatio = (double) EditorLayout::designWidth / (double) EditorLayout::designHeight;
inline constexpr int minimumWidth = (int) (minimumRatio * EditorLayout::designWidth);
inline constexpr int minimumHeight = (int) (minimumRatio * EditorLayout::designHeight);
inline constexpr int maximumWidth = EditorLayout::designWidth;
inline constexpr int maximumHeight = EditorLayout::designHeight;

// The height that keeps the aspect at `width`, to the nearest pixel.
int heightFor (int width);

// The window for a stored ratio, which is the width divided by the design
// width: the ratio is brought into the limits (not a number: the default),
// and a ratio a hair below a whole width, as a width divided in single
// precision reads back, gives that width.
juce::Rectangle<int> forRatio (double ratio);

// True for a size within the limits whose height is within a pixel of the
// aspect's: what the resizer corner and a host's size check produce.
bool isAllowed (juce::Rectangle<int> size);

// The largest allowed size that fits into `area`; the smallest allowed size
// when the area is smaller than that.
juce::Rectangle<int> largestWithin (juce::Rectangle<int> area);
} // namespace EditorSize
